// SPDX-License-Identifier: GPL-2.0-or-later
// The terminal emulator driver. The emulator runs a small shell script that records the
// terminal's settings, marks the first and the last cell in magenta so the driver can find the
// text cells in a screenshot, waits for the driver's go, runs the program, then records its exit
// status and the settings again and keeps the terminal open for the last screenshots.
#include "support/emulator_session.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "support/command_output.h"

// Runs the program under test in a real terminal emulator on a display of its own, and lets a test
// look at it, press keys and learn its exit status. start() builds the emulator's command line
// around run_script and spawns it under Xvfb, or under sway for foot. calibrate() then finds the
// script's two magenta marks in screenshots and derives the cell grid; after that the constructor
// writes the file that lets the program run. Script and driver talk through files in the session's
// temporary folder. The grid must be known before cell_rect() and key() mean anything.
extern char** environ;

namespace zorblane::testing {
namespace {

using namespace std::chrono_literals;

// Nobody's ids: sway will not run as root, so under root the Wayland side runs as nobody.
constexpr int nobody = 65534;

// Called with the session's folder first and then the program with its arguments, which "$@" runs
// unchanged. The files it waits for or writes are the protocol with the driver: go,
// settings-before, status and settings-after. The status is written under another name and then
// renamed, so a reader finds either no status or a whole one. The final sleep keeps the terminal
// from closing when the program is done; ending the process group ends it.
const char* const run_script = R"(#!/bin/sh
folder=$1
shift
# The cursor is left on a blank cell of row 3, away from the marks and the cell whose colours
# are taken for the terminal's own, where it is shown all the same (Emacs's term ignores ?25l).
marks() {
    printf '\033[?25l\033[0m\033[2J\033[1;1H\033[45m \033[0m\033[%s;%sH\033[45m \033[0m\033[3;5H' \
        "${1% *}" "${1#* }"
}
# Drawn again whenever the size changes: Konsole opens at its default size and takes the asked
# columns and rows a moment later.
size=$(stty size)
marks "$size"
until [ -e "$folder/go" ]; do
    sleep 0.05
    now=$(stty size)
    if [ "$now" != "$size" ]; then size=$now; marks "$size"; fi
done
# Only now: VTE sets IUTF8 on its terminal a moment after the shell starts.
stty -g > "$folder/settings-before"
printf '\033[0m\033[2J\033[H\033[?25h'
"$@"
echo $? > "$folder/status.part" && mv "$folder/status.part" "$folder/status"
stty -g > "$folder/settings-after"
exec sleep 3600
)";

// Starts a program found on the PATH in the background and returns its pid, or -1 when it could
// not be started. The caller owns the process and has to hand the pid to end_process_group(),
// which also reaps it.
pid_t spawn(const std::vector<std::string>& arguments, const std::filesystem::path& log) {
    std::vector<std::string> copies = arguments;
    std::vector<char*> argv;
    // The pointers lead into copies, which must stay unchanged until posix_spawnp() has returned.
    for (std::string& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the session's folder, beside the log: the tests' own folder may sit below one only its
    // owner enters, where a terminal run as nobody would not start.
    const std::string folder = log.parent_path().string();
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The actions run in the order they were added: the log is opened as descriptor 1 before
    // descriptor 2 is made a duplicate of it, so both streams end up in the log.
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Its own process group, so that ending it ends what it started too.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 means a new group numbered like the child's own pid, which is why
    // end_process_group() can signal the negated pid.
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t child = -1;
    if (posix_spawnp(&child, argv[0], &actions, &attributes, argv.data(), environ) != 0) child = -1;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return child;
}

// Asks the group to end with SIGTERM, waits up to 100 times 20 ms, about two seconds, for the
// leader, then kills the group. The leader is reaped either way and the caller's variable set to
// -1, so a second call does nothing.
void end_process_group(pid_t& leader) {
    // A pid of 0 must not get through: kill() would take it for the caller's own group and end the
    // tests themselves.
    if (leader <= 0) return;
    kill(-leader, SIGTERM);
    for (int tries = 0; tries < 100; ++tries) {
        if (waitpid(leader, nullptr, WNOHANG) == leader) {
            leader = -1;
            return;
        }
        std::this_thread::sleep_for(20ms);
    }
    kill(-leader, SIGKILL);
    waitpid(leader, nullptr, 0);
    leader = -1;
}

// "command -v" prints something just when the shell can find the program. The name goes into the
// shell line unquoted, so it has to be a plain word.
bool on_path(const std::string& program) {
    return !output_of("command -v " + program + " 2>/dev/null").empty();
}

// The marks are ANSI magenta, which every emulator's palette draws as a clear magenta or pink
// (foot's is #DC8CC3, alacritty's #B294BB), and which tmux's status line is not.
bool marked(Rgb colour) {
    // Green must lie more than 25 below both others, which greys and whites fail. The margin is
    // tight for the palest mark: #B294BB is 178, 148, 187, and 148 + 25 = 173 is just below 178. A
    // larger margin would lose it.
    return colour.red > 100 && colour.blue > 100 &&
           colour.green + 25 < std::min(colour.red, colour.blue);
}

// The bounds of a set of pixels, both ends included, so a width is right - left + 1. The starting
// values are inside out, so the first pixel added sets all four sides.
struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    void add(int x, int y) {
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x);
        bottom = std::max(bottom, y);
    }
    bool empty() const { return right < 0; }
};

