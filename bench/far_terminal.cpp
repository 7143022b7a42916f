// SPDX-License-Identifier: GPL-2.0-or-later
// A terminal at the far end of a link, for scripts/bench: runs a command (ssh to the program) on
// a pseudo-terminal and answers what the program asks as xterm does (device attributes with
// sixels, cell and text area sizes, its name), presses 5 at the prompt and, after some seconds
// of animation, Escape. It reports what arrived, counted where the user sits: picture frames a
// second (each frame ends with the device attributes query), bytes a second, and the time from
// Escape to the farewell on the screen.
//   far-terminal SECONDS COLUMNS ROWS COMMAND...
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using Clock = std::chrono::steady_clock;

double seconds_between(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

struct Answer {
    std::string_view query, answer;
};
constexpr Answer answers[] = {
    {"\x1b[c", "\x1b[?64;1;2;4;6;9;15;16;17;18;21;22;28c"},
    {"\x1b[16t", "\x1b[6;16;8t"},
    {"\x1b[14t", "\x1b[4;400;640t"},
    {"\x1b[>0q", "\x1bP>|XTerm(379)\x1b\\"},
};

void write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t count = ::write(fd, bytes.data(), bytes.size());
        if (count <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: far-terminal SECONDS COLUMNS ROWS COMMAND...\n");
        return 2;
    }
    const double animation_seconds = std::atof(argv[1]);
    winsize size{};
    size.ws_col = static_cast<unsigned short>(std::atoi(argv[2]));
    size.ws_row = static_cast<unsigned short>(std::atoi(argv[3]));
    size.ws_xpixel = static_cast<unsigned short>(size.ws_col * 8);
    size.ws_ypixel = static_cast<unsigned short>(size.ws_row * 16);
    int master = -1;
    const pid_t child = forkpty(&master, nullptr, nullptr, &size);
    if (child < 0) return 1;
    if (child == 0) {
        setenv("TERM", "xterm", 1);
        execvp(argv[4], argv + 4);
        _exit(127);
    }
    enum class Stage { intro, prompt, animation, escaped, done } stage = Stage::intro;
    std::string recent;  // the last bytes, for what spans two reads
    long frames = 0, bytes = 0;
    Clock::time_point animation_start{}, escape{}, farewell{};
    const auto give_up = Clock::now() + std::chrono::seconds(60) +
                         std::chrono::milliseconds(static_cast<long>(animation_seconds * 1000));
    while (stage != Stage::done && Clock::now() < give_up) {
        pollfd request{master, POLLIN, 0};
        ::poll(&request, 1, 5);
        const auto now = Clock::now();
        if (stage == Stage::animation &&
            seconds_between(animation_start, now) >= animation_seconds) {
            write_all(master, "\x1b");
            escape = now;
            stage = Stage::escaped;
        }
        if (!(request.revents & (POLLIN | POLLHUP))) continue;
        char buffer[65536];
        const ssize_t count = ::read(master, buffer, sizeof buffer);
        if (count <= 0) break;
        const std::string_view got(buffer, static_cast<std::size_t>(count));
        const std::size_t kept = recent.size();
        recent += got;
        // Queries are answered in order, after what came before them, as a terminal does.
        for (const Answer& answer : answers) {
            for (std::size_t at = recent.find(answer.query); at != std::string::npos;
                 at = recent.find(answer.query, at + 1)) {
                if (at + answer.query.size() <= kept) continue;  // answered last time
                write_all(master, answer.answer);
                if (answer.query == "\x1b[c" && stage == Stage::animation) ++frames;
            }
        }
        if (stage == Stage::animation) bytes += count;
        if (stage == Stage::intro && recent.find("SPEED") != std::string::npos) {
            write_all(master, "5");
            stage = Stage::prompt;
        }
        if (stage == Stage::prompt && recent.find("\x1b[?1049h") != std::string::npos) {
            animation_start = now;
            stage = Stage::animation;
        }
        if (stage == Stage::escaped && recent.find("THANX") != std::string::npos) {
            farewell = now;
            stage = Stage::done;
        }
        if (recent.size() > 64) recent.erase(0, recent.size() - 64);
    }
    kill(child, SIGHUP);
    waitpid(child, nullptr, 0);
    if (stage != Stage::done) {
        std::fprintf(stderr, "far-terminal: the farewell never came\n");
        return 1;
    }
    const double animated = seconds_between(animation_start, escape);
    std::printf("%.1f frames/s, %.0f KB/s, Escape to farewell %.0f ms\n", frames / animated,
                bytes / animated / 1000, seconds_between(escape, farewell) * 1000);
    return 0;
}
