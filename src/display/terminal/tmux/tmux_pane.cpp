// SPDX-License-Identifier: GPL-2.0-or-later
// Asking tmux where the program's pane is, and wrapping bytes for its passthrough.
#include "display/terminal/tmux/tmux_pane.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <tuple>
#include <utility>
#include <vector>

extern char** environ;

namespace zorblane {

const char* const tmux_pane_format =
    "#{allow-passthrough} #{pane_active} #{window_active} #{window_active_clients} #{pane_in_mode} "
    "#{status} #{status-position} #{pane_left} #{pane_top} #{pane_width} #{pane_height} "
    "#{window_width} #{window_height} #{client_width} #{client_height} #{client_tty}";

namespace {

std::vector<std::string_view> words_of(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    std::vector<std::string_view> words;
    while (!text.empty()) {
        const std::size_t end = text.find(' ');
        words.push_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return words;
}

std::optional<int> number(std::string_view word) {
    int value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size() || value < 0) return std::nullopt;
    return value;
}

// The status option: off, on (one line) or a number of lines.
std::optional<int> status_lines(std::string_view word) {
    if (word == "off" || word == "0") return 0;
    if (word == "on") return 1;
    return number(word);
}

}  // namespace

std::optional<TmuxPane> read_tmux_pane(std::string_view answer) {
    const std::vector<std::string_view> words = words_of(answer);
    if (words.size() != 16) return std::nullopt;
    std::optional<int> values[8];
    for (std::size_t i = 0; i < 8; ++i) values[i] = number(words[7 + i]);
    const std::optional<int> lines = status_lines(words[5]);
    const std::optional<int> clients = number(words[3]);
    for (const auto& value : values)
        if (!value) return std::nullopt;
    if (!lines || !clients) return std::nullopt;
    const auto [left, top, width, height, window_width, window_height, client_width,
                client_height] = std::tuple{*values[0], *values[1], *values[2], *values[3],
                                            *values[4], *values[5], *values[6], *values[7]};
    TmuxPane pane;
    pane.client = words[15];
    pane.passthrough = words[0] == "1" || words[0] == "on" || words[0] == "all";
    const bool status_on_top = words[6] == "top";
    pane.row = top + (status_on_top ? *lines : 0);
    pane.column = left;
    const int client_rows = client_height - *lines;  // the window's rows on the client
    pane.active = words[1] == "1" && words[2] == "1";
    if (!pane.passthrough) {
        pane.why = "allow-passthrough is off";
    } else if (*clients > 1) {
        // Each gets the passthrough, at its own place (sessions grouped with this one too).
        pane.why = std::to_string(*clients) + " clients show the window";
    } else if (words[4] != "0") {
        pane.why = "the pane is in a mode";
    } else if (window_width > client_width || window_height > client_rows ||
               left + width > client_width || top + height > client_rows) {
        pane.why = "the window is larger than the client's terminal";
    } else {
        pane.pictures = true;
        pane.why = "the pane's top left is row " + std::to_string(pane.row + 1) + ", column " +
                   std::to_string(pane.column + 1) + " outside";
    }
    return pane;
}

namespace {

// Starts tmux with these arguments (no shell; its input and error output /dev/null); the pid
// and the read end of its output, or pid -1.
std::pair<pid_t, int> spawn_tmux(std::vector<std::string> arguments) {
    int pipe_ends[2];
    if (pipe2(pipe_ends, O_CLOEXEC) != 0) return {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The child starts with no signal blocked and the usual actions for those the terminal
    // session catches or ignores.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, usual;
    sigemptyset(&none);
    sigemptyset(&usual);
    for (const int signal_number : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGTTIN,
                                    SIGTTOU, SIGCHLD, SIGWINCH, SIGCONT})
        sigaddset(&usual, signal_number);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &usual);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    arguments.insert(arguments.begin(), "tmux");
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = -1;
    const int spawned = posix_spawnp(&child, "tmux", &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(pipe_ends[1]);
    if (spawned != 0) {
        close(pipe_ends[0]);
        return {-1, -1};
    }
    return {child, pipe_ends[0]};
}

// Reaps the child, killed first unless it has finished; whether it exited with status 0.
bool reap(pid_t child, bool finished) {
    if (!finished) kill(child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return finished && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Reads what is there; true once the output has ended.
bool read_some(int output, std::string& answer) {
    char buffer[1024];
    for (;;) {
        const ssize_t got = read(output, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got == 0) return true;
        if (got < 0) return false;  // nothing more for now
        answer.append(buffer, static_cast<std::size_t>(got));
        if (answer.size() > 4096) return true;  // no answer of ours is that long
    }
}

// Runs tmux, waiting at most timeout; what it printed, or nothing when it could not be run,
// failed or took longer.
std::optional<std::string> run_tmux(std::vector<std::string> arguments,
                                    std::chrono::milliseconds timeout) {
    const auto [child, output] = spawn_tmux(std::move(arguments));
    if (child < 0) return std::nullopt;
    std::string answer;
    bool complete = false;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!complete) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd ready{output, POLLIN, 0};
        const int polled = poll(&ready, 1, static_cast<int>(left.count()) + 1);
        if (polled < 0 && errno == EINTR) continue;
        if (polled <= 0) break;
        complete = read_some(output, answer);
    }
    close(output);
    if (!reap(child, complete)) return std::nullopt;
    return answer;
}

// The pane's id, as tmux sets it: % and digits, nothing else goes on tmux's command line.
std::optional<std::string> own_pane_id() {
    const char* const pane_id = std::getenv("TMUX_PANE");
    if (!pane_id || pane_id[0] != '%' || pane_id[1] == '\0' ||
        std::string_view(pane_id + 1).find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    return pane_id;
}

// Without a target tmux answers for the active pane, which need not be this one.
std::vector<std::string> pane_question(const std::string& pane_id) {
    return {"display-message", "-p", "-t", pane_id, tmux_pane_format};
}

}  // namespace

std::optional<TmuxPane> ask_tmux_pane(std::chrono::milliseconds timeout) {
    const std::optional<std::string> pane_id = own_pane_id();
    if (!pane_id) return std::nullopt;
    const std::optional<std::string> answer = run_tmux(pane_question(*pane_id), timeout);
    if (!answer) return std::nullopt;
    return read_tmux_pane(*answer);
}

bool redraw_tmux_client(std::chrono::milliseconds timeout) {
    return run_tmux({"refresh-client"}, timeout).has_value();
}

TmuxPaneWatch::~TmuxPaneWatch() {
    if (child_ < 0) return;
    close(output_);
    reap(child_, false);
}

void TmuxPaneWatch::start() {
    if (child_ >= 0) return;
    const std::optional<std::string> pane_id = own_pane_id();
    if (!pane_id) return;
    std::tie(child_, output_) = spawn_tmux(pane_question(*pane_id));
    if (child_ < 0) return;
    fcntl(output_, F_SETFL, fcntl(output_, F_GETFL) | O_NONBLOCK);
    answer_.clear();
    deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(1);
}

std::optional<TmuxPane> TmuxPaneWatch::take() {
    if (child_ < 0) return std::nullopt;
    const bool complete = read_some(output_, answer_);
    const bool late = std::chrono::steady_clock::now() >= deadline_;
    if (!complete && !late) return std::nullopt;
    close(output_);
    const bool succeeded = reap(std::exchange(child_, -1), complete);
    if (!succeeded) return std::nullopt;
    return read_tmux_pane(answer_);
}

std::string tmux_passthrough(std::string_view bytes) {
    std::string out = "\x1bPtmux;";
    out.reserve(bytes.size() + 16);
    for (const char byte : bytes) {
        if (byte == '\x1b') out += '\x1b';
        out += byte;
    }
    return out + "\x1b\\";
}

}  // namespace zorblane