// Undoes the sRGB encoding of a channel from 0 to 255, giving light intensity from 0 to 1.
// Luminances have to be summed from these values, not from the encoded ones.
double linear(int channel) {
    const double value = channel / 255.0;
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

// The weights add up to 1, so black gives 0 and white gives 1.
double luminance(Rgb colour) {
    return 0.2126 * linear(colour.red) + 0.7152 * linear(colour.green) +
           0.0722 * linear(colour.blue);
}

// The program a terminal inside a program needs besides xterm, or a terminal besides what starts
// it; or "".
std::string host_of(Emulator emulator) {
    // start() checks the name returned here as well as the first word of the command, and skips an
    // empty one. tilix needs it because its command begins with env.
    switch (emulator) {
        case Emulator::tilix:
            return "tilix";
        case Emulator::dvtm_in_xterm:
            return "dvtm";
        case Emulator::emacs_term_in_xterm:
            return "emacs";
        case Emulator::vim_in_xterm:
            return "vim";
        case Emulator::neovim_in_xterm:
            return "nvim";
        default:
            return "";
    }
}

}  // namespace

// sway's headless back-end with foot in it, both run as nobody under root.
class WaylandSession {
  public:
    // Starts the compositor and waits up to 15 seconds for its socket to appear in the runtime
    // folder. Nothing is thrown when it does not: display_ stays empty and running() tells.
    WaylandSession(const std::filesystem::path& folder, int width, int height)
        : runtime_(folder / "runtime") {
        std::filesystem::create_directories(runtime_);
        std::ofstream(folder / "sway.conf")
            << "output HEADLESS-1 resolution " << width << "x" << height << "\n"
            << "default_border none\n"
            // Floating, so that the terminal keeps the size it asks for.
            << "for_window [app_id=\"foot\"] floating enable\n";
        // Handed over before the compositor starts, because it creates its sockets in there as the
        // user that prefix() switches to.
        permissions(runtime_, 0700);
        // display_ and ipc_ are still empty here, so prefix() leaves out the variables that name a
        // running compositor.
        compositor_ =
            spawn(prefix({"sway", "-c", (folder / "sway.conf").string()}), folder / "sway.log");
        const auto deadline = std::chrono::steady_clock::now() + 15s;
        while (std::chrono::steady_clock::now() < deadline && display_.empty()) {
            for (const auto& entry : std::filesystem::directory_iterator(runtime_)) {
                const std::string name = entry.path().filename().string();
                // The lock file beside the socket has the same beginning and must not be taken for
                // the display's name.
                if (name.rfind("wayland-", 0) == 0 && name.find(".lock") == std::string::npos)
                    display_ = name;
                // ipc_ stays empty if this socket is not there by the pass that finds the display;
                // prefix() then omits it.
                if (name.rfind("sway-ipc", 0) == 0) ipc_ = entry.path().string();
            }
            std::this_thread::sleep_for(50ms);
        }
    }
    ~WaylandSession() { end_process_group(compositor_); }

    // Judged from what the constructor found; the process itself is not asked again.
    bool running() const { return !display_.empty() && compositor_ > 0; }

    // What a command needs to run as a client of this compositor.
    std::vector<std::string> prefix(std::vector<std::string> command) const {
        // Builds the words in the order they take effect: setpriv drops root, env -i empties the
        // environment, the assignments fill it, and the command comes last. env takes further
        // NAME=value words until the first one that is none, so a caller may put more variables in
        // front of its command, as start() does.
        std::vector<std::string> arguments;
        if (geteuid() == 0) {
            arguments = {"setpriv", "--reuid=" + std::to_string(nobody),
                         "--regid=" + std::to_string(nobody), "--clear-groups"};
        }
        for (const char* part :
             {"env", "-i", "PATH=/usr/bin:/bin", "LANG=C.UTF-8", "WLR_BACKENDS=headless",
              "WLR_LIBINPUT_NO_DEVICES=1", "WLR_RENDERER=pixman"})
            arguments.push_back(part);
        arguments.push_back("HOME=" + runtime_.string());
        arguments.push_back("XDG_RUNTIME_DIR=" + runtime_.string());
        if (!display_.empty()) arguments.push_back("WAYLAND_DISPLAY=" + display_);
        if (!ipc_.empty()) arguments.push_back("SWAYSOCK=" + ipc_);
        arguments.insert(arguments.end(), command.begin(), command.end());
        return arguments;
    }

