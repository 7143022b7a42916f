// SPDX-License-Identifier: GPL-2.0-or-later
// Raw mode, restore strings and the signal handlers that use them. Everything a handler touches
// is in the static state below and is used with async-signal-safe calls only.
#include "display/common/terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace zorblane {
namespace {

struct SignalState {
    int input_fd = -1;
    int output_fd = -1;
    termios saved{};
    termios raw{};
    bool has_termios = false;
    bool write_sequences = true;
    volatile sig_atomic_t alternate_screen = 0;
    volatile sig_atomic_t kitty_keyboard = 0;
    volatile sig_atomic_t resized = 0;
    volatile sig_atomic_t resumed = 0;
};
SignalState state;
std::atomic<bool> session_open{false};

constexpr int ending_signals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr int crash_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void write_raw(const char* text) {
    std::size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t count = ::write(state.output_fd, text, left);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return;
        text += count;
        left -= static_cast<std::size_t>(count);
    }
}

// Ends synchronized output, pops the kitty keyboard mode, leaves the alternate screen, resets
// colours and shows the cursor.
void write_restore_sequence() {
    if (state.output_fd < 0 || !state.write_sequences) return;
    write_raw("\x1b[?2026l\x1b[0m");
    if (state.kitty_keyboard) write_raw("\x1b[<u");
    if (state.alternate_screen) write_raw("\x1b[?1049l");
    write_raw("\x1b[?25h");
}

void restore_termios() {
    if (state.has_termios) tcsetattr(state.input_fd, TCSANOW, &state.saved);
}

void on_ending_signal(int signal_number) {
    const int saved_errno = errno;
    write_restore_sequence();
    restore_termios();
    ::signal(signal_number, SIG_DFL);
    ::raise(signal_number);  // delivered on return, with the default action: the usual status
    errno = saved_errno;
}

void on_stop(int) {
    const int saved_errno = errno;
    write_restore_sequence();
    restore_termios();
    ::signal(SIGTSTP, SIG_DFL);
    ::raise(SIGTSTP);
    errno = saved_errno;
}

void on_continue(int) {
    const int saved_errno = errno;
    struct sigaction action {};
    action.sa_handler = on_stop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTSTP, &action, nullptr);
    if (state.has_termios) tcsetattr(state.input_fd, TCSANOW, &state.raw);
    state.resumed = 1;
    errno = saved_errno;
}

void on_resize(int) {
    state.resized = 1;
}

void install(int signal_number, void (*handler)(int)) {
    // A signal ignored by whoever started the program (nohup ignores SIGHUP) stays ignored.
    struct sigaction current {};
    if (sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = signal_number == SIGWINCH || signal_number == SIGCONT ? SA_RESTART : 0;
    sigaction(signal_number, &action, nullptr);
}

}  // namespace

TerminalSession::TerminalSession(int input_fd, int output_fd, RestoreSequences sequences)
    : input_fd_(input_fd), output_fd_(output_fd), output_terminal_(isatty(output_fd) != 0) {
    if (session_open.exchange(true)) throw SecondTerminalSession();
    state.input_fd = input_fd;
    state.output_fd = output_fd;
    state.write_sequences = sequences == RestoreSequences::write;
    termios settings;
    if (isatty(input_fd) && tcgetattr(input_fd, &settings) == 0) {
        state.saved = settings;
        settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
        settings.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT);
        settings.c_cc[VMIN] = 1;
        settings.c_cc[VTIME] = 0;
        state.raw = settings;
        state.has_termios = true;
        raw_input_ = tcsetattr(input_fd, TCSANOW, &settings) == 0;
    }
    for (int signal_number : ending_signals) install(signal_number, on_ending_signal);
    for (int signal_number : crash_signals) install(signal_number, on_ending_signal);
    install(SIGTSTP, on_stop);
    install(SIGCONT, on_continue);
    install(SIGWINCH, on_resize);
}

TerminalSession::~TerminalSession() {
    restore();
    for (int signal_number : ending_signals) ::signal(signal_number, SIG_DFL);
    for (int signal_number : crash_signals) ::signal(signal_number, SIG_DFL);
    ::signal(SIGTSTP, SIG_DFL);
    ::signal(SIGCONT, SIG_DFL);
    ::signal(SIGWINCH, SIG_DFL);
    state = SignalState{};
    session_open = false;
}

void TerminalSession::restore() {
    if (restored_) return;
    restored_ = true;
    write_restore_sequence();
    restore_termios();
    state.has_termios = false;
    state.alternate_screen = 0;
    state.kitty_keyboard = 0;
}

void TerminalSession::set_alternate_screen(bool active) {
    state.alternate_screen = active;
}
void TerminalSession::set_kitty_keyboard_pushed(bool pushed) {
    state.kitty_keyboard = pushed;
}

bool TerminalSession::take_resized() {
    const bool resized = state.resized != 0;
    state.resized = 0;
    return resized;
}

bool TerminalSession::take_resumed() {
    const bool resumed = state.resumed != 0;
    state.resumed = 0;
    return resumed;
}

WriteResult TerminalSession::write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t count = ::write(output_fd_, bytes.data(), bytes.size());
        if (count > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(count));
            continue;
        }
        if (count < 0 && errno == EINTR) continue;
        if (count < 0 && errno == EAGAIN) {  // an output someone left non-blocking
            pollfd request{output_fd_, POLLOUT, 0};
            ::poll(&request, 1, 100);
            continue;
        }
        return WriteResult::failed;  // EPIPE, EIO: the terminal is gone
    }
    return WriteResult::written;
}

ReadResult TerminalSession::read(std::string& into, int timeout_ms) {
    pollfd request{input_fd_, POLLIN, 0};
    const int ready = ::poll(&request, 1, timeout_ms);
    if (ready <= 0) return ReadResult::nothing;
    if (request.revents & POLLNVAL) return ReadResult::ended;
    char buffer[4096];
    const ssize_t count = ::read(input_fd_, buffer, sizeof buffer);
    if (count > 0) {
        into.append(buffer, static_cast<std::size_t>(count));
        return ReadResult::data;
    }
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) return ReadResult::nothing;
    return ReadResult::ended;
}

std::optional<TerminalSize> TerminalSession::size() const {
    winsize window{};
    if (ioctl(output_fd_, TIOCGWINSZ, &window) != 0 || window.ws_col == 0 || window.ws_row == 0) {
        return std::nullopt;
    }
    return TerminalSize{window.ws_col, window.ws_row, window.ws_xpixel, window.ws_ypixel};
}

}  // namespace zorblane
