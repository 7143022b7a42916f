// SPDX-License-Identifier: GPL-2.0-or-later
// The program installed as a Debian user expects it: `cmake --install` into a prefix, and the
// Debian package CPack makes of the same install rules, unpacked with dpkg-deb (never installed on
// this machine). Both are run from where they land, away from the source tree.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "support/bash_completion.h"
#include "support/command_output.h"
#include "support/scratch_files.h"
#include "support/tmux_session.h"
#include "support/xvfb_session.h"

namespace zorblane {
namespace {

namespace fs = std::filesystem;
using testing::output_of;

const fs::path build = ZORBLANE_BUILD_DIR;

fs::path scratch(const std::string& name) {
    return testing::fresh_folder("install", name);
}

int exit_code_of(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string quoted(const fs::path& path) {
    return testing::shell_quoted(path.string());
}

bool install_into(const fs::path& prefix) {
    return exit_code_of("cmake --install " + quoted(build) + " --prefix " + quoted(prefix) +
                        " >/dev/null") == 0;
}

// Runs an installed program headless in folder with the keys of a file, with nothing of the
// developer's environment, and returns how many frames it recorded (-1 if it failed).
int frames_recorded(const fs::path& program, const fs::path& folder) {
    std::ofstream(folder / "keys", std::ios::binary) << "5" << std::string(9, ' ') << "\x1b";
    const int status =
        exit_code_of("cd " + quoted(folder) + " && env -i PATH=/usr/bin:/bin " + quoted(program) +
                     " --display=headless --record=frames <keys >out 2>err");
    if (status != 0) return -1;
    int frames = 0;
    for (const auto& entry : fs::directory_iterator(folder / "frames"))
        frames += entry.path().extension() == ".png";
    return frames;
}

// The files (and symbolic links) below root, as paths relative to it.
std::set<std::string> files_below(const fs::path& root) {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_directory()) files.insert(fs::relative(entry.path(), root).string());
    }
    return files;
}

TEST(Install, PutsEverythingUnderThePrefixAndTheInstalledProgramRuns) {
    const fs::path folder = scratch("prefix");
    const fs::path prefix = folder / "prefix";
    ASSERT_TRUE(install_into(prefix));
    std::set<std::string> expected = {
        "bin/zorblane",
        "share/man/man6/zorblane.6.gz",
        "share/applications/zorblane.desktop",
        "share/metainfo/org.example.zorblane.metainfo.xml",
        "share/bash-completion/completions/zorblane",
        "share/doc/zorblane/copyright",
        "share/doc/zorblane/changelog.gz",
    };
    for (const char* size : {"16", "22", "24", "32", "48", "64", "128", "256"})
        expected.insert(std::string("share/icons/hicolor/") + size + "x" + size +
                        "/apps/zorblane.png");
    EXPECT_EQ(files_below(prefix), expected);

    EXPECT_EQ(frames_recorded(prefix / "bin/zorblane", folder), 12) << "intro, 10 frames, farewell";
    // Debugging information may name the sources; what the program runs on may not.
    ASSERT_EQ(exit_code_of("strip -o " + quoted(folder / "stripped") + " " +
                           quoted(prefix / "bin/zorblane")),
              0);
    for (const char* tree : {ZORBLANE_SOURCE_DIR, ZORBLANE_BUILD_DIR}) {
        EXPECT_EQ(output_of("grep -c -F " + quoted(tree) + " " + quoted(folder / "stripped")),
                  "0\n")
            << "the program names a file of " << tree;
    }
    // The GNU form, which help2man and packagers read: name and version, then the copyright,
    // the licence and the absence of warranty.
    const std::string version = output_of(quoted(prefix / "bin/zorblane") + " --version");
    EXPECT_EQ(version.substr(0, version.find('\n')), "zorblane " ZORBLANE_VERSION);
    for (const char* line : {"\nCopyright (C) 2026 the zorblane developers\n",
                             "\nLicense GPLv2+: GNU GPL version 2 or later <",
                             "\nThere is NO WARRANTY, to the extent permitted by law.\n"})
        EXPECT_NE(version.find(line), std::string::npos) << line << " in\n" << version;

    // What software centres read: valid without the network at the strictest level, launching
    // the desktop entry installed beside it, its release the program's version.
    const fs::path metainfo = prefix / "share/metainfo/org.example.zorblane.metainfo.xml";
    EXPECT_EQ(output_of("appstreamcli validate --no-net --pedantic --strict " + quoted(metainfo) +
                        " >/dev/null 2>&1; echo $?"),
              "0\n")
        << output_of("appstreamcli validate --no-net --pedantic --strict " + quoted(metainfo));
    EXPECT_NE(output_of("cat " + quoted(metainfo))
                  .find("<launchable type=\"desktop-id\">zorblane.desktop</launchable>"),
              std::string::npos);
    EXPECT_NE(output_of("cat " + quoted(metainfo))
                  .find("<release version=\"" ZORBLANE_VERSION "\" date=\""),
              std::string::npos);

    const fs::path desktop_entry = prefix / "share/applications/zorblane.desktop";
    EXPECT_EQ(output_of("desktop-file-validate " + quoted(desktop_entry) + " 2>&1; echo $?"),
              "0\n");
    EXPECT_EQ(output_of("grep -E '^(Exec|Icon)=' " + quoted(desktop_entry)),
              "Exec=zorblane --display=window\nIcon=zorblane\n")
        << "the window display, and the icon installed under that name";

    EXPECT_EQ(output_of("LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "
                        "-Tutf8 -Z " +
                        quoted(prefix / "share/man/man6/zorblane.6.gz") + " 2>&1 >/dev/null"),
              "");

    EXPECT_EQ(output_of("man -M " + quoted(prefix / "share/man") + " -w 6 zorblane"),
              (prefix / "share/man/man6/zorblane.6.gz").string() + "\n")
        << "man finds the page in section 6";

    const fs::path completion = prefix / "share/bash-completion/completions/zorblane";
    EXPECT_EQ(testing::completions(completion, {"zorblane", "--d"}, folder),
              "[no space]\n--display=\n");
    EXPECT_EQ(testing::completions(completion, {"zorblane", "--display", "=", ""}, folder),
              "auto\nwindow\nterminal\nheadless\n");
}

TEST(Install, AnInteractiveBashFindsTheCompletionWhereItIsInstalledAndCompletesOnTab) {
    const fs::path folder = scratch("interactive");
    const fs::path prefix = folder / "prefix";
    ASSERT_TRUE(install_into(prefix));
    // bash-completion loads a command's completion when it is first asked for, from the
    // bash-completion/completions folders of XDG_DATA_DIRS, as for /usr/local/share.
    testing::TmuxSession terminal(80, 24);
    terminal.run("export XDG_DATA_DIRS=" + quoted(prefix / "share") +
                 ":/usr/share PATH=" + quoted(prefix / "bin") +
                 ":$PATH; source /usr/share/bash-completion/bash_completion");
    terminal.run("clear");
    terminal.type("zorblane --di");
    terminal.press("Tab");
    EXPECT_TRUE(terminal.wait_for_text("$ zorblane --display=")) << terminal.screen()[0];
    terminal.press("Tab");
    terminal.press("Tab");
    EXPECT_TRUE(terminal.wait_for([](const std::vector<std::string>& screen) {
        for (const std::string& row : screen) {
            if (row.find("auto") != std::string::npos &&
                row.find("headless") != std::string::npos &&
                row.find("terminal") != std::string::npos &&
                row.find("window") != std::string::npos)
                return true;
        }
        return false;
    })) << "the values of --display listed";
}

TEST(Install, TheDesktopEntryLaunchedAsADesktopDoesOpensTheWindowAndKeepsTheFarewellUntilAKey) {
    const fs::path folder = scratch("desktop");
    const fs::path prefix = folder / "prefix";
    ASSERT_TRUE(install_into(prefix));
    testing::XvfbSession x(800, 600);
    ASSERT_TRUE(x.running()) << "Xvfb did not start";
    // As a desktop starts it: gio reads the entry, finds the program on PATH, and the program
    // gets no terminal, its standard input /dev/null.
    ASSERT_EQ(exit_code_of("cd " + quoted(folder) + " && env -i DISPLAY=" + x.display() +
                           " HOME=" + quoted(folder) + " PATH=" + quoted(prefix / "bin") +
                           ":/usr/bin:/bin XDG_DATA_DIRS=" + quoted(prefix / "share") +
                           ":/usr/share gio launch " +
                           quoted(prefix / "share/applications/zorblane.desktop") +
                           " </dev/null >launched 2>&1"),
              0);
    const std::string window = x.find_window("zorblane");
    ASSERT_FALSE(window.empty()) << "no window opened";
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_TRUE(x.window_exists(window)) << "the window closed by itself at the prompt";
    x.focus(window);
    x.key("5");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    x.focus(window);
    x.key("Escape");
    // No terminal will show the farewell: the window keeps it until a key.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    ASSERT_TRUE(x.window_exists(window)) << "the farewell went with the window";
    x.focus(window);
    x.key("space");
    bool closed = false;
    for (int tries = 0; tries < 100 && !closed; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        closed = !x.window_exists(window);
    }
    EXPECT_TRUE(closed) << "a key after the farewell ends the run";
}

// The paragraphs of a Debian control-style file: each a map of field name to its value, the
// continuation lines included.
std::vector<std::map<std::string, std::string>> paragraphs_of(const fs::path& file) {
    std::vector<std::map<std::string, std::string>> paragraphs(1);
    std::ifstream in(file);
    std::string last;
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) {
            if (!paragraphs.back().empty()) paragraphs.emplace_back();
        } else if (line[0] == ' ' && !last.empty()) {
            paragraphs.back()[last] += "\n" + line;
        } else if (const auto colon = line.find(':'); colon != std::string::npos) {
            last = line.substr(0, colon);
            paragraphs.back()[last] = line.substr(colon + 1);
        } else {
            ADD_FAILURE() << "not a field: " << line;
        }
    }
    if (paragraphs.back().empty()) paragraphs.pop_back();
    return paragraphs;
}

