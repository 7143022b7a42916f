// SPDX-License-Identifier: GPL-2.0-or-later
// The program in a window on a private X server, with and without a window manager, on a
// machine without a sound card: the window opens, shows the pyramid inside a black-barred 4:3
// picture, takes keys from xdotool and from a pipe, ends cleanly however it is closed or its
// display lost, and leaves the farewell on the terminal. Where no window can be shown, it says so
// or goes on to the terminal. A window counts as unseen where its server says so: minimized or
// unmapped, wholly covered (VisibilityNotify, never sent under a compositing manager), unviewable
// with its frame unmapped (another of i3's workspaces), or left without frame callbacks (another
// of sway's workspaces); there it sends the server no image (counted through RECORD, which sees
// what DAMAGE cannot for an unviewable window) and on Wayland only a bare commit now and then.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

#include "demo/icon_picture.h"
#include "display/common/png_file.h"
#include "display/window/window_scaling.h"
#include "support/background_program.h"
#include "support/command_output.h"
#include "support/damage_counter.h"
#include "support/gif_reader.h"
#include "support/hostile_socket.h"
#include "support/image_request_counter.h"
#include "support/monitor_mode.h"
#include "support/scratch_files.h"
#include "support/screenshot_match.h"
#include "support/tmux_session.h"
#include "support/xvfb_session.h"

namespace zorblane {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

fs::path scratch(const std::string& name) {
    const fs::path folder = fs::path(ZORBLANE_TEST_OUTPUT) / "window" / name;
    fs::remove_all(folder);
    fs::create_directories(folder / "runtime");
    fs::permissions(folder / "runtime", fs::perms::owner_all);
    return folder;
}

// The program's command line under the given display settings, as on a machine without a sound
// card: ALSA finds no card 99 (no machine has one), PulseAudio no server, and nothing of the
// caller's session is inherited.
std::string program(const fs::path& folder, const std::string& display_settings,
                    const std::string& arguments) {
    return "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_AUDIODRIVER -u SDL_VIDEODRIVER ALSA_CARD=99 "
           "PULSE_SERVER=unix:/nonexistent XDG_RUNTIME_DIR='" +
           (folder / "runtime").string() + "' " + display_settings + " '" ZORBLANE_BINARY "' " +
           arguments;
}

int files_in(const fs::path& folder) {
    int files = 0;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        files += entry.path().extension() == ".png";
    return files;
}

int lines_in(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// Asks until the condition holds; false if it still does not after the timeout.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(100ms);
    }
}

struct Colours {
    int light_blue = 0, dark_blue = 0, outside = 0;
};

// Counts the pyramid's colours inside the picture, and anything not black outside it.
Colours colours_in(const testing::Screenshot& shot, const testing::WindowGeometry& window,
                   const WindowRect& picture) {
    Colours colours;
    for (int y = window.y; y < window.y + window.height && y < shot.height; ++y) {
        for (int x = window.x; x < window.x + window.width && x < shot.width; ++x) {
            const unsigned char* pixel = shot.at(x, y);
            const bool inside =
                x >= window.x + picture.x && x < window.x + picture.x + picture.width &&
                y >= window.y + picture.y && y < window.y + picture.y + picture.height;
            if (!inside) {
                if (pixel[0] + pixel[1] + pixel[2] > 0) ++colours.outside;
                continue;
            }
            if (pixel[2] > 200 && pixel[0] > 50 && pixel[0] < 120 && pixel[1] > 50 &&
                pixel[1] < 120)
                ++colours.light_blue;
            if (pixel[2] > 120 && pixel[2] < 200 && pixel[0] < 30 && pixel[1] < 30)
                ++colours.dark_blue;
        }
    }
    return colours;
}

TEST(WindowProgram, ShowsThePyramidInAFourByThreePictureAndEndsOnTheTerminal) {
    testing::XvfbSession x(1280, 1024);
    ASSERT_TRUE(x.running()) << "Xvfb did not start";
    testing::TmuxSession tmux(80, 25);
    tmux.run("export DISPLAY=" + x.display() + " SDL_AUDIODRIVER=dummy");
    tmux.run(std::string("'") + ZORBLANE_BINARY + "' --fps=60; echo \"exit=$?\"");
    const std::string window = x.find_window("zorblane");
    ASSERT_FALSE(window.empty()) << "no window opened";
    x.focus(window);
    x.key("5");
    std::this_thread::sleep_for(700ms);

    // Wider than 4:3: black bars left and right.
    x.resize(window, 1200, 720);
    std::this_thread::sleep_for(400ms);
    const testing::WindowGeometry geometry = x.geometry(window);
    ASSERT_EQ(geometry.width, 1200);
    ASSERT_EQ(geometry.height, 720);
    const WindowRect picture = picture_rect(geometry.width, geometry.height);
    EXPECT_EQ(picture.width * 3, picture.height * 4);
    const Colours colours = colours_in(x.screenshot(), geometry, picture);
    EXPECT_GT(colours.light_blue, 200) << "the apex edges";
    EXPECT_GT(colours.dark_blue, 200) << "the base edges";
    EXPECT_EQ(colours.outside, 0) << "the bars are black";

    x.focus(window);
    x.key("Up");
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(x.window_exists(window)) << "an arrow key does not end the animation";
    x.focus(window);
    x.key("Escape");
    ASSERT_TRUE(tmux.wait_for_text("exit=0"))
        << "window still there: " << x.window_exists(window) << "\n"
        << [&] {
               std::string rows;
               for (const auto& row : tmux.screen()) rows += row + "\n";
               return rows;
           }();
    const auto screen = tmux.screen();
    const auto farewell =
        std::find(screen.begin(), screen.end(), " THANX FOR YOU...BRELKOWN SOFTWARE RULEZ.....");
    ASSERT_NE(farewell, screen.end()) << "the farewell line is on the terminal";
    EXPECT_EQ(*(farewell + 1), "exit=0");
    const auto coloured = tmux.screen_with_colours();
    EXPECT_NE(coloured[static_cast<std::size_t>(farewell - screen.begin())].find("\x1b[38;5;227m"),
              std::string::npos)
        << "in yellow, at tmux's 256 colours";
}

// Once "5" has started the pyramid turning and it has settled, the server receives frames
// (more than 20 a second) and every rectangle of them lies within the picture, never on a bar.
void expect_turning_within_the_picture(const testing::XvfbSession& x, const std::string& window,
                                       testing::BackgroundProgram& run, const WindowRect& picture,
                                       std::chrono::milliseconds settle,
                                       std::chrono::milliseconds counted) {
    run.type("5");
    std::this_thread::sleep_for(settle);
    testing::DamageCounter counter(x.display(), window);
    ASSERT_TRUE(counter.watching());
    const testing::DamageRecord record = counter.record_during(counted);
    EXPECT_GT(record.frames.size(), 20u * counted.count() / 1000) << "the pyramid turning";
    for (const testing::DamagedRect& drawn : record.rectangles) {
        EXPECT_TRUE(drawn.x >= picture.x && drawn.y >= picture.y &&
                    drawn.x + drawn.width <= picture.x + picture.width &&
                    drawn.y + drawn.height <= picture.y + picture.height)
            << drawn.width << " x " << drawn.height << " at " << drawn.x << ", " << drawn.y
            << ", the picture " << picture.width << " x " << picture.height << " at " << picture.x
            << ", " << picture.y;
    }
}

// Where OpenGL would run on the processor (Xvfb) the window draws the picture straight into its
// own surface: while the pyramid turns, what the server receives lies within the picture and
// never touches the bars; when a window that lay over a bar and part of the picture goes, the bars
// are black again, which the server leaves as the other window had them where nobody redraws.
TEST(WindowProgram, SendsOnlyThePictureWhileAnimatingAndRedrawsTheBarsWhenUncovered) {
    testing::XvfbSession x(1280, 1024);
    ASSERT_TRUE(x.running()) << "Xvfb did not start";
    const fs::path folder = scratch("picture_only");
    testing::BackgroundProgram run(program(folder, "DISPLAY=" + x.display(), "--display=window"),
                                   folder);
    const std::string window = x.find_window("zorblane");
    ASSERT_FALSE(window.empty()) << "no window opened: " << run.err();
    x.resize(window, 1200, 720);  // bars left and right, 120 pixels each
    ASSERT_TRUE(eventually([&] { return x.geometry(window).width == 1200; }, 5s));
    const testing::WindowGeometry geometry = x.geometry(window);
    const WindowRect picture = picture_rect(geometry.width, geometry.height);
    expect_turning_within_the_picture(x, window, run, picture, 500ms, 1000ms);

    {
        // White, over the left bar and into the picture.
        const testing::BackgroundProgram cover(
            "DISPLAY=" + x.display() + " exec xterm -rv -geometry 40x10+" +
                std::to_string(geometry.x) + "+" + std::to_string(geometry.y + 100),
            folder);
        ASSERT_FALSE(x.find_window("xterm").empty()) << "no xterm to cover the window";
        std::this_thread::sleep_for(500ms);
    }
    Colours colours;
    EXPECT_TRUE(eventually(
        [&] {
            colours = colours_in(x.screenshot(), geometry, picture);
            return colours.outside == 0;
        },
        3s))
        << colours.outside << " pixels lit in the bars";
    EXPECT_GT(colours.light_blue, 200) << "the pyramid still turning";
    run.type("\x1b");
    EXPECT_EQ(run.wait_for_exit(10s), 0) << run.err();
}

TEST(WindowProgram, AskedForWithoutAReachableDisplayFailsAtOnceWithOneLine) {
    const fs::path folder = scratch("unreachable");
    for (const std::string& settings :
         {"DISPLAY=" + testing::XvfbSession::unused_display(), std::string(),
          std::string("WAYLAND_DISPLAY=zorblane-no-such-compositor"),
          // libwayland says on standard error that it found no XDG_RUNTIME_DIR.
          std::string("WAYLAND_DISPLAY=wayland-0 env -u XDG_RUNTIME_DIR")}) {
        SCOPED_TRACE(settings.empty() ? "neither DISPLAY nor WAYLAND_DISPLAY" : settings);
        testing::BackgroundProgram run(program(folder, settings, "--display=window"), folder);
        ASSERT_EQ(run.wait_for_exit(10s), 1);
        EXPECT_EQ(run.err().rfind("zorblane: cannot open a window: ", 0), 0u) << run.err();
        EXPECT_EQ(lines_in(run.err()), 1) << run.err();
        EXPECT_EQ(run.out(), "");
    }
}