    std::string command(const std::string& line) const {
        // The line is meant for the inner sh; each word is quoted once more because output_of()
        // passes the text through a shell of its own. Standard error is dropped, so that messages
        // cannot mix with output such as the image grim writes.
        std::string text;
        for (const std::string& argument : prefix({"sh", "-c", line}))
            text += shell_quoted(argument) + " ";
        return output_of(text + "2>/dev/null", short_command_limit);
    }

    // Under root, the folders nobody must write into are handed over.
    static void permissions(const std::filesystem::path& path, mode_t mode) {
        // When the owner cannot be changed, the mode is left alone too. Without root the folder
        // already belongs to the user who runs the terminal, and the mode is all there is to set.
        if (geteuid() == 0 && chown(path.c_str(), nobody, nobody) != 0) return;
        chmod(path.c_str(), mode);
    }

  private:
    std::filesystem::path runtime_;
    pid_t compositor_ = -1;
    std::string display_, ipc_;
};

// Serves as part of the file name of a calibration screenshot, so the names hold no spaces or
// slashes. A new emulator needs a case here and in start(), and in host_of() if it depends on a
// second program.
std::string name_of(Emulator emulator) {
    switch (emulator) {
        case Emulator::xterm:
            return "xterm";
        case Emulator::xterm_vt340:
            return "xterm_vt340";
        case Emulator::mlterm:
            return "mlterm";
        case Emulator::kitty:
            return "kitty";
        case Emulator::screen_in_xterm:
            return "screen_in_xterm";
        case Emulator::tmux_in_xterm:
            return "tmux_in_xterm";
        case Emulator::tmux_passthrough_in_xterm_vt340:
            return "tmux_passthrough_in_xterm_vt340";
        case Emulator::tmux_passthrough_in_kitty:
            return "tmux_passthrough_in_kitty";
        case Emulator::foot:
            return "foot";
        case Emulator::konsole:
            return "konsole";
        case Emulator::urxvt:
            return "urxvt";
        case Emulator::st:
            return "st";
        case Emulator::xfce4_terminal:
            return "xfce4_terminal";
        case Emulator::tilix:
            return "tilix";
        case Emulator::qterminal:
            return "qterminal";
        case Emulator::alacritty:
            return "alacritty";
        case Emulator::zutty:
            return "zutty";
        case Emulator::dvtm_in_xterm:
            return "dvtm_in_xterm";
        case Emulator::emacs_term_in_xterm:
            return "emacs_term_in_xterm";
        case Emulator::vim_in_xterm:
            return "vim_in_xterm";
        case Emulator::neovim_in_xterm:
            return "neovim_in_xterm";
    }
    return "unknown";
}

// The bytes are in the order red, green, blue. The coordinates are not checked here and have to
// lie within the screenshot.
Rgb pixel(const Screenshot& shot, int x, int y) {
    const unsigned char* at = shot.at(x, y);
    return {at[0], at[1], at[2]};
}

