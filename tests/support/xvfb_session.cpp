// SPDX-License-Identifier: GPL-2.0-or-later
// A private Xvfb for tests, with or without openbox, i3 or a compositing manager, and xdotool,
// xprop and screenshots over it.
#include "support/xvfb_session.h"

#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/command_output.h"

// Starts a private X server as a child process, with openbox over it if asked, and drives both
// through shell commands that carry the server's DISPLAY. Both constructors go through
// start_server, which learns the display number from a pipe. display_ stays empty until then, and
// running() reports nothing but whether it is filled. The window helpers build one command line
// each for command() and read its standard output, so a tool that fails shows up as empty text and
// not as an error. Teardown runs from manager to server to configuration folder.
extern char** environ;

namespace zorblane::testing {

namespace {

// The argv pointers lead into the strings of arguments, which is taken by value so that they stay
// put and writable until posix_spawnp returns. The closing null pointer is what ends the list.
// Gives -1 when no child was started, the same value the pid members hold when idle.
pid_t spawn(std::vector<std::string> arguments, const posix_spawn_file_actions_t* actions) {
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = -1;
    if (posix_spawnp(&child, argv[0], actions, nullptr, argv.data(), environ) != 0) return -1;
    return child;
}

// A server that does not end within seconds of the signal is killed: a test ends either way.
void stop(pid_t& child, int signal) {
    if (child <= 0) return;
    kill(child, signal);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (waitpid(child, nullptr, WNOHANG) != child) {
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    child = -1;
}

bool compositing_manager_running(const std::string& display_name) {
    ::Display* display = XOpenDisplay(display_name.c_str());
    if (!display) return false;
    const bool owned =
        XGetSelectionOwner(display, XInternAtom(display, "_NET_WM_CM_S0", False)) != None;
    XCloseDisplay(display);
    return owned;
}

}  // namespace

XvfbSession::XvfbSession(int width, int height, WindowManager manager) {
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // -noreset: what a test sets on the root window (a panel's work area) outlasts its client.
    start_server({"Xvfb", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"});
    if (running() && manager != WindowManager::none) start_window_manager(manager);
}

XvfbSession::XvfbSession(const DummyMonitor& monitor, WindowManager manager) {
    if (geteuid() != 0) return;
    std::error_code error;
    std::filesystem::create_directories(ZORBLANE_TEST_OUTPUT, error);
    std::string folder = std::string(ZORBLANE_TEST_OUTPUT) + "/xorg-XXXXXX";
    if (!mkdtemp(folder.data())) return;
    config_folder_ = folder;
    // Nothing from /etc/X11/xorg.conf.d: an empty folder in its place.
    std::filesystem::create_directory(config_folder_ + "/conf.d", error);
    // One mode: 1280 x 1024's usual timings, the pixel clock set for the refresh rate asked.
    const int total_width = monitor.width * 1688 / 1280,
              total_height = monitor.height * 1066 / 1024;
    const double clock_mhz = total_width * total_height * monitor.refresh_hertz / 1e6;
    char modeline[200];
    std::snprintf(modeline, sizeof modeline,
                  "\"screen\" %.3f %d %d %d %d %d %d %d %d +hsync +vsync", clock_mhz, monitor.width,
                  monitor.width + 48, monitor.width + 160, total_width, monitor.height,
                  monitor.height + 1, monitor.height + 4, total_height);
    std::ofstream(config_folder_ + "/xorg.conf")
        << "Section \"ServerFlags\"\n  Option \"AutoAddDevices\" \"false\"\n"
           "  Option \"DontVTSwitch\" \"true\"\nEndSection\n"
           "Section \"Monitor\"\n  Identifier \"monitor\"\n  HorizSync 1-500\n"
           "  VertRefresh 1-500\n  Modeline "
        << modeline
        << "\nEndSection\n"
           "Section \"Device\"\n  Identifier \"card\"\n  Driver \"dummy\"\n"
           "  VideoRam 256000\nEndSection\n"
           "Section \"Screen\"\n  Identifier \"screen\"\n  Device \"card\"\n"
           "  Monitor \"monitor\"\n  DefaultDepth 24\n  SubSection \"Display\"\n"
           "    Depth 24\n    Modes \"screen\"\n  EndSubSection\nEndSection\n";
    // -sharevts and -novtswitch: the console and any other X server keep their terminals.
    start_server({"Xorg", "-config", config_folder_ + "/xorg.conf", "-configdir",
                  config_folder_ + "/conf.d", "-logfile", config_folder_ + "/xorg.log", "-nolisten",
                  "tcp", "-noreset", "-sharevts", "-novtswitch"});
    if (running() && manager != WindowManager::none) start_window_manager(manager);
}

void XvfbSession::start_server(std::vector<std::string> arguments) {
    int ends[2];
    if (pipe(ends) != 0) return;
    // The server picks a free display itself and writes its number to -displayfd.
    arguments.insert(arguments.begin() + 1, {"-displayfd", std::to_string(ends[1])});
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, ends[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 1, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", 1, 0);
    server_ = spawn(std::move(arguments), &actions);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    if (server_ < 0) {
        close(ends[0]);
        return;
    }
    // A server that neither starts nor fails (a driver stuck) leaves the session not running.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::string number;
    char character = 0;
    while (character != '\n') {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd request{ends[0], POLLIN, 0};
        if (left.count() <= 0 || poll(&request, 1, static_cast<int>(left.count())) <= 0 ||
            read(ends[0], &character, 1) != 1) {
            number.clear();
            break;
        }
        if (character != '\n') number += character;
    }
    close(ends[0]);
    if (!number.empty()) display_ = ":" + number;
}

XvfbSession::~XvfbSession() {
    stop(manager_, SIGTERM);
    stop(server_, SIGTERM);
    if (!config_folder_.empty()) {
        std::error_code error;
        std::filesystem::remove_all(config_folder_, error);
    }
}

void XvfbSession::start_window_manager(WindowManager manager) {
    std::vector<std::string> arguments{"env", "DISPLAY=" + display_};
    if (manager == WindowManager::openbox) {
        // Debian's settings for openbox, whatever the user running the tests has made of theirs.
        arguments.insert(arguments.end(), {"openbox", "--config-file", "/etc/xdg/openbox/rc.xml"});
    } else if (manager == WindowManager::xcompmgr) {
        arguments.insert(arguments.end(), {"xcompmgr", "-c"});
    } else {
        // i3 with nothing but its defaults: no bar, no keys bound, no programs started.
        std::error_code error;
        std::filesystem::create_directories(ZORBLANE_TEST_OUTPUT, error);
        std::string folder = std::string(ZORBLANE_TEST_OUTPUT) + "/i3-XXXXXX";
        if (config_folder_.empty() && mkdtemp(folder.data())) config_folder_ = folder;
        if (config_folder_.empty()) {
            display_.clear();  // not the session asked for
            return;
        }
        std::ofstream(config_folder_ + "/i3.conf") << "font pango:monospace 8\n";
        arguments.insert(arguments.end(), {"i3", "-c", config_folder_ + "/i3.conf"});
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 1, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", 1, 0);
    manager_ = spawn(std::move(arguments), &actions);
    posix_spawn_file_actions_destroy(&actions);
    // Ready once it has announced itself on the root window, or a compositing manager once it
    // holds the compositing manager's selection.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (manager_ > 0 && std::chrono::steady_clock::now() < deadline) {
        if (manager == WindowManager::xcompmgr
                ? compositing_manager_running(display_)
                : command("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") !=
                      std::string::npos)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    stop(manager_, SIGTERM);
    display_.clear();  // not the session asked for
}

// display_ keeps its value, so running() still answers true afterwards; commands sent to the dead
// server just come back empty.
void XvfbSession::kill_server() {
    stop(server_, SIGKILL);
}

std::string XvfbSession::unused_display() {
    // Far above the numbers Xvfb -displayfd hands out, and checked against the sockets and locks.
    for (int number = 7100;; ++number) {
        const std::string name = std::to_string(number);
        // The number counts as free only when neither the socket nor the lock file exists. Nothing
        // reserves it.
        if (access(("/tmp/.X11-unix/X" + name).c_str(), F_OK) != 0 &&
            access(("/tmp/.X" + name + "-lock").c_str(), F_OK) != 0)
            return ":" + name;
    }
}

std::string XvfbSession::command(const std::string& arguments) const {
    // xdotool's --sync waits for an event that a window manager may never send.
    return output_of("DISPLAY=" + display_ + " " + arguments + " 2>/dev/null", short_command_limit);
}

// The title sits inside a regular expression anchored at both ends, so its special characters act
// as a pattern. The deadline is tested before each search: with seconds at 0 nothing is searched
// and the result is empty.
std::string XvfbSession::find_window(const std::string& title, int seconds) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        std::string found = command("xdotool search --name '^" + title + "$'");
        // xdotool prints one window id per line, so "123\n456\n" gives "123".
        if (const auto end = found.find('\n'); end != std::string::npos)
            return found.substr(0, end);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return "";
}

std::vector<std::string> XvfbSession::windows_titled(const std::string& title) const {
    std::vector<std::string> windows;
    std::stringstream found(command("xdotool search --name '^" + title + "$'"));
    for (std::string window; found >> window;) windows.push_back(window);
    return windows;
}

// A window without a title still yields the newline xdotool prints after the name, so only a
// missing window gives empty text.
bool XvfbSession::window_exists(const std::string& window) const {
    return !command("xdotool getwindowname " + window).empty();
}

WindowGeometry XvfbSession::geometry(const std::string& window) const {
    // xwininfo's absolute position holds under a window manager's frame too, where xdotool's
    // position is the frame's.
    WindowGeometry geometry;
    std::stringstream lines(command("xwininfo -id " + window));
    std::string line;
    while (std::getline(lines, line)) {
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        const std::string name = line.substr(line.find_first_not_of(' '), colon);
        // atoi skips the spaces after the colon: "  Width: 640" gives 640. Lines without a number
        // give 0, which is dropped unless the label is one of the four below. A window that is
        // gone leaves all four fields at 0.
        const int value = std::atoi(line.c_str() + colon + 1);
        if (name.starts_with("Absolute upper-left X")) geometry.x = value;
        if (name.starts_with("Absolute upper-left Y")) geometry.y = value;
        if (name.starts_with("Width")) geometry.width = value;
        if (name.starts_with("Height")) geometry.height = value;
    }
    return geometry;
}

void XvfbSession::focus(const std::string& window) const {
    command("xdotool windowfocus --sync " + window);
}
void XvfbSession::key(const std::string& name) const {
    command("xdotool key " + name);
}
void XvfbSession::click(const std::string& window) const {
    command("xdotool mousemove --window " + window + " 20 20 click 1");
}
void XvfbSession::minimize(const std::string& window) const {
    command("xdotool windowminimize --sync " + window);
}
void XvfbSession::unmap(const std::string& window) const {
    command("xdotool windowunmap --sync " + window);
}
void XvfbSession::map(const std::string& window) const {
    command("xdotool windowmap --sync " + window);
}
void XvfbSession::move_to_workspace(const std::string& window, int number) const {
    // i3-msg finds i3's socket through the root window of the display.
    command("i3-msg '[id=" + window + "] move container to workspace " + std::to_string(number) +
            "'");
}
void XvfbSession::resize(const std::string& window, int width, int height) const {
    command("xdotool windowsize --sync " + window + " " + std::to_string(width) + " " +
            std::to_string(height));
}

std::string XvfbSession::window_name(const std::string& window) const {
    std::string name = command("xdotool getwindowname " + window);
    if (!name.empty() && name.back() == '\n') name.pop_back();
    return name;
}

pid_t XvfbSession::window_pid(const std::string& window) const {
    const std::string pid = command("xdotool getwindowpid " + window);
    return pid.empty() ? -1 : std::atoi(pid.c_str());
}

void XvfbSession::destroy_window(const std::string& window) const {
    command("xdotool windowclose " + window);
}

void XvfbSession::ask_to_close(const std::string& window) const {
    // openbox's close key; without a window manager nothing would answer it.
    // A manager just started may not have grabbed its keys yet: asked again until the window goes.
    for (int attempt = 0; attempt < 10 && window_exists(window); ++attempt) {
        // The key press names no window, so the right one has to be active first or another would
        // be closed. Ten rounds of 800 ms in pauses bound the wait, and the caller learns the
        // outcome from window_exists.
        command("xdotool windowactivate --sync " + window);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        command("xdotool key alt+F4");
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
}

std::string XvfbSession::property(const std::string& window, const std::string& name,
                                  const std::string& format) const {
    // xprop wants the format ahead of the name it applies to: with "32c" the command ends in "-f
    // NAME 32c NAME".
    const std::string as = format.empty() ? "" : " -f " + name + " " + format;
    const std::string text = command("xprop -id " + window + as + " " + name);
    return text.find("not found") != std::string::npos ? "" : text;
}

Screenshot screenshot_from_ppm(const std::string& ppm) {
    Screenshot shot;
    std::stringstream header(ppm);
    std::string magic;
    int maximum = 0;
    header >> magic >> shot.width >> shot.height >> maximum;
    if (magic != "P6" || maximum != 255) return {};
    // One whitespace byte parts the header from the pixels. It is stepped over by hand because a
    // formatted read would also swallow pixel bytes that look like spaces. "P6\n2 1\n255\n" puts
    // start at 11, and its two pixels need 6 bytes more.
    const std::size_t start = static_cast<std::size_t>(header.tellg()) + 1;
    if (ppm.size() < start + static_cast<std::size_t>(shot.width * shot.height * 3)) return {};
    shot.rgb.assign(ppm.begin() + static_cast<std::ptrdiff_t>(start), ppm.end());
    return shot;
}

Screenshot XvfbSession::screenshot() const {
    // Depth 8 makes the largest sample 255, the only maximum the parser accepts. If import fails,
    // the empty text parses to an empty screenshot.
    return screenshot_from_ppm(command("import -window root -depth 8 ppm:-"));
}

}  // namespace zorblane::testing