// Without SDL2's library (here one that cannot load, found first) the line names the Debian
// package to install, not the file the loader looked for.
TEST(WindowProgram, AskedForWithoutSdlNamesThePackageToInstall) {
    const fs::path folder = scratch("no_sdl");
    std::ofstream(folder / "libSDL2-2.0.so.0") << "not a library";
    testing::BackgroundProgram run(
        program(folder, "LD_LIBRARY_PATH='" + folder.string() + "'", "--display=window"), folder);
    ASSERT_EQ(run.wait_for_exit(10s), 1);
    EXPECT_EQ(run.err().rfind("zorblane: cannot open a window: SDL2 is not installed (Debian "
                              "package libsdl2-2.0-0): ",
                              0),
              0u)
        << run.err();
    EXPECT_EQ(lines_in(run.err()), 1) << run.err();
}

TEST(WindowProgram, WithAStaleDisplayGoesOnToTheTerminalWithoutAWord) {
    const fs::path folder = scratch("stale");
    testing::TmuxSession tmux(80, 25);
    tmux.run(program(folder, "DISPLAY=" + testing::XvfbSession::unused_display(), "") + " 2>'" +
             (folder / "stderr").string() + "'; echo \"exit=$?\"");
    ASSERT_TRUE(tmux.wait_for_text("Please input SPEED (1 to 9):"));
    tmux.type("5");
    ASSERT_TRUE(tmux.wait_for([](const std::vector<std::string>& rows) {
        return std::any_of(rows.begin(), rows.end(), testing::has_blocks);
    })) << "the picture, in block symbols";
    tmux.press("Escape");
    ASSERT_TRUE(tmux.wait_for_text("exit=0"));
    EXPECT_EQ(testing::output_of("cat '" + (folder / "stderr").string() + "'"), "");
}

// weston's headless back-end offers no seat, which SDL 2.26's Wayland video cannot start without
// (it crashed with SIGSEGV): asked for by name, the window says so in one line with status 1; left
// to choose, the program goes on to the terminal.
TEST(WindowProgram, OnACompositorWithoutASeatSaysSoOrGoesOnToTheTerminal) {
    const fs::path folder = scratch("no_seat");
    const fs::path runtime = folder / "runtime";
    testing::BackgroundProgram weston("XDG_RUNTIME_DIR='" + runtime.string() +
                                          "' exec weston --backend=headless-backend.so "
                                          "--socket=wayland-zorblane --idle-time=0 --no-config",
                                      folder);
    ASSERT_TRUE(eventually([&] { return fs::exists(runtime / "wayland-zorblane"); }, 15s))
        << "weston did not start";
    const std::string settings = "WAYLAND_DISPLAY=wayland-zorblane";
    testing::BackgroundProgram run(program(folder, settings, "--display=window"), folder);
    ASSERT_EQ(run.wait_for_exit(10s), 1) << run.err();
    EXPECT_EQ(run.err(),
              "zorblane: cannot open a window: the Wayland compositor at "
              "WAYLAND_DISPLAY=wayland-zorblane offers no seat (no keyboard or pointer), and the "
              "console's graphics cannot be used\n");

    testing::TmuxSession tmux(80, 25);
    tmux.run(program(folder, settings, "") + " 2>'" + (folder / "stderr").string() +
             "'; echo \"exit=$?\"");
    ASSERT_TRUE(tmux.wait_for_text("Please input SPEED (1 to 9):"));
    tmux.type("5");
    tmux.press("Escape");
    ASSERT_TRUE(tmux.wait_for_text("exit=0"));
    EXPECT_EQ(testing::output_of("cat '" + (folder / "stderr").string() + "'"), "");
}

// What weston's x11 back-end shows of the window on a private Xvfb, sized to fill it: where the
// picture's top edge lies (its first row of 200 black pixels in a run below weston's panel), the
// share of one colour in a band above it, left of the title (libdecor's bar, where weston's stone
// background has no colour so common), and the prompt's lit pixels inside the picture.
struct WestonWindow {
    bool found = false;
    int top = -1, left = -1;  // the picture's corner
    double bar_share = 0;
    int prompt_pixels = 0;
};

WestonWindow weston_window_in(const testing::Screenshot& shot) {
    WestonWindow window;
    constexpr int panel = 40, black_run = 200;  // weston's panel is 32 rows high
    int top = -1, left = -1, right = -1;
    for (int y = panel; y < shot.height && top < 0; ++y) {
        int run = 0;
        for (int x = 0; x < shot.width; ++x) {
            const unsigned char* pixel = shot.at(x, y);
            run = pixel[0] + pixel[1] + pixel[2] == 0 ? run + 1 : 0;
            if (run == black_run) {
                top = y;
                left = x - run + 1;
            }
            if (top >= 0 && run >= black_run) right = x;
        }
    }
    if (top < panel + 20) return window;
    window.found = true;
    window.top = top;
    window.left = left;
    std::map<int, int> counts;
    int band = 0;
    for (int y = top - 18; y < top - 4; ++y) {
        for (int x = left + 4; x < left + 80; ++x, ++band) {
            const unsigned char* pixel = shot.at(x, y);
            ++counts[pixel[0] << 16 | pixel[1] << 8 | pixel[2]];
        }
    }
    int most = 0;
    for (const auto& [colour, count] : counts) most = std::max(most, count);
    window.bar_share = static_cast<double>(most) / band;
    for (int y = top; y < std::min(shot.height, top + 200); ++y)
        for (int x = left; x <= right; ++x)
            window.prompt_pixels += shot.at(x, y)[0] + shot.at(x, y)[1] + shot.at(x, y)[2] > 150;
    return window;
}

// Mesa's EGL, which SDL 2.26 loads for every window on Wayland and unloads when the program ends,
// leaves what it allocated where LeakSanitizer cannot name it (with its unloading prevented, none
// is found): a sanitizer build looks for no leaks in a window program that ends by itself on
// sway or weston (libdecor's cairo plugin, unloaded at the end, leaves the same). The window's own
// buffers are looked for leaks in the shared-memory surface's tests.
constexpr const char* without_leak_check = "ASAN_OPTIONS=detect_leaks=0 ";

struct CoveredOnWeston {
    WestonWindow before, covered, after;
};

// One run: the program at the speed prompt on weston, wholly covered for a second and a half by a
// full-screen weston-terminal, then uncovered, shot half a second later without a key.
CoveredOnWeston covered_on_weston() {
    CoveredOnWeston run;
    testing::XvfbSession x(800, 600);
    if (!x.running()) {
        ADD_FAILURE() << "Xvfb did not start";
        return run;
    }
    const fs::path folder = scratch("weston_covered");
    const fs::path runtime = folder / "runtime";
    const std::string client =
        "XDG_RUNTIME_DIR='" + runtime.string() + "' WAYLAND_DISPLAY=wayland-zorblane ";
    // Its OpenGL renderer on llvmpipe leaves its window black on Xvfb; pixman draws it.
    const testing::BackgroundProgram weston(
        "DISPLAY=" + x.display() + " XDG_RUNTIME_DIR='" + runtime.string() +
            "' exec weston --backend=x11-backend.so --use-pixman --width=800 --height=600 "
            "--socket=wayland-zorblane --idle-time=0 --no-config",
        folder / "runtime");
    if (!eventually([&] { return fs::exists(runtime / "wayland-zorblane"); }, 15s)) {
        ADD_FAILURE() << "weston did not start";
        return run;
    }
    testing::BackgroundProgram program_run(
        program(folder,
                std::string("WAYLAND_DISPLAY=wayland-zorblane SDL_AUDIODRIVER=dummy ") +
                    without_leak_check,
                "--display=window"),
        folder);
    // The intro is typed out before the prompt: the same prompt in two shots in a row is all of it.
    eventually(
        [&] {
            const int earlier = run.before.prompt_pixels;
            run.before = weston_window_in(x.screenshot());
            return run.before.found && run.before.prompt_pixels > 500 &&
                   run.before.prompt_pixels == earlier && run.before.bar_share > 0.9;
        },
        10s);
    if (!run.before.found) {
        ADD_FAILURE() << "no window on weston: " << program_run.err();
        return run;
    }
    {
        const testing::BackgroundProgram cover(client + "exec weston-terminal --fullscreen",
                                               folder / "runtime");
        std::this_thread::sleep_for(1500ms);
        run.covered = weston_window_in(x.screenshot());
    }
    eventually(
        [&] {
            run.after = weston_window_in(x.screenshot());
            return run.after.bar_share > 0.9 && run.after.prompt_pixels > 500;
        },
        500ms);
    program_run.type("5\x1b");
    EXPECT_EQ(program_run.wait_for_exit(10s), 0) << program_run.err();
    return run;
}