// Debian's machine-readable form: a header, Files paragraphs each with a copyright and a licence,
// and for every licence named there its text in a paragraph of its own; the embedded glyphs'
// origin named.
TEST(Install, TheCopyrightFileIsMachineReadableAndGivesTheTextOfEveryLicenceItNames) {
    const auto paragraphs = paragraphs_of(ZORBLANE_SOURCE_DIR "/data/copyright");
    ASSERT_GE(paragraphs.size(), 3u);
    EXPECT_EQ(paragraphs[0].at("Format"),
              " https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/");
    EXPECT_EQ(paragraphs[0].at("Upstream-Name"), " zorblane");
    std::set<std::string> named, given;
    for (const auto& paragraph : paragraphs) {
        const auto licence = paragraph.find("License");
        if (paragraph.contains("Files")) {
            EXPECT_TRUE(paragraph.contains("Copyright")) << paragraph.at("Files");
            ASSERT_NE(licence, paragraph.end()) << paragraph.at("Files");
            named.insert(licence->second.substr(0, licence->second.find('\n')));
        } else if (licence != paragraph.end() && licence->second.find('\n') != std::string::npos) {
            given.insert(licence->second.substr(0, licence->second.find('\n')));
        }
    }
    EXPECT_EQ(named, given);
    EXPECT_TRUE(named.contains(" GPL-2+")) << "the program's own licence";
    EXPECT_NE(output_of("grep -c default8x16 " ZORBLANE_SOURCE_DIR "/data/copyright"), "0\n");
}

