// SPDX-License-Identifier: GPL-2.0-or-later
// Raw mode, restore strings and the signal handlers that use them. Everything a handler touches
// is in the static state below and is used with async-signal-safe calls only.
#include "display/common/terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>

#include "display/common/ending_signals.h"
#include "display/common/process_group.h"

namespace zorblane {
namespace {

struct SignalState {
    int input_fd = -1;
    int output_fd = -1;
    int write_fd = -1;          // output_fd, or a non-blocking descriptor of the same terminal
    bool own_write_fd = false;  // write_fd was opened here and is closed here
    termios saved{};
    termios raw{};
    bool has_termios = false;
    bool write_sequences = true;
    volatile sig_atomic_t alternate_screen = 0;
    volatile sig_atomic_t kitty_keyboard = 0;
    volatile sig_atomic_t synchronized_update = 0;
    volatile sig_atomic_t resized = 0;
    volatile sig_atomic_t resumed = 0;
    volatile sig_atomic_t stop_requested = 0;
    volatile sig_atomic_t mid_write = 0;  // part of a write is out: a sequence may be unfinished
    volatile sig_atomic_t stalled = 0;    // a write was cut short and nothing was taken since
};
SignalState state;
std::atomic<bool> session_open{false};

constexpr int ending_signals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr int crash_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

long long monotonic_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// How a write ended.
enum class Written { all, failed, cut_short };

// The input a write that may wait reads meanwhile, for the reader it hands it to.
struct WaitingInput {
    int fd = -1;  // non-blocking
    const TerminalSession::InputReader* reader = nullptr;
};

// Waits up to wait_ms for room on fd, reading the input meanwhile; key_waiting becomes true once
// the reader says a key waits (asked at every step, so that a lone Escape settles), and the
// input is left alone (fd -1) once it has ended.
void wait_reading_input(int fd, WaitingInput& input, long long wait_ms, bool& key_waiting) {
    pollfd requests[2] = {{fd, POLLOUT, 0}, {input.fd, POLLIN, 0}};
    const int ready = ::poll(requests, input.fd >= 0 ? 2 : 1, static_cast<int>(wait_ms));
    std::string_view bytes;
    char buffer[4096];
    if (ready > 0 && input.fd >= 0 && requests[1].revents != 0) {
        const ssize_t count = ::read(input.fd, buffer, sizeof buffer);
        if (count > 0) {
            bytes = std::string_view(buffer, static_cast<std::size_t>(count));
        } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
            input.fd = -1;  // a hang-up: the output fails next, or the display's own read sees it
        }
    }
    if ((*input.reader)(bytes) == WhileWriting::cut_short) key_waiting = true;
}

// Writes all of text unless the terminal fails or deadline_ms (on the monotonic clock, < 0 for
// none) passes first. Without a deadline the write may wait in the kernel, a whole frame in one
// call, or, given the input, through the non-blocking descriptor, reading the input while the
// terminal takes nothing and cut short as TerminalSession::write says. With a deadline it goes
// through the non-blocking descriptor, or where there is none, only while poll says there is
// room and in small pieces, so that even then it cannot hang for long.
Written write_until(const char* text, std::size_t left, long long deadline_ms,
                    WaitingInput input = {}) {
    long long last_taken = monotonic_ms();
    bool key_waiting = false;
    while (left > 0) {
        if ((key_waiting || state.stalled) &&
            monotonic_ms() - last_taken >= TerminalSession::stall_patience.count()) {
            state.stalled = 1;
            return Written::cut_short;
        }
        // Continued in the background after a stop the program could not see (SIGSTOP): the
        // rest would land on the shell's screen. It is given up; everything is drawn anew once
        // the program has the terminal again.
        if (state.resumed && !owns_terminal(state.output_fd)) return Written::all;
        // An ending signal held (it cut a waiting write short) while the terminal takes nothing:
        // the wait gets a deadline.
        if (deadline_ms < 0 && HeldEndingSignals::received() != 0)
            deadline_ms = monotonic_ms() + TerminalSession::restore_deadline.count();
        const bool may_wait = deadline_ms < 0;
        const bool reading = may_wait && input.reader && state.own_write_fd;
        const int fd = may_wait && !reading ? state.output_fd : state.write_fd;
        const bool guarded = !may_wait && !state.own_write_fd;
        const long long wait = may_wait ? 100 : deadline_ms - monotonic_ms();
        if (wait <= 0) return Written::failed;
        if (guarded) {
            pollfd request{fd, POLLOUT, 0};
            const int ready = ::poll(&request, 1, static_cast<int>(std::min(wait, 100LL)));
            if (ready == 0 || (ready < 0 && errno == EINTR)) continue;
            if (ready < 0 || (request.revents & (POLLERR | POLLHUP | POLLNVAL)))
                return Written::failed;
        }
        const std::size_t piece = guarded ? std::min<std::size_t>(left, 128) : left;
        const ssize_t count = ::write(fd, text, piece);
        if (count > 0) {
            text += count;
            left -= static_cast<std::size_t>(count);
            last_taken = monotonic_ms();
            state.stalled = 0;
            continue;
        }
        if (count < 0 && errno == EINTR) continue;
        if (count < 0 && errno == EAGAIN && reading) {
            wait_reading_input(fd, input, wait, key_waiting);
            continue;
        }
        if (count < 0 && errno == EAGAIN) {  // the twin, or an output someone left non-blocking
            pollfd request{fd, POLLOUT, 0};
            ::poll(&request, 1, static_cast<int>(std::min(wait, 100LL)));
            continue;
        }
        return Written::failed;  // EPIPE, EIO: the terminal is gone
    }
    return Written::all;
}

// Appends text to a sequence being put together in place (no allocation: a signal handler, or
// a program out of memory, writes it).
struct SequenceBuffer {
    char bytes[64];
    std::size_t size = 0;
    void add(const char* text) {
        const std::size_t length = std::strlen(text);
        if (size + length > sizeof bytes) return;
        std::memcpy(bytes + size, text, length);
        size += length;
    }
};

// Ends a sequence a signal or a cut write may have left unfinished, ends a synchronized update
// cut short (only then: kitty logs an end without a start), pops the kitty keyboard mode, leaves
// the alternate screen, and only then resets colours (leaving the alternate screen puts back the
// colours of when it was entered) and shows the cursor.
SequenceBuffer restore_sequence(bool cut) {
    SequenceBuffer sequence;
    if (cut) sequence.add("\x1b\\");  // ST ends a sixel or kitty string
    if (state.synchronized_update) sequence.add("\x1b[?2026l");
    if (state.kitty_keyboard) sequence.add("\x1b[<u");
    if (state.alternate_screen) sequence.add("\x1b[?1049l");
    sequence.add("\x1b[0m\x1b[?25h");
    return sequence;
}

// A terminal that has taken nothing for a while gets the restore anyway: what it was sent and
// has not taken is discarded, and the restore, ending whatever that cut short, goes in its place.
void write_restore_sequence() {
    if (state.write_fd < 0 || !state.write_sequences) return;
    const long long start = monotonic_ms();
    const SequenceBuffer sequence = restore_sequence(state.mid_write != 0);
    if (write_until(sequence.bytes, sequence.size,
                    start + TerminalSession::stall_patience.count()) == Written::all)
        return;
    tcflush(state.write_fd, TCOFLUSH);
    const SequenceBuffer again = restore_sequence(true);
    write_until(again.bytes, again.size, start + TerminalSession::restore_deadline.count());
}

int terminal_fd() {
    return state.has_termios ? state.input_fd : state.output_fd;
}

void restore_termios() {
    if (state.has_termios) tcsetattr(state.input_fd, TCSANOW, &state.saved);
}

void on_ending_signal(int signal_number) {
    const int saved_errno = errno;
    // A process in the background (stopped, then continued without fg) leaves the terminal to
    // whoever has it now.
    if (owns_terminal(terminal_fd())) {
        write_restore_sequence();
        restore_termios();
        // Answers to the display's queries that came but were not read would reach the shell
        // as typed text.
        if (state.has_termios && state.write_sequences) tcflush(state.input_fd, TCIFLUSH);
    }
    ::signal(signal_number, SIG_DFL);
    ::raise(signal_number);  // delivered on return, with the default action: the usual status
    errno = saved_errno;
}

void on_stop(int);

void set_stop_handler() {
    struct sigaction action {};
    action.sa_handler = on_stop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTSTP, &action, nullptr);
}