// weston with libdecor's cairo title bar: wholly covered at the still speed prompt and uncovered,
// the window shows its title bar and its prompt again at once, without a key; the title bar once
// stayed away until a key changed the picture. A loaded machine can spoil a run's timing, so the
// run gets up to three tries to show it.
TEST(WindowProgram, OnWestonShowsTheTitleBarAndThePromptAtOnceWhenUncovered) {
    for (const std::string& needed :
         {std::string("weston"), std::string("weston-terminal"),
          std::string("/usr/lib/*/libweston-*/x11-backend.so"),
          std::string("/usr/lib/*/libdecor/plugins-1/libdecor-cairo.so")}) {
        if (testing::output_of("ls " + needed + " 2>/dev/null || command -v " + needed).empty())
            GTEST_SKIP() << needed
                         << " is not installed (scripts/setup.sh installs weston and "
                            "libdecor-0-plugin-1-cairo)";
    }
    CoveredOnWeston run;
    auto as_it_should = [&] {
        return run.after.bar_share > 0.9 && run.after.prompt_pixels == run.before.prompt_pixels;
    };
    for (int attempt = 0; attempt < 3 && !as_it_should() && !HasFailure(); ++attempt)
        run = covered_on_weston();
    EXPECT_GT(run.before.bar_share, 0.9) << "the title bar, before it was covered, above "
                                         << run.before.left << ", " << run.before.top;
    EXPECT_GT(run.before.prompt_pixels, 500) << "the prompt, before it was covered";
    EXPECT_FALSE(run.covered.found && run.covered.prompt_pixels > 0) << "covered wholly";
    ASSERT_TRUE(run.after.found) << "the window's picture, uncovered";
    EXPECT_GT(run.after.bar_share, 0.9) << "the title bar, uncovered";
    EXPECT_EQ(run.after.prompt_pixels, run.before.prompt_pixels) << "the prompt, uncovered";
}

// A display server that closes the connection, sends garbage or never answers (a socket the test
// serves, where the environment names the server): asked for by name, the window gives up within a
// few seconds with one line and status 1; only tried, the program goes on to the next display, and
// says why in one line where the server hung or lied. Nothing crashes (SDL 2.26 did on Wayland) and
// nothing waits for ever (Xlib and libwayland did).
enum class Server { x11, wayland };

struct HostileServerCase {
    std::string name;
    Server server;
    testing::Hostility hostility;
    bool line_when_tried;  // whether the program says why when it only tried the window
};

void PrintTo(const HostileServerCase& test, std::ostream* out) {
    *out << test.name;
}

class WindowOnAHostileServer : public ::testing::TestWithParam<HostileServerCase> {};

// Far more than the question waits, far less than the hang it stands for.
constexpr auto well_within_the_bound = 6s;

TEST_P(WindowOnAHostileServer, GivesUpWithinAFewSecondsWithOneLine) {
    const HostileServerCase& test = GetParam();
    const fs::path folder = scratch("hostile_" + test.name);
    const testing::SharedFolder short_folder("hostile");
    std::string settings;
    std::unique_ptr<testing::HostileSocket> socket;
    if (test.server == Server::x11) {
        std::string display;
        socket = testing::hostile_x_display(100, 109, test.hostility, display);
        ASSERT_TRUE(socket) << "X displays 100 to 109 are all taken";
        settings = "DISPLAY=" + display;
    } else {
        // A short path, well within a socket address's 108 bytes wherever the build is.
        socket = std::make_unique<testing::HostileSocket>(short_folder.path() / "wayland-0",
                                                          test.hostility);
        settings = "WAYLAND_DISPLAY=" + (short_folder.path() / "wayland-0").string();
    }
    ASSERT_TRUE(socket && socket->listening());

    for (const bool by_name : {true, false}) {
        SCOPED_TRACE(by_name ? "--display=window" : "--display=auto");
        const auto started = std::chrono::steady_clock::now();
        testing::BackgroundProgram run(
            program(folder, settings, by_name ? "--display=window" : "--display=auto </dev/null"),
            folder);
        const int status = run.wait_for_exit(20s);
        EXPECT_LT(std::chrono::steady_clock::now() - started, well_within_the_bound);
        if (by_name) {
            EXPECT_EQ(status, 1) << run.err();
            EXPECT_EQ(run.err().rfind("zorblane: cannot open a window: ", 0), 0u) << run.err();
            EXPECT_EQ(lines_in(run.err()), 1) << run.err();
        } else {
            // Standard output is no terminal: headless, to the end of its input.
            EXPECT_EQ(status, 0) << run.err();
            if (test.line_when_tried) {
                EXPECT_EQ(run.err().rfind("zorblane: cannot use the window: ", 0), 0u) << run.err();
                EXPECT_EQ(lines_in(run.err()), 1) << run.err();
            } else {
                EXPECT_EQ(run.err(), "");
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Servers, WindowOnAHostileServer,
    ::testing::Values(
        // Through Xlib a socket that closes or lies cannot be told from no server at all, which
        // a stale DISPLAY is and which is no news.
        HostileServerCase{"X11Closes", Server::x11, testing::Hostility::closes, false},
        HostileServerCase{"X11SendsGarbage", Server::x11, testing::Hostility::sends_garbage, false},
        HostileServerCase{"X11NeverAnswers", Server::x11, testing::Hostility::never_answers, true},
        HostileServerCase{"WaylandCloses", Server::wayland, testing::Hostility::closes, true},
        HostileServerCase{"WaylandSendsGarbage", Server::wayland, testing::Hostility::sends_garbage,
                          true},
        HostileServerCase{"WaylandNeverAnswers", Server::wayland, testing::Hostility::never_answers,
                          true}),
    [](const ::testing::TestParamInfo<HostileServerCase>& info) { return info.param.name; });

// The processes named so whose environment names this X display: what libdbus's autolaunch
// leaves there (dbus-launch and its dbus-daemon, reparented away from the program that caused
// them) carries the display it was started for.
std::vector<std::string> bus_processes_on(const std::string& display) {
    std::vector<std::string> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        const std::string name = testing::file_contents(entry.path() / "comm");
        if (!name.starts_with("dbus-launch") && !name.starts_with("dbus-daemon")) continue;
        const std::string environment = testing::file_contents(entry.path() / "environ");
        if (environment.find(std::string("DISPLAY=") + display + '\0') != std::string::npos)
            found.push_back(entry.path().filename().string() + " " + name);
    }
    return found;
}

// Without a session bus SDL's video has libdbus launch one on the X display, which stays after
// the program; the window starts none.
TEST(WindowProgram, LeavesNoSessionBusBehindWhereTheSessionHasNone) {
    if (!fs::exists("/usr/bin/dbus-launch"))
        GTEST_SKIP() << "dbus-launch is not installed (scripts/setup.sh installs dbus-x11)";
    testing::XvfbSession x(640, 480);
    ASSERT_TRUE(x.running()) << "Xvfb did not start";
    const fs::path folder = scratch("no_bus");
    testing::BackgroundProgram run(
        "env -u DBUS_SESSION_BUS_ADDRESS " +
            program(folder, "DISPLAY=" + x.display() + " SDL_AUDIODRIVER=dummy",
                    "--display=window --seconds=0.5"),
        folder);
    run.type("5");
    ASSERT_EQ(run.wait_for_exit(20s), 0) << run.err();
    // dbus-launch hands over the bus's address before it and the daemon go on their own.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(bus_processes_on(x.display()), std::vector<std::string>{});
}

// sway's headless back-end without a GPU, as nobody when the tests run as root (sway refuses
// root), in the test's folder; as_client runs a command as a client of it.
class Sway {
  public:
    Sway(const fs::path& folder, const std::string& config,
         const std::string& compositor_settings = "")
        : folder_(folder) {
        const fs::path runtime = folder / "runtime";
        fs::create_directories(runtime);
        fs::permissions(runtime, fs::perms::owner_all);
        std::ofstream(folder / "sway.conf") << config;
        as_client = "env HOME='" + runtime.string() + "' XDG_RUNTIME_DIR='" + runtime.string() +
                    "' WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman ";
        // Under the sanitizers the leak checker reads its suppressions as nobody too: a copy of
        // them goes beside the program.
        if (const char* leak_options = getenv("LSAN_OPTIONS")) {
            std::string options = leak_options;
            const std::size_t at = options.find("suppressions=");
            if (at != std::string::npos) {
                const std::size_t start = at + 13, end = options.find(':', start);
                const fs::path copy = folder / "leak_suppressions.txt";
                fs::copy_file(options.substr(start, end - start), copy,
                              fs::copy_options::overwrite_existing);
                options.replace(start, end == std::string::npos ? end : end - start, copy.string());
                as_client += "LSAN_OPTIONS='" + options + "' ";
            }
        }
        if (geteuid() == 0) {
            testing::output_of("chown -R nobody '" + folder.string() + "'");
            as_client = "setpriv --reuid=65534 --regid=65534 --clear-groups " + as_client;
        }
        fs::create_directories(folder / "compositor");  // sway's output apart from the program's
        sway_ = std::make_unique<testing::BackgroundProgram>(
            "echo $$ >'" + (folder / "sway.pid").string() + "'; exec " + as_client +
                compositor_settings + " sway -c '" + (folder / "sway.conf").string() + "'",
            folder / "compositor");
        std::string ipc;
        eventually(
            [&] {
                for (const auto& entry : fs::directory_iterator(runtime)) {
                    const std::string name = entry.path().filename().string();
                    if (name.starts_with("wayland-") && !name.ends_with(".lock")) wayland = name;
                    if (name.starts_with("sway-ipc")) ipc = entry.path().string();
                }
                return !wayland.empty() && !ipc.empty();
            },
            15s);
        running_ = !wayland.empty() && !ipc.empty();
        std::ifstream(folder / "sway.pid") >> pid_;
        as_client += "WAYLAND_DISPLAY=" + wayland + " SWAYSOCK='" + ipc + "' ";
    }
    bool running() const { return running_; }
    bool window_open() const {
        return eventually(
            [&] {
                return testing::output_of(as_client + "swaymsg -t get_tree").find("\"zorblane\"") !=
                       std::string::npos;
            },
            10s);
    }
    // The X display of its XWayland, once it has one: the lock file sway makes for it holds
    // sway's own process id.
    std::string x_display() const {
        std::string display;
        eventually(
            [&] {
                std::error_code error;
                for (const auto& entry : fs::directory_iterator("/tmp", error)) {
                    const std::string name = entry.path().filename().string();
                    if (!name.starts_with(".X") || !name.ends_with("-lock")) continue;
                    int owner = 0;
                    std::ifstream(entry.path()) >> owner;
                    if (owner == pid_) display = ":" + name.substr(2, name.size() - 7);
                }
                return !display.empty();
            },
            10s);
        return display;
    }
    // What sway wrote to its standard error.
    std::string log() const { return testing::file_contents(folder_ / "compositor" / "stderr"); }
    // Asked to end, as a session's end asks it, so that it takes its sockets and its XWayland's
    // lock file with it.
    void stop() {
        if (sway_ && pid_ > 0) {
            kill(pid_, SIGTERM);
            sway_->wait_for_exit(5s);
        }
        sway_.reset();
    }
    ~Sway() { stop(); }

    std::string as_client;
    std::string wayland;  // its WAYLAND_DISPLAY

  private:
    fs::path folder_;
    std::unique_ptr<testing::BackgroundProgram> sway_;
    bool running_ = false;
    int pid_ = 0;
};

// How many of the process's threads are Mesa's llvmpipe, which draws OpenGL on the processor; the
// process id is read from the file.
int llvmpipe_threads(const fs::path& pid_file) {
    int pid = 0;
    std::ifstream(pid_file) >> pid;
    int threads = 0;
    std::error_code error;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error))
        threads += testing::file_contents(task.path() / "comm").starts_with("llvmpipe");
    return threads;
}