std::string field(const fs::path& package, const std::string& name) {
    std::string value = output_of("dpkg-deb -f " + quoted(package) + " " + name);
    if (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
}

TEST(Install, ThePackageHoldsExactlyWhatTheInstallPutsUnderUsrAndItsProgramRuns) {
    const fs::path folder = scratch("package");
    ASSERT_EQ(exit_code_of("DESTDIR=" + quoted(folder / "staged") + " cmake --install " +
                           quoted(build) + " --prefix /usr >/dev/null"),
              0);
    ASSERT_EQ(exit_code_of("cpack -G DEB --config " + quoted(build / "CPackConfig.cmake") + " -B " +
                           quoted(folder / "made") + " >/dev/null 2>&1"),
              0);
    std::string architecture = output_of("dpkg --print-architecture");
    architecture.pop_back();
    const fs::path package =
        folder / "made" / ("zorblane_" ZORBLANE_VERSION "_" + architecture + ".deb");
    ASSERT_TRUE(fs::exists(package)) << package;

    // Every file, named as dpkg-deb lists them ("./usr/games/zorblane"), directories aside.
    std::set<std::string> packaged;
    std::istringstream listing(output_of("dpkg-deb --contents " + quoted(package)));
    for (std::string line; std::getline(listing, line);) {
        if (line.empty() || line[0] == 'd') continue;
        std::string name = line.substr(line.find(" ./") + 3);
        if (const auto arrow = name.find(" -> "); arrow != std::string::npos) name.resize(arrow);
        packaged.insert(name);
    }
    std::set<std::string> installed = files_below(folder / "staged");
    EXPECT_EQ(packaged, installed);
    EXPECT_TRUE(installed.contains("usr/games/zorblane")) << "games go to /usr/games on Debian";

    EXPECT_EQ(field(package, "Package"), "zorblane");
    EXPECT_EQ(field(package, "Version"), ZORBLANE_VERSION);
    EXPECT_EQ(field(package, "Architecture"), architecture);
    EXPECT_EQ(field(package, "Section"), "games");
    EXPECT_NE(field(package, "Maintainer"), "");
    for (const char* library : {"libc6", "libspng0", "libgif7", "zlib1g", "libtinfo6"})
        EXPECT_NE(field(package, "Depends").find(library), std::string::npos) << library;
    EXPECT_EQ(field(package, "Depends").find("libsixel"), std::string::npos)
        << "the program writes its sixels itself";
    EXPECT_EQ(field(package, "Depends").find("sdl"), std::string::npos)
        << "SDL2 is loaded only when a window opens";
    EXPECT_NE(field(package, "Recommends").find("libsdl2"), std::string::npos);
    EXPECT_EQ(field(package, "Suggests"), "ffmpeg");

    EXPECT_EQ(exit_code_of("lintian --fail-on error " + quoted(package) + " >/dev/null 2>&1"), 0)
        << output_of("lintian " + quoted(package) + " 2>&1");

    ASSERT_EQ(exit_code_of("dpkg-deb -x " + quoted(package) + " " + quoted(folder / "unpacked")),
              0);
    EXPECT_EQ(frames_recorded(folder / "unpacked/usr/games/zorblane", folder), 12);
}

}  // namespace
}  // namespace zorblane