// The same whichever colour comes first, from 1 for equal luminance to 21 for black on white: (1 +
// 0.05) / (0 + 0.05). The added 0.05 also keeps the divisor above zero.
double contrast(Rgb first, Rgb second) {
    const double a = luminance(first), b = luminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// Each step needs the one before: the folder, the running terminal, the cell grid, the go. A step
// that fails leaves its reason in failure_ and ends the constructor without throwing, so the
// destructor still runs and clears up whatever was started.
EmulatorSession::EmulatorSession(const EmulatorOptions& options) : emulator_(options.emulator) {
    // A short path: unix socket paths (tmux, screen, Wayland) have 108 bytes.
    char folder[] = "/tmp/zorblane-emulator-XXXXXX";
    // mkdtemp() writes the chosen name into the array, which therefore cannot be a constant
    // string. The folder is made for its owner alone.
    if (!mkdtemp(folder)) {
        failure_ = "no temporary folder";
        return;
    }
    folder_ = folder;
    if (!start(options)) return;
    if (!calibrate(options.columns, options.rows, 30s)) {
        if (failure_.empty()) failure_ = "the marked cells never appeared";
        // The picture of what the terminal did show is kept outside the session's folder, which
        // the destructor removes.
        failure_ += " (" + keep(screenshot(), name_of(emulator_) + ".calibration") + ")";
        return;
    }
    // The script has drawn the marks, so it is waiting for the go.
    if (!std::ofstream(folder_ / "go")) failure_ = "could not write the go";
}

EmulatorSession::~EmulatorSession() {
    // The order matters. The tmux and screen servers detach from the terminal's process group, so
    // they are told to quit by name while their sockets in the folder still exist. The terminal
    // goes next, then the display it draws on, and the folder last, when nothing is left that uses
    // it.
    if (in_tmux() && !folder_.empty()) tmux("kill-server");
    if (emulator_ == Emulator::screen_in_xterm && !multiplexer_name_.empty())
        output_of("SCREENDIR=" + shell_quoted((folder_ / "screen").string()) + " screen -S " +
                      multiplexer_name_ + " -X quit 2>&1",
                  short_command_limit);
    end_process_group(terminal_);
    wayland_.reset();
    x_.reset();
    if (!folder_.empty()) {
        // With an error code, remove_all() reports a file it cannot remove there instead of
        // throwing out of a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
}

// Puts the command together from two parts: command, the emulator with its options, and program,
// what is to run inside. They are joined after the switch. An emulator or host that wants the
// program as a single word takes it into its command and empties program. True means that the
// process was started; whether it draws anything is for calibrate() to find out.
bool EmulatorSession::start(const EmulatorOptions& options) {
    std::ofstream(folder_ / "run.sh") << run_script;
    // The program is copied in, where nobody can run it too.
    std::filesystem::copy_file(ZORBLANE_BINARY, folder_ / "zorblane");
    // run.sh is given to /bin/sh by name and so needs no execute permission. The folder comes
    // first, as the script shifts it away before running the rest.
    std::vector<std::string> program = {"/bin/sh", (folder_ / "run.sh").string(), folder_.string(),
                                        (folder_ / "zorblane").string()};
    program.insert(program.end(), options.program_arguments.begin(),
                   options.program_arguments.end());

    const bool light = options.theme == Theme::light, dark = options.theme == Theme::dark;
    const std::string geometry =
        std::to_string(options.columns) + "x" + std::to_string(options.rows) + "+0+0";
    std::vector<std::string> command;
    // The program through a script of one line: xfce4-terminal takes the program's
    // --display=... for its own wherever it stands.
    auto through_script = [&] {
        // Returns the path of a script that runs the whole program, and empties program so that
        // the join after the switch adds nothing. exec replaces the shell, so no extra process
        // stands between terminal and program. It must be called once at most for a command: a
        // second call would write an empty line.
        std::string line;
        for (const std::string& part : program) line += shell_quoted(part) + " ";
        std::ofstream(folder_ / "program.sh") << "#!/bin/sh\nexec " << line << "\n";
        // Executable for everybody, because some hosts start the path directly, and under root
        // other users must be able to run it.
        chmod((folder_ / "program.sh").c_str(), 0755);
        program.clear();
        return (folder_ / "program.sh").string();
    };
    // The extra rows are for a host that keeps some for itself, such as tmux with its status line.
    auto xterm = [&](int extra_rows) {
        command = {"xterm", "-geometry",
                   std::to_string(options.columns) + "x" +
                       std::to_string(options.rows + extra_rows) + "+0+0"};
        if (options.emulator == Emulator::xterm_vt340 ||
            options.emulator == Emulator::tmux_passthrough_in_xterm_vt340)
            command.insert(command.end(), {"-ti", "vt340"});
        if (light) command.insert(command.end(), {"-fg", "black", "-bg", "white"});
        if (dark) command.insert(command.end(), {"-fg", "grey90", "-bg", "black"});
        if (options.theme == Theme::solarized_light) {
            command.insert(command.end(),
                           {"-fg", "#657b83", "-bg", "#fdf6e3", "-tn", "xterm-256color"});
            constexpr const char* palette[16] = {"#073642", "#dc322f", "#859900", "#b58900",
                                                 "#268bd2", "#d33682", "#2aa198", "#eee8d5",
                                                 "#002b36", "#cb4b16", "#586e75", "#657b83",
                                                 "#839496", "#6c71c4", "#93a1a1", "#fdf6e3"};
            // One resource for each palette entry, for example "XTerm*color1: #dc322f".
            for (int index = 0; index < 16; ++index)
                command.insert(command.end(), {"-xrm", "XTerm*color" + std::to_string(index) +
                                                           ": " + palette[index]});
        }
        // xterm takes all that follows -e as the command to run, so its own options have to be
        // added before this.
        command.push_back("-e");
    };
    // The user's configuration is left out, and the remembered size is turned off because it would
    // win over the initial one. The suffix c makes the sizes count cells instead of pixels. There
    // is no -e: the program simply follows the options.
    auto kitty = [&](int extra_rows) {
        command = {"kitty",
                   "--config",
                   "NONE",
                   "-o",
                   "initial_window_width=" + std::to_string(options.columns) + "c",
                   "-o",
                   "initial_window_height=" + std::to_string(options.rows + extra_rows) + "c",
                   "-o",
                   "remember_window_size=no",
                   "-o",
                   "cursor_blink_interval=0"};
        if (light)
            command.insert(command.end(), {"-o", "foreground=#000000", "-o", "background=#ffffff"});
        if (dark)
            command.insert(command.end(), {"-o", "foreground=#e5e5e5", "-o", "background=#000000"});
    };
    switch (options.emulator) {
        case Emulator::xterm:
        case Emulator::xterm_vt340:
            xterm(0);
            break;
        case Emulator::mlterm:
            command = {"mlterm", "-g", geometry};
            if (light) command.insert(command.end(), {"-f", "black", "-b", "white"});
            if (dark) command.insert(command.end(), {"-f", "grey90", "-b", "black"});
            command.push_back("-e");
            break;
        case Emulator::kitty:
            kitty(0);
            break;
        case Emulator::screen_in_xterm:
            xterm(0);
            // Named after this process, so that the destructor's quit reaches this session and not
            // another one.
            multiplexer_name_ = "zorblane-" + std::to_string(getpid());
            std::filesystem::create_directories(folder_ / "screen");
            // screen insists on a socket folder that is private to its user. The same folder is in
            // SCREENDIR for the terminal and for the destructor's command.
            chmod((folder_ / "screen").c_str(), 0700);
            command.insert(command.end(), {"screen", "-c", "/dev/null", "-S", multiplexer_name_});
            break;
        case Emulator::tmux_in_xterm:
        case Emulator::tmux_passthrough_in_xterm_vt340:
        case Emulator::tmux_passthrough_in_kitty: {
            // One more row for the status line, so the pane has the size asked for.
            if (options.emulator == Emulator::tmux_passthrough_in_kitty) {
                kitty(1);
            } else {
                xterm(1);
            }
            // tmux hands its command to a shell as one line, so each word is quoted to come
            // through whole.
            std::string line;
            for (const std::string& part : program) line += shell_quoted(part) + " ";
            std::string configuration = "/dev/null";
            // Passthrough is switched on for the two kinds named after it; the plain one runs with
            // an empty configuration.
            if (options.emulator != Emulator::tmux_in_xterm) {
                configuration = (folder_ / "tmux.conf").string();
                std::ofstream(configuration) << "set -g allow-passthrough on\n";
            }
            // A socket in the session's folder gives a server of its own, apart from any the user
            // runs, and is the one that tmux() talks to.
            command.insert(command.end(), {"tmux", "-S", (folder_ / "tmux").string(), "-f",
                                           configuration, "new-session", line});
            program.clear();
            break;
        }
        case Emulator::foot:
            command = {"foot", "-o", "cursor.blink=no"};
            if (light)
                command.insert(command.end(), {"-o", "colors.foreground=000000", "-o",
                                               "colors.background=ffffff"});
            if (dark)
                command.insert(command.end(), {"-o", "colors.foreground=e5e5e5", "-o",
                                               "colors.background=000000"});
            command.insert(command.end(), {"-W", std::to_string(options.columns) + "x" +
                                                     std::to_string(options.rows)});
            break;
        case Emulator::konsole:
            // --nofork keeps the terminal in the spawned process, so terminal_ stays the pid to
            // end. The profile properties ask for the size that konsole takes on only after it has
            // opened.
            command = {"konsole",
                       "--nofork",
                       "--hide-menubar",
                       "--hide-tabbar",
                       "-p",
                       "TerminalColumns=" + std::to_string(options.columns),
                       "-p",
                       "TerminalRows=" + std::to_string(options.rows),
                       "-p",
                       "ScrollBarPosition=2"};  // hidden
            command.push_back("-e");
            break;
        case Emulator::urxvt:
            command = {"urxvt", "-geometry", geometry, "+sb"};
            if (light) command.insert(command.end(), {"-fg", "black", "-bg", "white"});
            if (dark) command.insert(command.end(), {"-fg", "grey90", "-bg", "black"});
            command.push_back("-e");
            break;
        case Emulator::st:
            command = {"stterm", "-g", geometry, "-e"};
            break;
        case Emulator::xfce4_terminal:
            // --disable-server makes it open its window in this process instead of asking one that
            // already runs.
            command = {
                "xfce4-terminal", "--disable-server", "--geometry=" + geometry, "--hide-menubar",
                "--hide-toolbar", "--hide-scrollbar", "--hide-borders",         "-x",
                "/bin/sh",        through_script()};
            break;
        case Emulator::tilix:
            // Its own session bus, which it needs; no accessibility bus nor GVfs daemons, which
            // would outlive it.
            command = {"env",
                       "NO_AT_BRIDGE=1",
                       "GIO_USE_VFS=local",
                       "dbus-run-session",
                       "--",
                       "tilix",
                       "--geometry=" + geometry,
                       "-e",
                       "/bin/sh " + shell_quoted(through_script())};
            break;
        case Emulator::qterminal: {
            // No options for the window's size, nor its menu, tabs and scroll bar: its settings
            // file, the window in whole cells of its default font (10 x 21) and 3 pixels of
            // frame around them (a size it takes only where it would keep it on exit).
            std::filesystem::create_directories(folder_ / ".config" / "qterminal.org");
            // For 80 columns and 24 rows the size comes to 80 * 10 + 6 = 806 by 24 * 21 + 6 = 510
            // pixels. Another default font would change the cell and with it the number of cells
            // that fit.
            std::ofstream(folder_ / ".config" / "qterminal.org" / "qterminal.ini")
                << "[General]\nHideTabBarWithOneTab=true\nMenuVisible=false\n"
                   "ScrollbarPosition=0\nSaveSizeOnExit=true\nSavePosOnExit=false\n"
                   "AskOnExit=false\n"
                << (light ? "colorScheme=BlackOnWhite\n" : "") << "[MainWindow]\nsize=@Size("
                << options.columns * 10 + 6 << " " << options.rows * 21 + 6 << ")\n";
            command = {"qterminal", "-e", through_script()};
            break;
        }
        case Emulator::alacritty:
            command = {"alacritty",
                       "-o",
                       "window.dimensions.columns=" + std::to_string(options.columns),
                       "-o",
                       "window.dimensions.lines=" + std::to_string(options.rows),
                       "-e"};
            break;
        case Emulator::zutty:
            command = {"zutty", "-quiet", "-geometry",
                       std::to_string(options.columns) + "x" + std::to_string(options.rows), "-e"};
            break;
        // Each host's cells are xterm's, one for one, less the rows it keeps for itself.
        case Emulator::dvtm_in_xterm:
            xterm(0);
            command.insert(command.end(), {"dvtm", "/bin/sh " + through_script()});
            break;
        case Emulator::emacs_term_in_xterm:
            xterm(0);
            // ansi-term takes the path of one program and no arguments, which the script of one
            // line provides. -Q keeps the user's and the site's settings out.
            command.insert(command.end(), {"emacs", "-nw", "-Q", "--eval",
                                           "(ansi-term \"" + through_script() + "\")"});
            break;
        case Emulator::vim_in_xterm:
            xterm(0);
            // ++curwin puts the terminal into the window that is there; without it vim would split
            // the screen and halve the rows.
            command.insert(command.end(), {"vim", "--clean", "-c",
                                           "terminal ++curwin /bin/sh " + through_script()});
            break;
        case Emulator::neovim_in_xterm:
            xterm(0);
            // A terminal buffer opens in normal mode, where keys would be commands to the editor;
            // startinsert sends them on to the program.
            command.insert(command.end(),
                           {"nvim", "--clean", "-c", "terminal /bin/sh " + through_script(), "-c",
                            "startinsert"});
            break;
    }
    // Adds nothing where a case above has already taken program into the command.
    command.insert(command.end(), program.begin(), program.end());
    // Checked before any display server is started, so a missing emulator is reported quickly and
    // by name.
    for (const std::string& needed : {command[0], host_of(options.emulator)}) {
        if (!needed.empty() && !on_path(needed)) {
            failure_ = needed + " is not installed";
            return false;
        }
    }

    if (options.emulator == Emulator::foot) {
        if (!on_path("sway") || !on_path("grim") || !on_path("wtype")) {
            failure_ = "foot needs sway, grim and wtype";
            return false;
        }
        // mkdtemp() made the folder for the current user alone; under root the terminal could not
        // enter it as nobody or write the script's files there.
        WaylandSession::permissions(folder_, 0700);
        wayland_ =
            std::make_unique<WaylandSession>(folder_, options.screen_width, options.screen_height);
        if (!wayland_->running()) {
            failure_ = "sway did not start (" + read_file("sway.log") + ")";
            return false;
        }
        // These assignments come right after those of prefix(), still ahead of the command, so env
        // reads them as variables.
        std::vector<std::string> arguments = options.environment;
        arguments.insert(arguments.end(), command.begin(), command.end());
        terminal_ = spawn(wayland_->prefix(arguments), folder_ / "terminal.log");
    } else {
        x_ = std::make_unique<XvfbSession>(options.screen_width, options.screen_height);
        if (!x_->running()) {
            failure_ = "Xvfb did not start";
            return false;
        }
        // Starts from an empty environment, so that the user's settings do not change what is
        // drawn, and with the session's folder as HOME, so that no personal configuration is
        // found. OpenGL is drawn in software, as Xvfb has no graphics card behind it.
        std::vector<std::string> arguments = {"env",
                                              "-i",
                                              "PATH=/usr/bin:/bin",
                                              "LANG=C.UTF-8",
                                              "LIBGL_ALWAYS_SOFTWARE=1",
                                              "DISPLAY=" + x_->display(),
                                              "HOME=" + folder_.string(),
                                              "XDG_RUNTIME_DIR=" + folder_.string(),
                                              "SCREENDIR=" + (folder_ / "screen").string()};
        // Placed after the defaults, so that a variable given by the test replaces one of the same
        // name.
        arguments.insert(arguments.end(), options.environment.begin(), options.environment.end());
        arguments.insert(arguments.end(), command.begin(), command.end());
        terminal_ = spawn(arguments, folder_ / "terminal.log");
    }
    if (terminal_ <= 0) {
        failure_ = "could not start " + command[0];
        return false;
    }
    return true;
}

// Takes a screenshot every 100 ms or so until the two marks form a consistent cell grid, then
// stores it in area_. Any doubt about a picture, such as a missing mark or a mark that is half
// drawn, just leads to the next one. False means that no picture qualified in time.
bool EmulatorSession::calibrate(int columns, int rows, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::optional<TextArea> seen;
    auto seen_since = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(100ms);
        if (!read_file("status").empty()) {
            failure_ = "the program ended at once";
            return false;
        }
        const Screenshot shot = screenshot();
        // No picture could be taken, for instance because the display is not ready yet.
        if (shot.width == 0) continue;
        // The two marks are the top-left-most and the bottom-right-most magenta cells.
        Box all;
        for (int y = 0; y < shot.height; ++y) {
            for (int x = 0; x < shot.width; ++x) {
                if (marked(pixel(shot, x, y))) all.add(x, y);
            }
        }
        if (all.empty()) continue;
        Box first, last;
        for (int y = all.top; y <= all.bottom; ++y) {
            for (int x = all.left; x <= all.right; ++x) {
                if (!marked(pixel(shot, x, y))) continue;
                // A pixel belongs to the first mark when it lies in the left half and in the upper
                // half of the box around all marked pixels; the rest count toward the last mark.
                const bool near_first = x - all.left < (all.right - all.left) / 2 &&
                                        y - all.top < (all.bottom - all.top) / 2;
                (near_first ? first : last).add(x, y);
            }
        }
        if (first.empty() || last.empty()) continue;
        TextArea area;
        area.x = first.left;
        area.y = first.top;
        // The size of the first mark is the size of a cell, and the rest of the grid follows from
        // it.
        area.cell_width = first.right - first.left + 1;
        area.cell_height = first.bottom - first.top + 1;
        // Smaller than any readable cell, so the mark is not yet fully drawn or is something else.
        if (area.cell_width < 4 || area.cell_height < 6) continue;
        // With cells of 10 by 20 pixels and the first mark at 0, 0, a last mark at 790, 460 gives
        // 790 / 10 + 1 = 80 columns and 460 / 20 + 1 = 24 rows.
        area.columns = (last.left - first.left) / area.cell_width + 1;
        area.rows = (last.top - first.top) / area.cell_height + 1;
        // Both marks whole and on the cell grid: the terminal has finished drawing them.
        if ((last.left - first.left) % area.cell_width != 0 ||
            (last.top - first.top) % area.cell_height != 0 ||
            last.right - last.left + 1 != area.cell_width ||
            last.bottom - last.top + 1 != area.cell_height)
            continue;
        // A cell of the second row, right of the first: blank in the terminal's own colours.
        area.background =
            pixel(shot, area.x + area.cell_width * 3 / 2, area.y + area.cell_height * 3 / 2);
        const bool same = seen && seen->x == area.x && seen->y == area.y &&
                          seen->columns == area.columns && seen->rows == area.rows &&
                          seen->cell_width == area.cell_width;
        // A changed grid starts the waiting time again; an unchanged one lets it run on.
        if (!same) {
            seen = area;
            seen_since = std::chrono::steady_clock::now();
        }
        // The size asked for is accepted at once. Another one has to stay the same for three
        // seconds, since the terminal may still be resizing, and is then taken as it is: where a
        // host keeps a row for itself, 23 rows instead of 24 are what the tests get.
        if ((area.columns != columns || area.rows != rows) &&
            std::chrono::steady_clock::now() - seen_since < 3s)
            continue;
        area_ = area;
        // The program is still waiting for the go here, so this is the title from before it could
        // change it.
        if (in_tmux()) pane_title_before_ = pane_title();
        return true;
    }
    return false;
}

// Rows and columns count from 1, as in terminal escape sequences. With the area at 2, 2 and cells
// of 10 by 20 pixels, row 3, column 5 begins at x = 2 + 4 * 10 = 42 and y = 2 + 2 * 20 = 42.
PixelRect EmulatorSession::cell_rect(int row, int column) const {
    return {area_.x + (column - 1) * area_.cell_width, area_.y + (row - 1) * area_.cell_height,
            area_.cell_width, area_.cell_height};
}

Screenshot EmulatorSession::screenshot() const {
    // Whichever display start() created is asked; with neither, the empty result has width 0,
    // which the callers here treat as no picture.
    if (wayland_) return screenshot_from_ppm(wayland_->command("grim -t ppm -"));
    if (x_) return x_->screenshot();
    return {};
}

// The condition is tried at least once, even with a timeout of zero, and is not called for an
// empty screenshot. The time is looked at between tries, so a slow screenshot can carry the wait
// past the timeout.
bool EmulatorSession::wait_for(const std::function<bool(const Screenshot&)>& condition,
                               std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    do {
        const Screenshot shot = screenshot();
        if (shot.width > 0 && condition(shot)) return true;
        std::this_thread::sleep_for(50ms);
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

void EmulatorSession::key(const std::string& name) const {
    if (wayland_) {
        // wtype brings its own keymap each time; a key sent at once may arrive before the
        // terminal has taken the keymap in, and be lost.
        wayland_->command("wtype -s 150 -k " + shell_quoted(name));
        return;
    }
    if (!x_) return;
    // Without a window manager the keyboard follows the pointer.
    const int x = area_.x + area_.width() / 2, y = area_.y + area_.height() / 2;
    output_of("DISPLAY=" + x_->display() + " xdotool mousemove " + std::to_string(x) + " " +
                  std::to_string(y) + " key " + shell_quoted(name) + " 2>&1",
              short_command_limit);
}

// Empty when the program is still running at the timeout. The file appears complete, as the script
// renames it into place, so any content is the whole number; atoi() stops at the newline behind
// it.
std::optional<int> EmulatorSession::exit_status(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    do {
        const std::string status = read_file("status");
        if (!status.empty()) return std::atoi(status.c_str());
        std::this_thread::sleep_for(50ms);
    } while (std::chrono::steady_clock::now() < deadline);
    return std::nullopt;
}

std::string EmulatorSession::terminal_settings_before() const {
    // Empty until the script has passed the go and written the file.
    return read_file("settings-before");
}
std::string EmulatorSession::terminal_settings_after() const {
    return read_file("settings-after");
}

std::string EmulatorSession::pane_title() const {
    // The single quotes keep the shell from reading # as the start of a comment. The line end that
    // tmux prints is removed, so that titles can be compared.
    std::string title = tmux("display-message -p '#{pane_title}'");
    while (!title.empty() && title.back() == '\n') title.pop_back();
    return title;
}

std::string EmulatorSession::tmux(const std::string& arguments) const {
    // The arguments become part of the shell line as they stand, so a caller has to quote what the
    // shell would change. Error messages are returned with the output.
    return output_of(
        "tmux -S " + shell_quoted((folder_ / "tmux").string()) + " " + arguments + " 2>&1",
        short_command_limit);
}

// Writes the picture as PPM, which needs no library, has convert make a PNG of it and removes the
// PPM. A second picture of the same name replaces the first. The returned text is meant for a
// failure message.
std::string EmulatorSession::keep(const Screenshot& shot, const std::string& name) const {
    const std::filesystem::path folder = std::filesystem::path(ZORBLANE_TEST_OUTPUT) / "emulators";
    std::filesystem::create_directories(folder);
    const std::filesystem::path ppm = folder / (name + ".ppm");
    {
        // The block closes the stream, so that all bytes are in the file before convert reads it.
        std::ofstream out(ppm, std::ios::binary);
        out << "P6\n" << shot.width << " " << shot.height << "\n255\n";
        out.write(reinterpret_cast<const char*>(shot.rgb.data()),
                  static_cast<std::streamsize>(shot.rgb.size()));
    }
    const std::filesystem::path png = folder / (name + ".png");
    output_of("convert " + shell_quoted(ppm.string()) + " " + shell_quoted(png.string()) + " 2>&1",
              short_command_limit);
    std::filesystem::remove(ppm);
    return "screenshot in " + png.string();
}

// A file that does not exist yet reads as an empty string, which is how the waiting loops tell
// that the script has not got that far.
std::string EmulatorSession::read_file(const std::string& name) const {
    std::ifstream in(folder_ / name, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

}  // namespace zorblane::testing