struct HiddenOnSway {
    double demo_frames_per_second = 0;  // recorded, over the whole run
    int commits_while_hidden = -1;      // in the last second of two on another workspace
    int commits_when_shown = -1;        // in the half second after its workspace was shown
};

// How many surface commits sway logged (WAYLAND_DEBUG=server) between these two lengths of its
// log.
int commits_in(const std::string& log, std::size_t from, std::size_t to) {
    int commits = 0;
    for (std::size_t at = log.find(".commit()", from); at != std::string::npos && at < to;
         at = log.find(".commit()", at + 1))
        ++commits;
    return commits;
}

// One run on sway in which the window spends two seconds on another workspace and comes back;
// the compositor is ended after it.
HiddenOnSway hidden_on_sway() {
    HiddenOnSway measured;
    const testing::SharedFolder shared("sway");  // nobody runs sway and the program
    const fs::path& folder = shared.path();
    fs::copy_file(ZORBLANE_BINARY, folder / "zorblane");
    Sway sway(folder, "output HEADLESS-1 resolution 1024x768\n", "WAYLAND_DEBUG=server");
    if (!sway.running()) {
        ADD_FAILURE() << "sway did not start";
        return measured;
    }
    testing::BackgroundProgram run(
        "exec " + sway.as_client + "SDL_AUDIODRIVER=dummy '" + (folder / "zorblane").string() +
            "' --display=window --record='" + (folder / "out").string() + "'",
        folder);
    if (!sway.window_open()) {
        ADD_FAILURE() << "no window opened: " << run.err();
        return measured;
    }
    run.type("5");
    const auto started = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(500ms);
    testing::output_of(sway.as_client + "swaymsg 'move container to workspace 2'");
    std::this_thread::sleep_for(1s);
    const std::size_t hidden_a_second = sway.log().size();
    std::this_thread::sleep_for(1s);
    const std::size_t shown_again = sway.log().size();
    testing::output_of(sway.as_client + "swaymsg 'workspace 2'");
    std::this_thread::sleep_for(500ms);
    const std::string log = sway.log();
    measured.commits_while_hidden = commits_in(log, hidden_a_second, shown_again);
    measured.commits_when_shown = commits_in(log, shown_again, log.size());
    const auto animated = std::chrono::steady_clock::now() - started;
    const int frames = files_in(folder / "out");
    sway.stop();
    EXPECT_EQ(run.wait_for_exit(10s), 0) << run.err();
    EXPECT_EQ(run.err(),
              "zorblane: lost the connection to the Wayland display " + sway.wayland + "\n");
    measured.demo_frames_per_second =
        (frames - 1) / std::chrono::duration<double>(animated).count();
    return measured;
}

// On sway's headless back-end: moved to another workspace the window keeps the demo's 70 frames
// a second, where each present once waited for a frame the compositor never sent; it draws
// nothing there, but still commits a few times a second, so that the compositor applies what its
// decorations committed meanwhile and answers as soon as it shows the window, which then draws
// again at once. The compositor's end gets the one line a lost X server gets. A loaded machine
// can spoil a run's timing, so the run gets up to three tries to show it.
TEST(WindowProgram, OnSwayKeepsTheDemosClockWhileHiddenAndNamesALostCompositor) {
    // 70 a second; waiting for frames while hidden made it about 27. A busy machine may slow the
    // drawing before and after, so the bound sits between the two.
    HiddenOnSway measured;
    auto as_it_should = [&] {
        return measured.demo_frames_per_second > 45 && measured.commits_while_hidden >= 1 &&
               measured.commits_while_hidden <= 6 && measured.commits_when_shown >= 10;
    };
    for (int attempt = 0; attempt < 3 && !as_it_should() && !HasFailure(); ++attempt)
        measured = hidden_on_sway();
    EXPECT_GT(measured.demo_frames_per_second, 45)
        << "the demo's own frames, recorded, while hidden too";
    // A bare commit every few hundred milliseconds, where drawing would commit 60 times.
    EXPECT_GE(measured.commits_while_hidden, 1) << "commits in a second while hidden";
    EXPECT_LE(measured.commits_while_hidden, 6) << "commits in a second while hidden";
    // sway's headless output refreshes 60 times a second.
    EXPECT_GE(measured.commits_when_shown, 10) << "commits in the half second after it was shown";
}

// Without a GPU, OpenGL on sway would be Mesa's llvmpipe on the processor. The window then draws
// into shared-memory buffers of its own: no llvmpipe thread runs, what the compositor shows full
// screen at 1920 x 1200 is exactly one of the demo's frames enlarged by whole pixels between
// black bars, and the compositor gets a new picture for most of its refreshes (counted in the
// requests it receives). SDL_RENDER_DRIVER, the user's own choice, still gets OpenGL.
TEST(WindowProgram, OnSwayWithoutAGpuShowsTheScanOutPixelForPixelWithoutOpenGl) {
    const testing::SharedFolder shared("sway_shared_memory");  // nobody runs sway and the program
    const fs::path& folder = shared.path();
    fs::copy_file(ZORBLANE_BINARY, folder / "zorblane");
    Sway sway(folder, "output HEADLESS-1 resolution 1920x1200\n", "WAYLAND_DEBUG=server");
    ASSERT_TRUE(sway.running()) << "sway did not start";
    for (const bool asked : {false, true}) {
        SCOPED_TRACE(asked ? "SDL_RENDER_DRIVER=opengl" : "left to the program");
        const fs::path out = folder / (asked ? "out_opengl" : "out");
        testing::BackgroundProgram run(
            "echo $$ >'" + (folder / "pid").string() + "'; exec " + sway.as_client +
                "SDL_AUDIODRIVER=dummy " + without_leak_check +
                (asked ? "SDL_RENDER_DRIVER=opengl " : "") + "'" + (folder / "zorblane").string() +
                "' --display=window --fullscreen --record='" + out.string() + "'",
            folder);
        ASSERT_TRUE(sway.window_open()) << "no window opened: " << run.err();
        run.type("5");
        if (asked) {
            EXPECT_TRUE(eventually([&] { return llvmpipe_threads(folder / "pid") > 0; }, 10s));
            run.type("\x1b");
            ASSERT_EQ(run.wait_for_exit(10s), 0) << run.err();
            break;
        }
        std::this_thread::sleep_for(1s);
        EXPECT_EQ(llvmpipe_threads(folder / "pid"), 0);

        const auto commits = [&] {
            const std::string log = sway.log();
            int attached = 0;
            for (std::size_t at = log.find(".attach(wl_buffer@"); at != std::string::npos;
                 at = log.find(".attach(wl_buffer@", at + 1))
                ++attached;
            return attached;
        };
        // sway's headless output refreshes 60 times a second; a window that waited for the
        // compositor, or never had a buffer back, would give it a few at most. Writing its debug
        // log slows sway itself, so on a loaded machine the count gets up to three tries.
        double pictures_a_second = 0;
        for (int attempt = 0; attempt < 3 && pictures_a_second <= 30; ++attempt) {
            const int before = commits();
            const auto counted_from = std::chrono::steady_clock::now();
            std::this_thread::sleep_for(2s);
            pictures_a_second =
                (commits() - before) /
                std::chrono::duration<double>(std::chrono::steady_clock::now() - counted_from)
                    .count();
        }
        EXPECT_GT(pictures_a_second, 30);

        // The screenshot is one of the frames the demo recorded; which one is found by trying.
        const fs::path shot_file = folder / "runtime" / "shot.ppm";
        testing::Screenshot shot;
        IndexedImage newest;
        bool matched = false;
        for (int tries = 0; tries < 5 && !matched; ++tries) {
            testing::output_of(sway.as_client + "grim -t ppm '" + shot_file.string() + "'");
            shot = testing::screenshot_from_ppm(testing::file_contents(shot_file));
            ASSERT_EQ(shot.width, 1920);
            ASSERT_EQ(shot.height, 1200);
            matched = testing::shows_a_recent_frame(shot, 160, 0, out, 5, 6, newest);
        }
        // The bars.
        EXPECT_EQ(testing::lit_pixels_in(shot, 0, 0, 160, 1200) +
                      testing::lit_pixels_in(shot, 1760, 0, 160, 1200),
                  0);
        if (!matched && newest.width == 320) {
            int x = 0, y = 0;
            testing::whole_pixel_enlargement_at(shot, 160, 0, newest, 5, 6, &x, &y);
            IndexedImage expected{1600, 1200, {}, newest.palette};
            expected.pixels.resize(1600 * 1200);
            for (int row = 0; row < 1200; ++row)
                for (int column = 0; column < 1600; ++column)
                    expected.pixels[static_cast<std::size_t>(row) * 1600 + column] =
                        newest.pixels[static_cast<std::size_t>(row / 6) * 320 + column / 5];
            write_png(folder / "expected.png", expected);
            ADD_FAILURE() << "no recorded frame enlarged by whole pixels is what sway shows; "
                             "against the newest, the first differing pixel is at "
                          << x << ", " << y << " (" << shot_file << ", " << folder / "expected.png"
                          << ")";
        }
        run.type("\x1b");
        ASSERT_EQ(run.wait_for_exit(10s), 0) << run.err();
        EXPECT_EQ(run.err(), "");
    }
}