void on_stop(int) {
    if (state.write_sequences) {  // the session's owner stops at its next frame or key poll
        state.stop_requested = 1;
        return;
    }
    const int saved_errno = errno;
    if (owns_terminal(terminal_fd())) restore_termios();
    ::signal(SIGTSTP, SIG_DFL);
    ::raise(SIGTSTP);
    errno = saved_errno;
}

void on_continue(int) {
    state.resumed = 1;
    if (state.write_sequences) return;  // the owner puts raw mode back once it owns the terminal
    const int saved_errno = errno;
    set_stop_handler();
    if (state.has_termios && owns_terminal(state.input_fd))
        tcsetattr(state.input_fd, TCSANOW, &state.raw);
    errno = saved_errno;
}

void on_resize(int) {
    state.resized = 1;
}

void install(int signal_number, void (*handler)(int)) {
    // While recordings hold the ending signals, their hold stays in force from the start (the
    // terminal's probe included) and this restore serves the signal that abandons them.
    if (handler == on_ending_signal && pass_on_held_signal(signal_number, handler)) return;
    // A signal ignored by whoever started the program (nohup ignores SIGHUP) stays ignored.
    struct sigaction current {};
    if (sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags =
        signal_number == SIGWINCH || signal_number == SIGCONT || signal_number == SIGTSTP
            ? SA_RESTART
            : 0;
    sigaction(signal_number, &action, nullptr);
}

// A descriptor of the same terminal with O_NONBLOCK on it alone: setting the flag on the
// descriptor the program was given would change it for the shell that shares it. access:
// O_RDONLY or O_WRONLY.
int non_blocking_twin(int fd, int access) {
    char path[256];
    if (ttyname_r(fd, path, sizeof path) != 0) return -1;
    const int twin = ::open(path, access | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (twin < 0) return -1;
    struct stat given {
    }, opened{};
    if (fstat(fd, &given) != 0 || fstat(twin, &opened) != 0 || given.st_rdev != opened.st_rdev) {
        ::close(twin);
        return -1;
    }
    return twin;
}

// Stops the process as SIGTSTP's default action would, and returns once it is continued.
void stop_now() {
    end_by_signal(SIGTSTP);
    set_stop_handler();
}

}  // namespace

TerminalSession::TerminalSession(int input_fd, int output_fd, RestoreSequences sequences)
    : input_fd_(input_fd), output_fd_(output_fd), output_terminal_(isatty(output_fd) != 0) {
    if (session_open.exchange(true)) throw SecondTerminalSession();
    state.input_fd = input_fd;
    state.output_fd = output_fd;
    state.write_fd = output_fd;
    if (output_terminal_) {
        if (const int twin = non_blocking_twin(output_fd, O_WRONLY); twin >= 0) {
            state.write_fd = twin;
            state.own_write_fd = true;
        }
    }
    state.write_sequences = sequences == RestoreSequences::write;
    // Reads never wait once poll has said a byte is there: the shell may have taken it meanwhile
    // (it reads the terminal while the program is stopped), and a blocking read would then wait
    // for the next key.
    if (isatty(input_fd)) read_fd_ = non_blocking_twin(input_fd, O_RDONLY);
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
    for (int signal_number : ending_signals) {
        if (!pass_on_held_signal(signal_number, SIG_DFL)) ::signal(signal_number, SIG_DFL);
    }
    for (int signal_number : crash_signals) ::signal(signal_number, SIG_DFL);
    ::signal(SIGTSTP, SIG_DFL);
    ::signal(SIGCONT, SIG_DFL);
    ::signal(SIGWINCH, SIG_DFL);
    if (state.own_write_fd) ::close(state.write_fd);
    if (read_fd_ >= 0) ::close(read_fd_);
    state = SignalState{};
    session_open = false;
}

void TerminalSession::restore() {
    if (restored_) return;
    restored_ = true;
    if (owns_terminal(terminal_fd())) {
        write_restore_sequence();
        restore_termios();
    }
    state.has_termios = false;
    state.alternate_screen = 0;
    state.kitty_keyboard = 0;
    state.synchronized_update = 0;
}

void TerminalSession::set_alternate_screen(bool active) {
    state.alternate_screen = active;
}
void TerminalSession::set_synchronized_update(bool open) {
    state.synchronized_update = open;
}
void TerminalSession::set_kitty_keyboard_pushed(bool pushed) {
    state.kitty_keyboard = pushed;
}
bool TerminalSession::kitty_keyboard_pushed() const {
    return state.kitty_keyboard != 0;
}
bool TerminalSession::alternate_screen() const {
    return state.alternate_screen != 0;
}

bool TerminalSession::take_resized() {
    const bool resized = state.resized != 0;
    state.resized = 0;
    return resized;
}

bool TerminalSession::stop_requested() const {
    return state.stop_requested != 0;
}

JobControl TerminalSession::handle_job_control() {
    if (state.stop_requested) {
        state.stop_requested = 0;
        // An orphaned group's stop would be discarded by the kernel after the terminal had been
        // given back; no shell is there to continue it either.
        if (!process_group_orphaned()) {
            if (owns_terminal(terminal_fd())) {
                write_restore_sequence();
                restore_termios();
            }
            state.alternate_screen = 0;
            state.kitty_keyboard = 0;
            stop_now();
            state.resumed = 1;
        }
    }
    if (!state.resumed) return JobControl::running;
    state.resumed = 0;
    // Continued without fg: the shell has the terminal, and a write would land on its prompt.
    while (!owns_terminal(terminal_fd())) {
        if (state.stop_requested) {
            state.stop_requested = 0;
            stop_now();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (state.has_termios) tcsetattr(state.input_fd, TCSANOW, &state.raw);
    return JobControl::resumed;
}

WriteResult TerminalSession::write(std::string_view bytes,
                                   std::optional<Clock::time_point> deadline) {
    long long deadline_ms = -1;
    if (deadline) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now());
        deadline_ms = monotonic_ms() + std::max<long long>(0, left.count());
    }
    WaitingInput input;
    if (input_reader_ && read_fd_ >= 0) input = {read_fd_, &input_reader_};
    // A write cut short may have left a control string open, which would swallow this one.
    if (state.mid_write) {
        const Written ended = write_until("\x1b\\", 2, deadline_ms, input);
        if (ended != Written::all)
            return ended == Written::failed ? WriteResult::failed : WriteResult::cut_short;
    }
    state.mid_write = 1;
    const Written written = write_until(bytes.data(), bytes.size(), deadline_ms, input);
    if (written == Written::cut_short) return WriteResult::cut_short;  // still mid-write
    state.mid_write = 0;
    return written == Written::all ? WriteResult::written : WriteResult::failed;
}

ReadResult TerminalSession::read(std::string& into, int timeout_ms) {
    pollfd request{input_fd_, POLLIN, 0};
    const int ready = ::poll(&request, 1, timeout_ms);
    if (ready <= 0) return ReadResult::nothing;
    if (request.revents & POLLNVAL) return ReadResult::ended;
    char buffer[4096];
    const ssize_t count = ::read(read_fd_ >= 0 ? read_fd_ : input_fd_, buffer, sizeof buffer);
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
