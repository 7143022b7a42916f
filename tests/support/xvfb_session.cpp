// The Xvfb driver.
#include "support/xvfb_session.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/command_output.h"

extern char** environ;

namespace zorblane::testing {

XvfbSession::XvfbSession(int width, int height) {
    int ends[2];
    if (pipe(ends) != 0) return;
    // Xvfb picks a free display itself and writes its number to -displayfd.
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const std::string descriptor = std::to_string(ends[1]);
    std::vector<std::string> arguments = {"Xvfb", "-displayfd", descriptor,  "-screen",
                                          "0",    screen,       "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, ends[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", 1, 0);
    const int spawned = posix_spawnp(&server_, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    if (spawned != 0) {
        server_ = -1;
        close(ends[0]);
        return;
    }
    std::string number;
    char character;
    while (read(ends[0], &character, 1) == 1 && character != '\n') number += character;
    close(ends[0]);
    if (!number.empty()) display_ = ":" + number;
}

XvfbSession::~XvfbSession() {
    if (server_ > 0) {
        kill(server_, SIGTERM);
        waitpid(server_, nullptr, 0);
    }
}

std::string XvfbSession::command(const std::string& arguments) const {
    return output_of("DISPLAY=" + display_ + " " + arguments + " 2>/dev/null");
}

std::string XvfbSession::find_window(const std::string& title, int seconds) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        std::string found = command("xdotool search --name '^" + title + "$'");
        if (const auto end = found.find('\n'); end != std::string::npos)
            return found.substr(0, end);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return "";
}

bool XvfbSession::window_exists(const std::string& window) const {
    return !command("xdotool getwindowname " + window).empty();
}

WindowGeometry XvfbSession::geometry(const std::string& window) const {
    WindowGeometry geometry;
    std::stringstream lines(command("xdotool getwindowgeometry --shell " + window));
    std::string line;
    while (std::getline(lines, line)) {
        const auto equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string name = line.substr(0, equals);
        const int value = std::atoi(line.c_str() + equals + 1);
        if (name == "X") geometry.x = value;
        if (name == "Y") geometry.y = value;
        if (name == "WIDTH") geometry.width = value;
        if (name == "HEIGHT") geometry.height = value;
    }
    return geometry;
}

void XvfbSession::focus(const std::string& window) const {
    command("xdotool windowfocus --sync " + window);
}
void XvfbSession::key(const std::string& name) const {
    command("xdotool key " + name);
}
void XvfbSession::resize(const std::string& window, int width, int height) const {
    command("xdotool windowsize --sync " + window + " " + std::to_string(width) + " " +
            std::to_string(height));
}

Screenshot XvfbSession::screenshot() const {
    // ImageMagick's import writes the screen as a binary PPM: "P6 width height 255", then RGB.
    const std::string ppm = command("import -window root -depth 8 ppm:-");
    Screenshot shot;
    std::stringstream header(ppm);
    std::string magic;
    int maximum = 0;
    header >> magic >> shot.width >> shot.height >> maximum;
    if (magic != "P6" || maximum != 255) return {};
    const std::size_t start = static_cast<std::size_t>(header.tellg()) + 1;
    shot.rgb.assign(ppm.begin() + static_cast<std::ptrdiff_t>(start), ppm.end());
    if (shot.rgb.size() < static_cast<std::size_t>(shot.width * shot.height * 3)) return {};
    return shot;
}

}  // namespace zorblane::testing