// Keys from a pipe drive the window exactly as they drive the headless display: every key is
// one poll, and the end of the input ends the run at once. "x" beeps at the prompt, which starts
// no sound without a sound card.
TEST(WindowProgram, TakesPipedKeysAsHeadlessDoesAndSaysNothingOfItsLibraries) {
    testing::XvfbSession x(1024, 768);
    ASSERT_TRUE(x.running()) << "Xvfb did not start";
    const std::string to_the_farewell = std::string("x5").append(99, ' ').append(1, '\x1b');
    const std::string running_out = std::string("5").append(9, ' ');
    for (const std::string& keys : {to_the_farewell, running_out}) {
        SCOPED_TRACE(keys.size());
        const fs::path folder = scratch("piped");
        std::ofstream(folder / "keys", std::ios::binary) << keys;
        testing::BackgroundProgram run(
            program(folder, "DISPLAY=" + x.display(), "--display=window --record=window <keys"),
            folder);
        ASSERT_EQ(run.wait_for_exit(30s), 0) << run.err();
        EXPECT_EQ(run.err(), "");
        testing::BackgroundProgram headless(
            program(folder, "", "--display=headless --record=headless <keys"), folder);
        ASSERT_EQ(headless.wait_for_exit(), 0);
        EXPECT_EQ(files_in(folder / "window"), files_in(folder / "headless"));
        if (keys == to_the_farewell) {
            EXPECT_EQ(files_in(folder / "window"), 1 + 100 + 1) << "intro, frames, farewell";
        }
    }
}

TEST(WindowProgram, TakesWindowKeysAsWellWhilePipedInputStaysOpen) {
    testing::XvfbSession x(1024, 768);
    ASSERT_TRUE(x.running()) << "Xvfb did not start";
    const fs::path folder = scratch("both");
    testing::BackgroundProgram run(
        program(folder, "DISPLAY=" + x.display(), "--display=window --record=out"), folder);
    const std::string window = x.find_window("zorblane");
    ASSERT_FALSE(window.empty()) << "no window opened: " << run.err();
    run.type("5");
    std::this_thread::sleep_for(500ms);
    x.focus(window);
    x.key("Escape");
    ASSERT_EQ(run.wait_for_exit(10s), 0) << run.err();
    EXPECT_EQ(run.err(), "");
    EXPECT_GE(files_in(folder / "out"), 3) << "the intro, frames and the farewell";
}

TEST(WindowProgram, ClosingTheWindowEndsTheRunWithStatusZero) {
    enum class Closing { destroyed, asked };
    enum class When { prompt, animation };
    struct Case {
        testing::WindowManager manager;
        Closing closing;
        When when;
        const char* name;
    };
    using testing::WindowManager;
    for (const Case& run_case : {
             Case{WindowManager::none, Closing::destroyed, When::prompt, "destroyed at the prompt"},
             Case{WindowManager::none, Closing::destroyed, When::animation,
                  "destroyed during the animation"},
             Case{WindowManager::openbox, Closing::destroyed, When::animation,
                  "destroyed under a window manager"},
             Case{WindowManager::openbox, Closing::asked, When::prompt,
                  "closed by the window manager"},
         }) {
        SCOPED_TRACE(run_case.name);
        testing::XvfbSession x(1024, 768, run_case.manager);
        ASSERT_TRUE(x.running()) << "Xvfb did not start";
        const fs::path folder = scratch("closed");
        testing::BackgroundProgram run(
            program(folder, "DISPLAY=" + x.display(), "--display=window"), folder);
        const std::string window = x.find_window("zorblane");
        ASSERT_FALSE(window.empty()) << "no window opened: " << run.err();
        if (run_case.when == When::animation) run.type("5");
        std::this_thread::sleep_for(500ms);
        if (run_case.closing == Closing::destroyed) {
            x.destroy_window(window);
        } else {
            x.ask_to_close(window);
        }
        EXPECT_EQ(run.wait_for_exit(10s), 0);
        EXPECT_EQ(run.err(), "");
    }
}

TEST(WindowProgram, ALostDisplayEndsTheRunWithOneLineAndFinishesTheRecording) {
    testing::XvfbSession x(1024, 768);
    ASSERT_TRUE(x.running()) << "Xvfb did not start";
    const fs::path folder = scratch("lost");
    testing::BackgroundProgram run(
        program(folder, "DISPLAY=" + x.display(), "--display=window --fps=30 --record=run.gif"),
        folder);
    ASSERT_FALSE(x.find_window("zorblane").empty()) << "no window opened: " << run.err();
    run.type("5");
    std::this_thread::sleep_for(1s);
    x.kill_server();
    ASSERT_EQ(run.wait_for_exit(10s), 0) << run.err();
    EXPECT_EQ(lines_in(run.err()), 1) << run.err();
    EXPECT_NE(run.err().find("lost"), std::string::npos) << run.err();
    const std::vector<testing::GifFrame> frames = testing::read_gif(folder / "run.gif");
    // Complete (giflib reads it to its end) and holding the animation: how many frames a busy
    // machine drew in the second before the loss is not the point.
    EXPECT_GE(frames.size(), 2u) << "the intro and the frames up to the loss";
}

TEST(WindowProgram, ALostDisplayAtThePromptLeavesTheIntroAndThenTheLineOnTheTerminal) {
    testing::XvfbSession x(1024, 768);
    ASSERT_TRUE(x.running()) << "Xvfb did not start";
    const fs::path folder = scratch("lost_in_terminal");
    testing::TmuxSession tmux(80, 25);
    tmux.run(program(folder, "DISPLAY=" + x.display(), "") + "; echo \"exit=$?\"");
    ASSERT_FALSE(x.find_window("zorblane").empty()) << "no window opened";
    x.kill_server();
    ASSERT_TRUE(tmux.wait_for_text("exit=0"));
    const std::vector<std::string> screen = tmux.screen();
    const auto prompt = std::find(screen.begin(), screen.end(),
                                  std::string(20, ' ') + "    Please input SPEED (1 to 9):");
    std::string rows;
    for (const std::string& row : screen) rows += row + "\n";
    ASSERT_NE(prompt, screen.end()) << "the intro's last line on the terminal:\n" << rows;
    // The screen's lines down to the cursor (row 8), then the one line, then the shell.
    ASSERT_LT(prompt + 2, screen.end());
    EXPECT_EQ(prompt[1].rfind("zorblane: lost the connection to the X display :", 0), 0u) << rows;
    EXPECT_EQ(prompt[2], "exit=0");
}

// Where the intro's text must lie in a window of this size: the banner, the credit and the
// prompt fill rows 4 to 7 of the 80 x 25 screen, their glyphs columns 22 to 55, in 9 x 16 cells
// of the 720 x 400 picture, which the window shows in its 4:3 picture rectangle.
WindowRect intro_text_in(const testing::WindowGeometry& window) {
    const WindowRect picture = picture_rect(window.width, window.height);
    const int left = picture.x + 21 * 9 * picture.width / 720;
    const int right = picture.x + 55 * 9 * picture.width / 720;
    const int top = picture.y + 3 * 16 * picture.height / 400;
    const int bottom = picture.y + 7 * 16 * picture.height / 400;
    return {left, top, right - left, bottom - top};
}

// The lit pixels' bounding box inside the window, relative to it.
WindowRect lit_inside(const testing::Screenshot& shot, const testing::WindowGeometry& window) {
    int left = window.width, top = window.height, right = -1, bottom = -1;
    for (int y = 0; y < window.height && window.y + y < shot.height; ++y) {
        for (int x = 0; x < window.width && window.x + x < shot.width; ++x) {
            const unsigned char* pixel = shot.at(window.x + x, window.y + y);
            if (std::max({pixel[0], pixel[1], pixel[2]}) < 60) continue;
            left = std::min(left, x);
            right = std::max(right, x + 1);
            top = std::min(top, y);
            bottom = std::max(bottom, y + 1);
        }
    }
    return {left, top, right - left, bottom - top};
}

// The glyphs do not fill their cells to the edge, so the text may fall short of the cells'
// rectangle by most of a cell, but never overrun it beyond the smoothing of the scaling.
::testing::AssertionResult text_where_the_window_puts_it(const WindowRect& lit,
                                                         const WindowRect& cells,
                                                         const testing::WindowGeometry& window) {
    const int cell_width = 9 * window.width / 720 + 2, cell_height = 16 * window.height / 400 + 2;
    const bool inside = lit.x >= cells.x - 2 && lit.y >= cells.y - 2 &&
                        lit.x + lit.width <= cells.x + cells.width + 2 &&
                        lit.y + lit.height <= cells.y + cells.height + 2;
    const bool filling = lit.x <= cells.x + cell_width && lit.y <= cells.y + cell_height &&
                         lit.x + lit.width >= cells.x + cells.width - cell_width &&
                         lit.y + lit.height >= cells.y + cells.height - cell_height;
    if (inside && filling) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "in a " << window.width << " x " << window.height << " window the text is lit at ("
           << lit.x << ", " << lit.y << ") " << lit.width << " x " << lit.height
           << ", its cells at (" << cells.x << ", " << cells.y << ") " << cells.width << " x "
           << cells.height;
}

