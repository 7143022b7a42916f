// SPDX-License-Identifier: GPL-2.0-or-later
// A private tmux server for tests: its pane's keys, screen and output log.
#include "support/tmux_session.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/command_output.h"

namespace zorblane::testing {
namespace {

// Runs one tmux server for each session object and turns every operation on the pane into a tmux
// command line sent over that server's own socket. The constructor makes the folders, starts the
// shell, attaches the output log and then waits for the prompt, in that order. Screen contents are
// captured afresh on each call, and the waiting functions poll such captures until a condition
// holds or time runs out. The log is separate: a file that the pane's output is appended to, read
// back whole.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream stream(text);
    std::string line;
    while (std::getline(stream, line)) lines.push_back(line);
    return lines;
}

}  // namespace

TmuxSession::TmuxSession(int columns, int rows) {
    static std::atomic<int> sessions{0};
    // The process id keeps test processes running side by side apart, and the counter keeps
    // sessions within one process apart: 4242-0, then 4242-1.
    folder_ = std::filesystem::path(ZORBLANE_TEST_OUTPUT) / "tmux" /
              (std::to_string(getpid()) + "-" + std::to_string(sessions++));
    // The destructor leaves this folder in place and process ids come round again; since the log
    // is appended to, an old one would otherwise run on into this session's.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    // A unix socket's path has at most 107 bytes: the socket goes into a short folder of its own,
    // wherever the build folder is.
    char socket_folder[] = "/tmp/zorblane-tmux-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array, and is
    // copied only afterwards.
    if (!mkdtemp(socket_folder)) throw std::runtime_error("cannot make a folder for tmux");
    socket_folder_ = socket_folder;
    socket_ = (socket_folder_ / "socket").string();
    // A plain shell with nothing of the caller's terminal in its environment.
    const std::string shell =
        "env -u DISPLAY -u WAYLAND_DISPLAY -u COLORTERM -u VTE_VERSION -u XTERM_VERSION -u "
        "KITTY_WINDOW_ID -u TERM_PROGRAM "
        "PS1='$ ' HISTFILE=/dev/null bash --norc --noprofile";
    // This first command also starts the server. An empty configuration keeps the user's tmux
    // settings out, and -d is needed as there is no terminal to attach.
    tmux("-f /dev/null new-session -d -x " + std::to_string(columns) + " -y " +
         std::to_string(rows) + " " + shell_quoted(shell));
    // The status line would take one of the rows: without this a session of 25 rows would leave
    // the pane 24.
    tmux("set-option -g status off");
    // Quoted twice because two shells read it: the one that starts tmux, and the one in which tmux
    // runs cat.
    tmux("pipe-pane -O " + shell_quoted("cat >> " + shell_quoted((folder_ / "output").string())));
    wait_for_text("$");
}

TmuxSession::~TmuxSession() {
    // Must come before the socket's folder is removed, as the command reaches the server through
    // that socket.
    tmux("kill-server");
    std::error_code ignored;
    std::filesystem::remove_all(socket_folder_, ignored);
}

std::string TmuxSession::tmux(const std::string& arguments) const {
    return output_of("tmux -S " + shell_quoted(socket_) + " " + arguments + " 2>&1",
                     short_command_limit);
}

void TmuxSession::run(const std::string& command_line) {
    type(command_line);
    press("Enter");
}

void TmuxSession::type(const std::string& text) {
    // With -l the text is typed as it stands; without it a word such as Enter would be taken for
    // the key.
    tmux("send-keys -l " + shell_quoted(text));
}
void TmuxSession::press(const std::string& key) {
    // Left unquoted, so several key names separated by spaces are pressed in turn.
    tmux("send-keys " + key);
}

std::vector<std::string> TmuxSession::screen() const {
    return lines_of(tmux("capture-pane -p"));
}

void TmuxSession::resize(int columns, int rows) {
    tmux("resize-window -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

std::vector<std::string> TmuxSession::history_and_screen() const {
    return lines_of(tmux("capture-pane -p -S -"));
}
std::vector<std::string> TmuxSession::screen_with_colours() const {
    // Colour codes may stand between characters here, so a search for plain text is better made on
    // screen().
    return lines_of(tmux("capture-pane -p -e"));
}
std::string TmuxSession::format(const std::string& format) const {
    std::string value = tmux("display-message -p " + shell_quoted(format));
    while (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
}

bool TmuxSession::wait_for(const std::function<bool(const std::vector<std::string>&)>& condition,
                           std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition(screen())) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    // One last look after the deadline catches a change made during the final sleep, and means
    // that even a timeout of zero checks once.
    return condition(screen());
}

bool TmuxSession::wait_for_text(const std::string& text, std::chrono::milliseconds timeout) const {
    return wait_for(
        [&](const std::vector<std::string>& rows) {
            // Rows are searched one at a time, so text that wraps onto the next row is not found.
            for (const std::string& row : rows) {
                if (row.find(text) != std::string::npos) return true;
            }
            return false;
        },
        timeout);
}

std::string TmuxSession::output() const {
    std::ifstream in(folder_ / "output", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool has_blocks(const std::string& row) {
    for (const char* block :
         {"\u2580", "\u2584", "\u2588", "\u258C", "\u2590", "\u2596", "\u2597", "\u2598", "\u2599",
          "\u259A", "\u259B", "\u259C", "\u259D", "\u259E", "\u259F"}) {
        if (row.find(block) != std::string::npos) return true;
    }
    return false;
}

}  // namespace zorblane::testing