TEST(WindowProgram, FullScreenFillsTheScreenAndLaysOutFromTheWindowsRealSize) {
    for (const testing::WindowManager manager :
         {testing::WindowManager::none, testing::WindowManager::openbox}) {
        SCOPED_TRACE(manager == testing::WindowManager::none ? "without a window manager"
                                                             : "under openbox");
        testing::XvfbSession x(1024, 768, manager);
        ASSERT_TRUE(x.running()) << "Xvfb did not start";
        const fs::path folder = scratch("fullscreen");
        testing::BackgroundProgram run(
            program(folder, "DISPLAY=" + x.display(), "--display=window --fullscreen"), folder);
        const std::string window = x.find_window("zorblane");
        ASSERT_FALSE(window.empty()) << "no window opened: " << run.err();
        // Full screen, then windowed, then full screen again, each laid out afresh. A busy machine
        // may take its time over each step, the window manager's and the program's.
        for (const bool full : {true, false, true}) {
            testing::WindowGeometry geometry;
            const bool placed = eventually(
                [&] {
                    geometry = x.geometry(window);
                    return full ? geometry.x == 0 && geometry.y == 0 && geometry.width == 1024 &&
                                      geometry.height == 768
                                : geometry.width > 0 && geometry.width < 1024;
                },
                10s);
            EXPECT_TRUE(placed) << (full ? "full screen: " : "windowed: ") << geometry.width
                                << " x " << geometry.height << " at " << geometry.x << ", "
                                << geometry.y;
            ::testing::AssertionResult laid_out = ::testing::AssertionFailure();
            eventually(
                [&] {
                    // Going back, the window takes its size first and its place after: read
                    // again, so that a screenshot is never cut where the window no longer is.
                    geometry = x.geometry(window);
                    laid_out = text_where_the_window_puts_it(lit_inside(x.screenshot(), geometry),
                                                             intro_text_in(geometry), geometry);
                    return bool(laid_out);
                },
                5s);
            EXPECT_TRUE(laid_out);
            x.focus(window);
            x.key("F11");
        }
        x.destroy_window(window);
        EXPECT_EQ(run.wait_for_exit(10s), 0);
    }
}

// Full screen on a 3840 x 2160 monitor the picture is 2880 x 2160 between bars of 480, enlarged
// 9 times across and 10.8 down: while the pyramid turns the frames reach the server often, each
// within the picture, and what the server shows is a recorded frame enlarged sharply, with its
// corners where the picture's are.
TEST(WindowProgram, FullScreenAtFourKSendsOnlyThePictureOftenAndShowsTheFrameEnlarged) {
    testing::XvfbSession x(3840, 2160);
    ASSERT_TRUE(x.running()) << "Xvfb did not start";
    const fs::path folder = scratch("four_k");
    const fs::path out = folder / "out";
    testing::BackgroundProgram run(
        program(folder, "DISPLAY=" + x.display(),
                "--display=window --fullscreen --record='" + out.string() + "'"),
        folder);
    const std::string window = x.find_window("zorblane");
    ASSERT_FALSE(window.empty()) << "no window opened: " << run.err();
    ASSERT_TRUE(eventually([&] { return x.geometry(window).width == 3840; }, 10s));
    const WindowRect picture = picture_rect(3840, 2160);
    ASSERT_EQ(picture.x, 480);
    ASSERT_EQ(picture.width, 2880);
    ASSERT_EQ(picture.height, 2160);
    expect_turning_within_the_picture(x, window, run, picture, 1s, 2000ms);

    bool matched = false;
    IndexedImage newest;
    testing::Screenshot shot;
    for (int tries = 0; tries < 5 && !matched; ++tries) {
        shot = x.screenshot();
        matched = testing::shows_a_recent_frame_sharply(shot, picture.x, 0, out, picture.width,
                                                        picture.height, newest);
    }
    int first_x = 0, first_y = 0;
    if (!matched && newest.width == 320)
        testing::sharp_enlargement_at(shot, picture.x, 0, newest, picture.width, picture.height,
                                      &first_x, &first_y);
    EXPECT_TRUE(matched) << "against the newest recorded frame, the first pixel out of place is at "
                         << first_x << ", " << first_y;
    ASSERT_EQ(shot.width, 3840);
    EXPECT_EQ(testing::lit_pixels_in(shot, 0, 0, 480, 2160) +
                  testing::lit_pixels_in(shot, 3360, 0, 480, 2160),
              0);
    run.type("\x1b");
    EXPECT_EQ(run.wait_for_exit(10s), 0) << run.err();
}

TEST(WindowProgram, SaysOnTheTerminalAndForAMomentInTheTitleWhereCtrlF5SavedTheScreen) {
    testing::XvfbSession x(1024, 768);
    ASSERT_TRUE(x.running()) << "Xvfb did not start";
    const fs::path folder = scratch("screenshot");
    testing::BackgroundProgram run(program(folder, "DISPLAY=" + x.display(), "--display=window"),
                                   folder);
    const std::string window = x.find_window("zorblane");
    ASSERT_FALSE(window.empty()) << "no window opened: " << run.err();
    x.focus(window);
    x.key("ctrl+F5");
    EXPECT_TRUE(eventually(
        [&] { return x.window_name(window).find("saved zorblane-0001.png") != std::string::npos; },
        3s))
        << x.window_name(window);
    EXPECT_TRUE(eventually([&] { return x.window_name(window) == "zorblane"; }, 6s))
        << "the title goes back: " << x.window_name(window);
    x.destroy_window(window);
    ASSERT_EQ(run.wait_for_exit(10s), 0);
    EXPECT_EQ(run.err(), "zorblane: saved the screen as " +
                             (fs::canonical(folder) / "zorblane-0001.png").string() + "\n");
    EXPECT_EQ(read_png(folder / "zorblane-0001.png").width, 720) << "the intro's text screen";
}

TEST(WindowProgram, CarriesTheDemosIconsAtEverySizeForTheWindowManager) {
    testing::XvfbSession x(1024, 768);
    ASSERT_TRUE(x.running()) << "Xvfb did not start";
    const fs::path folder = scratch("icon");
    testing::BackgroundProgram run(program(folder, "DISPLAY=" + x.display(), "--display=window"),
                                   folder);
    const std::string window = x.find_window("zorblane");
    ASSERT_FALSE(window.empty()) << "no window opened: " << run.err();
    // "_NET_WM_ICON(CARDINAL) = width, height, ARGB, ARGB, ..., width, height, ..."
    std::stringstream values(x.property(window, "_NET_WM_ICON", "32c"));
    std::string word;
    std::vector<unsigned long> numbers;
    while (values >> word) {
        if (!word.empty() && std::isdigit(static_cast<unsigned char>(word[0])))
            numbers.push_back(std::stoul(word));
    }
    x.destroy_window(window);
    EXPECT_EQ(run.wait_for_exit(10s), 0);
    std::vector<int> sizes;
    for (std::size_t at = 0; at + 2 <= numbers.size();) {
        const IndexedImage icon = icon_image(static_cast<int>(numbers[at]));
        SCOPED_TRACE("the icon of " + std::to_string(icon.width));
        ASSERT_EQ(numbers[at + 1], static_cast<unsigned long>(icon.height));
        ASSERT_LE(at + 2 + icon.pixels.size(), numbers.size());
        int lit = 0;
        for (std::size_t i = 0; i < icon.pixels.size(); ++i) {
            const Rgb8 colour = icon.palette[icon.pixels[i]];
            const unsigned long argb =
                0xff000000ul | colour.red << 16 | colour.green << 8 | colour.blue;
            ASSERT_EQ(numbers[at + 2 + i], argb)
                << "pixel " << i % icon.width << ", " << i / icon.width;
            if (colour != Rgb8{}) ++lit;
        }
        EXPECT_GT(lit, icon.width * 2) << "the pyramid's lines";
        sizes.push_back(icon.width);
        at += 2 + icon.pixels.size();
    }
    EXPECT_EQ(sizes, (std::vector<int>{16, 24, 32, 48, 64})) << "a panel's sizes, each its own";
}

int yellow_pixels_in(const testing::Screenshot& shot) {
    int yellow = 0;
    for (std::size_t at = 0; at + 2 < shot.rgb.size(); at += 3)
        yellow += shot.rgb[at] > 200 && shot.rgb[at + 1] > 200 && shot.rgb[at + 2] < 100;
    return yellow;
}

// Started from a menu: standard output not a terminal, and standard input a pipe that ends before
// its first byte (dmenu_run's), so the window takes its own keys, and after Escape keeps the
// farewell on show until a key, a click or the window's closing ends it.
TEST(WindowProgram, FromAMenuTakesItsOwnKeysAndKeepsTheFarewellUntilAKeyOrAClick) {
    enum class Ending { key, click, closed };
    for (const Ending ending : {Ending::key, Ending::click, Ending::closed}) {
        SCOPED_TRACE(ending == Ending::key     ? "a key"
                     : ending == Ending::click ? "a click"
                                               : "closed");
        testing::XvfbSession x(1024, 768);
        ASSERT_TRUE(x.running()) << "Xvfb did not start";
        const fs::path folder = scratch("from_a_menu");
        testing::BackgroundProgram run(
            program(folder, "DISPLAY=" + x.display(), "--display=window"), folder);
        run.end_input();
        const std::string window = x.find_window("zorblane");
        ASSERT_FALSE(window.empty()) << "no window opened: " << run.err();
        std::this_thread::sleep_for(500ms);
        ASSERT_TRUE(x.window_exists(window)) << "the empty pipe ended the run";
        x.focus(window);
        x.key("5");
        std::this_thread::sleep_for(300ms);
        x.key("Escape");
        EXPECT_TRUE(eventually([&] { return yellow_pixels_in(x.screenshot()) > 500; }, 5s))
            << "the farewell in its yellow";
        std::this_thread::sleep_for(500ms);
        ASSERT_TRUE(x.window_exists(window)) << "the farewell went with the window";
        if (ending == Ending::key) x.key("space");
        if (ending == Ending::click) x.click(window);
        if (ending == Ending::closed) x.destroy_window(window);
        EXPECT_EQ(run.wait_for_exit(10s), 0);
        EXPECT_EQ(run.out(), "") << "no terminal to show it";
        EXPECT_EQ(run.err(), "");
    }
}

struct MonitorRun {
    double server_frames_per_second = 0;
    std::vector<long> gaps;  // between the frames at the server, in milliseconds
    double demo_frames_per_second = 0;
};

MonitorRun animate_on(const testing::XvfbSession& x) {
    MonitorRun measured;
    const fs::path folder = scratch("monitor");
    testing::BackgroundProgram run(
        program(folder, "DISPLAY=" + x.display(), "--display=window --record=out"), folder);
    const std::string window = x.find_window("zorblane");
    EXPECT_FALSE(window.empty()) << "no window opened: " << run.err();
    testing::DamageCounter counter(x.display(), window);
    EXPECT_TRUE(counter.watching());
    run.type("5");
    const auto started = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(300ms);
    const auto counted = 2000ms;
    const testing::FrameCadence cadence =
        testing::cadence_of(counter.frames_during(counted), counted);
    run.type("\x1b");
    const auto animated = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(run.wait_for_exit(10s), 0) << run.err();
    measured.server_frames_per_second = cadence.frames_per_second;
    measured.gaps = cadence.gaps;
    // The recording holds every frame the demo made, and the intro and the farewell besides.
    measured.demo_frames_per_second =
        (files_in(folder / "out") - 2) / std::chrono::duration<double>(animated).count();
    return measured;
}

// The gaps between frames at the server, each counted in the monitor's refreshes it spans.
struct GapsInRefreshes {
    double outside = 1;  // the share of gaps shorter or longer than the monitor's cadence
    double longest = 0;  // the share of the longest the cadence has, where it has two
};

GapsInRefreshes gaps_in_refreshes(const std::vector<long>& gaps, double hertz, int shortest,
                                  int longest) {
    GapsInRefreshes shares;
    if (gaps.empty()) return shares;
    int outside = 0, at_longest = 0;
    for (const long gap : gaps) {
        // Server times are whole milliseconds.
        const long refreshes = std::lround(static_cast<double>(gap) * hertz / 1000);
        if (refreshes < shortest || refreshes > longest) ++outside;
        if (refreshes == longest && longest > shortest) ++at_longest;
    }
    shares.outside = static_cast<double>(outside) / static_cast<double>(gaps.size());
    shares.longest = static_cast<double>(at_longest) / static_cast<double>(gaps.size());
    return shares;
}

// On Xorg's dummy driver, which has a real refresh rate where Xvfb has none: the frames the
// server receives during the animation, counted by the DAMAGE extension, and the frames the demo
// made in the same run (its recording), which keep the demo's 70 a second whatever the monitor.
// A monitor slower than the demo gets a new frame at every refresh, one refresh apart; a faster
// one every frame once, at whole refreshes: at 75 Hz one or two apart (two for one gap in 14),
// at 144 Hz two or three (three for one in 17.5). 49.93 Hz is a rate SDL rounds to 50, and the
// monitor has modes of 60, 75 and 85 Hz besides its current one. A loaded machine can spoil a
// run's timing, so each monitor gets up to three runs to show it.
TEST(WindowProgram, GivesTheMonitorAFrameForEachRefreshAndKeepsTheDemosClock) {
    if (geteuid() != 0) GTEST_SKIP() << "Xorg runs as root only";
    const struct {
        double hertz;
        double fewest, most;      // frames a second at the server
        int shortest, longest;    // gaps, in refreshes
        double longest_share[2];  // the share of gaps at the longest, from and to
    } cases[] = {
        // One gap in six two refreshes long at 60 Hz, and 60 frames a second at 49.93 Hz, were
        // the faults; before them every second frame, 35 a second, at 60 Hz and at 75.
        {49.93, 48.5, 50.5, 1, 1, {0, 0}},
        {60, 58.5, 60.5, 1, 1, {0, 0}},
        {75, 68, 70.5, 1, 2, {0.03, 0.12}},
        {144, 68, 70.5, 2, 3, {0.02, 0.10}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(::testing::Message() << test.hertz << " Hz");
        testing::XvfbSession x(testing::DummyMonitor{1280, 1024, test.hertz});
        ASSERT_TRUE(x.running()) << "Xorg did not start with the dummy driver";
        MonitorRun measured;
        GapsInRefreshes gaps;
        auto as_it_should = [&] {
            return measured.server_frames_per_second >= test.fewest &&
                   measured.server_frames_per_second <= test.most && gaps.outside <= 0.01 &&
                   gaps.longest >= test.longest_share[0] && gaps.longest <= test.longest_share[1] &&
                   measured.demo_frames_per_second > 63 && measured.demo_frames_per_second < 72;
        };
        for (int attempt = 0; attempt < 3 && !as_it_should(); ++attempt) {
            measured = animate_on(x);
            gaps = gaps_in_refreshes(measured.gaps, test.hertz, test.shortest, test.longest);
        }
        EXPECT_TRUE(as_it_should())
            << measured.server_frames_per_second << " frames a second at the server, "
            << gaps.outside << " of the gaps off the cadence, " << gaps.longest
            << " of them at its longest, the demo at " << measured.demo_frames_per_second
            << " frames a second";
    }
}

struct ModeChangeRun {
    double before = 0, after = 0;  // frames a second at the server
};

// One run whose monitor changes from one mode to another during the animation.
ModeChangeRun change_mode_during(const testing::XvfbSession& x, double from, double to) {
    ModeChangeRun measured;
    EXPECT_TRUE(testing::switch_monitor_mode(x.display(), 1280, from));
    const fs::path folder = scratch("mode");
    testing::BackgroundProgram run(program(folder, "DISPLAY=" + x.display(), "--display=window"),
                                   folder);
    const std::string window = x.find_window("zorblane");
    if (window.empty()) {
        ADD_FAILURE() << "no window opened: " << run.err();
        return measured;
    }
    testing::DamageCounter counter(x.display(), window);
    run.type("5");
    std::this_thread::sleep_for(300ms);
    const auto counted = 1000ms;
    measured.before =
        testing::cadence_of(counter.frames_during(counted), counted).frames_per_second;
    EXPECT_TRUE(testing::switch_monitor_mode(x.display(), 1280, to));
    std::this_thread::sleep_for(200ms);
    measured.after = testing::cadence_of(counter.frames_during(counted), counted).frames_per_second;
    run.type("\x1b");
    EXPECT_EQ(run.wait_for_exit(10s), 0) << run.err();
    return measured;
}

// A desktop's display settings switch the monitor from 49.93 Hz to 75 Hz while the pyramid
// turns: the window follows the server's word at once, from a frame for each refresh to all of
// the demo's 70. A loaded machine can spoil a run's timing, so it gets up to three runs.
TEST(WindowProgram, FollowsTheMonitorIntoAnotherMode) {
    if (geteuid() != 0) GTEST_SKIP() << "Xorg runs as root only";
    testing::XvfbSession x(testing::DummyMonitor{1280, 1024, 49.93});
    ASSERT_TRUE(x.running()) << "Xorg did not start with the dummy driver";
    ModeChangeRun measured;
    auto as_it_should = [&] {
        return measured.before >= 48 && measured.before <= 51 && measured.after >= 67 &&
               measured.after <= 71;
    };
    for (int attempt = 0; attempt < 3 && !as_it_should(); ++attempt)
        measured = change_mode_during(x, 49.93, 75.02);
    EXPECT_TRUE(as_it_should()) << measured.before << " frames a second at the server at 49.93 Hz, "
                                << measured.after << " at 75 Hz";
}

enum class Hiding { minimized, unmapped, covered, other_workspace };

struct HiddenRun {
    int images_while_hidden = -1;       // sent to the server, shown or not
    std::size_t frames_when_shown = 0;  // drawn in the second after the window was shown again
    double demo_frames_per_second = 0;
};

// One run whose window is hidden for a second and a half, then shown again.
HiddenRun hide_and_show(const testing::XvfbSession& x, Hiding hiding) {
    HiddenRun measured;
    const fs::path folder = scratch("hidden");
    testing::BackgroundProgram run(
        program(folder, "DISPLAY=" + x.display(), "--display=window --record=out"), folder);
    const std::string window = x.find_window("zorblane");
    if (window.empty()) {
        ADD_FAILURE() << "no window opened: " << run.err();
        return measured;
    }
    run.type("5");
    const auto started = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(300ms);
    std::unique_ptr<testing::BackgroundProgram> cover;
    if (hiding == Hiding::minimized) x.minimize(window);
    if (hiding == Hiding::unmapped) x.unmap(window);
    if (hiding == Hiding::other_workspace) x.move_to_workspace(window, 2);
    if (hiding == Hiding::covered) {
        cover = std::make_unique<testing::BackgroundProgram>(
            "DISPLAY=" + x.display() + " exec xterm -geometry 200x80+0+0", folder);
        if (x.find_window("xterm").empty()) {
            ADD_FAILURE() << "no xterm to cover the window";
            return measured;
        }
    }
    // A frame already on its way when the window went is not counted.
    std::this_thread::sleep_for(200ms);
    {
        testing::ImageRequestCounter images(x.display(), window);
        if (!images.watching()) {
            ADD_FAILURE() << "the X server records no requests";
            return measured;
        }
        measured.images_while_hidden = images.images_during(1300ms);
    }
    testing::DamageCounter counter(x.display(), window);
    if (hiding == Hiding::covered) {
        cover.reset();
    } else if (hiding == Hiding::other_workspace) {
        x.move_to_workspace(window, 1);
    } else {
        x.map(window);
    }
    const auto counted = 1000ms;
    measured.frames_when_shown = counter.frames_during(counted).size();
    run.type("\x1b");
    const auto animated = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(run.wait_for_exit(10s), 0) << run.err();
    measured.demo_frames_per_second =
        (files_in(folder / "out") - 2) / std::chrono::duration<double>(animated).count();
    return measured;
}

enum class Unseen { told, untold };

// Where nobody can see the window, and the server says so, it sends the server no image (what that
// saves is measured in scripts/bench): minimized, unmapped, under another window
// (VisibilityNotify), or on another of i3's workspaces, which unmaps the window's frame and leaves
// the window itself mapped but unviewable. Under a compositing manager a covered window is never
// told it is: it goes on drawing. The demo goes on at 70 frames a second all the same, as its
// recording shows, and the window draws again as soon as it can be seen. A loaded machine can spoil
// a run's timing, so each way of hiding gets up to three runs to show it.
TEST(WindowProgram, KeepsTheDemosClockWhileHiddenAndDrawsAgainWhenShown) {
    const struct {
        const char* name;
        Hiding hiding;
        testing::WindowManager manager;
        Unseen unseen;
    } cases[] = {
        {"minimized", Hiding::minimized, testing::WindowManager::openbox, Unseen::told},
        {"unmapped", Hiding::unmapped, testing::WindowManager::none, Unseen::told},
        {"covered", Hiding::covered, testing::WindowManager::none, Unseen::told},
        {"on another workspace of i3", Hiding::other_workspace, testing::WindowManager::i3,
         Unseen::told},
        {"covered under a compositing manager", Hiding::covered, testing::WindowManager::xcompmgr,
         Unseen::untold},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        testing::XvfbSession x(1024, 768, test.manager);
        ASSERT_TRUE(x.running()) << "Xvfb or its window manager did not start";
        // 70 a second; the bound leaves room for a busy machine.
        HiddenRun measured;
        auto drawn_as_it_should = [&] {
            return test.unseen == Unseen::told ? measured.images_while_hidden == 0
                                               : measured.images_while_hidden > 30;
        };
        auto as_it_should = [&] {
            return drawn_as_it_should() && measured.frames_when_shown > 30 &&
                   measured.demo_frames_per_second > 50;
        };
        const bool failed_before = HasFailure();  // a run gone wrong is not tried again
        for (int attempt = 0; attempt < 3 && !as_it_should() && HasFailure() == failed_before;
             ++attempt)
            measured = hide_and_show(x, test.hiding);
        EXPECT_TRUE(drawn_as_it_should())
            << measured.images_while_hidden << " images sent while nobody could see them";
        EXPECT_GT(measured.frames_when_shown, 30u)
            << "frames drawn in the second after it was shown again";
        EXPECT_GT(measured.demo_frames_per_second, 50) << "the demo's own frames, recorded";
    }
}

// The first window fits the work area a panel leaves (_NET_WORKAREA, set here as a panel sets
// it) at the largest whole-number scale, centred; a second one opens beside it, not over it.
TEST(WindowProgram, OpensInTheWorkAreaAndASecondWindowNotOverTheFirst) {
    const struct {
        int screen_width, screen_height;
        const char* work_area;  // "" for none
        WindowRect first, second;
    } cases[] = {
        {1366, 768, "0, 0, 1366, 740", {355, 106, 640, 480}, {387, 138, 640, 480}},
        {1280, 1024, "", {152, 128, 960, 720}, {184, 160, 960, 720}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(std::to_string(test.screen_width) + " x " +
                     std::to_string(test.screen_height));
        testing::XvfbSession x(test.screen_width, test.screen_height);
        ASSERT_TRUE(x.running()) << "Xvfb did not start";
        if (*test.work_area) {
            testing::output_of("DISPLAY=" + x.display() +
                               " xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA '" +
                               test.work_area + "'");
        }
        const fs::path folder = scratch("placed");
        testing::BackgroundProgram first(
            program(folder, "DISPLAY=" + x.display(), "--display=window"), folder);
        const std::string first_window = x.find_window("zorblane");
        ASSERT_FALSE(first_window.empty()) << "no window opened: " << first.err();
        const testing::WindowGeometry one = x.geometry(first_window);
        EXPECT_EQ((WindowRect{one.x, one.y, one.width, one.height}), test.first);
        const fs::path other = scratch("placed_second");
        testing::BackgroundProgram second(
            program(other, "DISPLAY=" + x.display(), "--display=window"), other);
        std::string second_window;
        ASSERT_TRUE(eventually(
            [&] {
                for (const std::string& window : x.windows_titled("zorblane"))
                    if (window != first_window) second_window = window;
                return !second_window.empty();
            },
            10s))
            << "no second window: " << second.err();
        const testing::WindowGeometry two = x.geometry(second_window);
        EXPECT_EQ((WindowRect{two.x, two.y, two.width, two.height}), test.second);
        x.destroy_window(second_window);
        x.destroy_window(first_window);
        EXPECT_EQ(second.wait_for_exit(10s), 0);
        EXPECT_EQ(first.wait_for_exit(10s), 0);
    }
}

// Xorg's dummy driver offers DRI2 as a desktop without a GPU driver does, where SDL would draw
// through Mesa's OpenGL on the processor at ten times the cost. The window asks OpenGL what it is
// and takes SDL's software renderer instead; SDL_RENDER_DRIVER, the user's own choice, still wins.
TEST(WindowProgram, DrawsWithoutEmulatedOpenGlUnlessTheUserAsksForIt) {
    if (geteuid() != 0) GTEST_SKIP() << "Xorg runs as root only";
    testing::XvfbSession x(testing::DummyMonitor{1024, 768, 60});
    ASSERT_TRUE(x.running()) << "Xorg did not start with the dummy driver";
    for (const bool asked : {false, true}) {
        SCOPED_TRACE(asked ? "SDL_RENDER_DRIVER=opengl" : "left to the program");
        const fs::path folder = scratch("renderer");
        testing::BackgroundProgram run(
            // Mesa's driver, unloaded when the program ends, leaves what it allocated where
            // LeakSanitizer cannot name it: a sanitizer build looks for no leaks with it.
            program(folder,
                    "DISPLAY=" + x.display() +
                        (asked ? " SDL_RENDER_DRIVER=opengl ASAN_OPTIONS=detect_leaks=0" : ""),
                    "--display=window"),
            folder);
        const std::string window = x.find_window("zorblane");
        ASSERT_FALSE(window.empty()) << "no window opened: " << run.err();
        run.type("5");
        std::this_thread::sleep_for(500ms);
        const pid_t pid = x.window_pid(window);
        ASSERT_GT(pid, 0);
        std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
        const std::string mapped((std::istreambuf_iterator<char>(maps)),
                                 std::istreambuf_iterator<char>());
        // Mesa's drivers: swrast_dri.so here, or the gallium library of newer Mesa.
        const bool mesa = mapped.find("_dri.so") != std::string::npos ||
                          mapped.find("libgallium") != std::string::npos;
        EXPECT_EQ(mesa, asked);
        run.type("\x1b");
        ASSERT_EQ(run.wait_for_exit(10s), 0) << run.err();
        EXPECT_EQ(run.err(), "");
    }
}

// Where an X server answers as well (sway's XWayland, DISPLAY set beside WAYLAND_DISPLAY), the
// window opens on X11, and there too without OpenGL on the processor.
TEST(WindowProgram, UnderSwayWithXwaylandOpensOnX11WithoutOpenGl) {
    const testing::SharedFolder shared("sway_xwayland");  // nobody runs sway and the program
    const fs::path& folder = shared.path();
    fs::copy_file(ZORBLANE_BINARY, folder / "zorblane");
    Sway sway(folder, "xwayland force\noutput HEADLESS-1 resolution 1280x1024\n");
    ASSERT_TRUE(sway.running()) << "sway did not start";
    const std::string display = sway.x_display();
    ASSERT_FALSE(display.empty()) << "XWayland did not start (Debian package xwayland)";
    testing::BackgroundProgram run("echo $$ >'" + (folder / "pid").string() + "'; exec " +
                                       sway.as_client + "DISPLAY=" + display +
                                       " SDL_AUDIODRIVER=dummy '" + (folder / "zorblane").string() +
                                       "' --display=window",
                                   folder);
    ASSERT_TRUE(sway.window_open()) << "no window opened: " << run.err();
    run.type("5");
    std::this_thread::sleep_for(1s);
    EXPECT_NE(testing::output_of(sway.as_client + "swaymsg -t get_tree").find("\"xwayland\""),
              std::string::npos)
        << "the window is an X11 one";
    EXPECT_EQ(llvmpipe_threads(folder / "pid"), 0);
    run.type("\x1b");
    ASSERT_EQ(run.wait_for_exit(10s), 0) << run.err();
    EXPECT_EQ(run.err(), "");
}

// On sway, drawing into its own buffers, the window still does what it does on X11: Shift+F12
// saves the screen, and started from a menu (no terminal on standard output, no keys piped in) it
// keeps the farewell on show after Escape until a key. sway's virtual keyboard (wtype) counts as
// a keyboard only once SDL has seen it, so each typing starts with a lone Control.
TEST(WindowProgram, OnSwaySavesTheScreenAndKeepsTheFarewellUntilAKey) {
    const testing::SharedFolder shared("sway_farewell");  // nobody runs sway and the program
    const fs::path& folder = shared.path();
    fs::copy_file(ZORBLANE_BINARY, folder / "zorblane");
    fs::create_directories(folder / "screens");
    Sway sway(folder,
              "output HEADLESS-1 resolution 1280x1024\n"
              "for_window [title=\"zorblane\"] floating enable, resize set 960 720\n");
    ASSERT_TRUE(sway.running()) << "sway did not start";
    testing::BackgroundProgram run("cd '" + (folder / "screens").string() + "' && exec " +
                                       sway.as_client + without_leak_check +
                                       "SDL_AUDIODRIVER=dummy '" + (folder / "zorblane").string() +
                                       "' --display=window </dev/null",
                                   folder);
    ASSERT_TRUE(sway.window_open()) << "no window opened: " << run.err();
    const auto type = [&](const std::string& keys) {
        testing::output_of(sway.as_client + "wtype -s 700 -k Control_L " + keys);
    };
    type("5");
    std::this_thread::sleep_for(500ms);
    type("-M shift -k F12 -m shift");
    EXPECT_TRUE(eventually([&] { return files_in(folder / "screens") == 1; }, 5s))
        << "Shift+F12 saved the screen: " << run.err();
    type("-k Escape");
    const fs::path shot_file = folder / "runtime" / "farewell.ppm";
    EXPECT_TRUE(eventually(
        [&] {
            testing::output_of(sway.as_client + "grim -t ppm '" + shot_file.string() + "'");
            return yellow_pixels_in(
                       testing::screenshot_from_ppm(testing::file_contents(shot_file))) > 500;
        },
        5s))
        << "the farewell in its yellow";
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(sway.window_open()) << "the farewell stays until a key";
    type("x");
    ASSERT_EQ(run.wait_for_exit(10s), 0) << run.err();
}

}  // namespace
}  // namespace zorblane
