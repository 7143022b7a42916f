// SPDX-License-Identifier: GPL-2.0-or-later
// Owns the terminal while the program runs: raw, unechoed input with Ctrl-C, Ctrl-Z and Ctrl-\ as
// keys, and a restore that puts back what was found (termios, the alternate screen, the kitty
// keyboard mode, colours, the cursor) on every way out: a normal end, SIGTERM, SIGHUP, SIGINT
// and SIGQUIT from outside (after which the process dies of that signal), a crash as far as a
// signal handler can, and a stop with SIGTSTP. The signal handlers can serve one terminal only,
// so a process has at most one session at a time: a second is refused, and whoever needs the
// terminal is handed the one there is.
//
// Writes with a deadline (the restore a signal writes, the last ones at the end, any once an
// ending signal is held) go through a non-blocking descriptor of the terminal's own, so that a
// terminal that has stopped reading never holds the program. A write without one waits for the
// terminal as long as it takes, but reads the input meanwhile and hands it to whoever reads keys:
// once a key waits and the terminal has taken nothing for a moment, the write is cut short, so
// that Escape still ends a run on a terminal that has stalled. The restore discards what the
// terminal has not taken (tcflush) when it would not fit otherwise, so that it always lands.
//
// Job control: a session that writes escape sequences takes SIGTSTP in its owner's loop
// (handle_job_control): the terminal is given back and the process stops, unless its process
// group is orphaned, where the kernel would discard the stop and the signal is ignored without
// touching the terminal. After SIGCONT nothing is drawn until the process is the terminal's
// foreground group again (a `kill -CONT` without `fg` leaves it in the background).
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zorblane {

struct TerminalSize {
    int columns = 80, rows = 25;
    int pixel_width = 0, pixel_height = 0;  // of the text area; 0 when the terminal does not say
};

// cut_short: given up on a terminal that took nothing while a key waited, or that had stalled
// before; part of it may be out, a sequence unfinished (the next write ends it first).
enum class WriteResult { written, failed, cut_short };
// What a write that waits does once keys have come: waits on, or is cut short.
enum class WhileWriting { wait, cut_short };
// Whether the restore also writes escape sequences (cursor, colours, screens), or only puts
// termios back, for displays that never sent any.
enum class RestoreSequences { write, none };
enum class ReadResult { nothing, data, ended };
enum class JobControl { running, resumed };

// Thrown when a session is opened while another is open.
class SecondTerminalSession : public std::logic_error {
  public:
    SecondTerminalSession() : std::logic_error("a terminal session is already open") {}
};

class TerminalSession {
  public:
    using Clock = std::chrono::steady_clock;
    // The longest the restore waits for a terminal that does not take its bytes.
    static constexpr std::chrono::milliseconds restore_deadline{500};
    // How long a terminal may take nothing before a write with a key waiting is cut short, and
    // before the restore discards what the terminal has not taken.
    static constexpr std::chrono::milliseconds stall_patience{250};
    // Takes the input read while a write waits (empty: only asks) and says whether a key now
    // waits for the program, which cuts the write short.
    using InputReader = std::function<WhileWriting(std::string_view bytes)>;

    // input_fd is put into raw mode if it is a terminal; output goes to output_fd. Throws
    // SecondTerminalSession while another session is open.
    TerminalSession(int input_fd, int output_fd,
                    RestoreSequences sequences = RestoreSequences::write);
    ~TerminalSession();
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    bool input_is_terminal() const { return raw_input_; }
    bool output_is_terminal() const { return output_terminal_; }

    // Writes everything, waiting while the terminal is slow (up to the deadline, if one is
    // given, and up to the restore's once an ending signal is held); failed once the terminal
    // has gone or the deadline has passed. Without a deadline, cut_short as the class comment
    // says; once one was, every write (with a deadline too) to a terminal still taking nothing
    // is cut short after stall_patience whether or not a key waits, until it takes bytes again.
    WriteResult write(std::string_view bytes, std::optional<Clock::time_point> deadline = {});
    // Who gets the input that arrives while a write waits; none: the input waits unread.
    void read_while_writing(InputReader reader) { input_reader_ = std::move(reader); }
    // Reads what is waiting, without waiting (or up to timeout_ms for the first byte).
    ReadResult read(std::string& into, int timeout_ms = 0);
    std::optional<TerminalSize> size() const;

    // What the restore must undo besides termios; kept in step by the display.
    void set_alternate_screen(bool active);
    void set_kitty_keyboard_pushed(bool pushed);
    bool kitty_keyboard_pushed() const;
    // Whether the alternate screen is (still) up, as the display last said.
    bool alternate_screen() const;
    // While a write that begins and ends a synchronized update is under way.
    void set_synchronized_update(bool open);

    // True once after the terminal was resized.
    bool take_resized();
    // Stops the process if SIGTSTP asked for it, and after a SIGCONT waits until the process
    // owns the terminal again; resumed means the screen may now hold anything and modes pushed
    // were popped, so everything is to be drawn and pushed anew. Call it often (at every frame
    // and key poll).
    JobControl handle_job_control();
    // Whether SIGTSTP asked for a stop that handle_job_control is yet to make.
    bool stop_requested() const;

    // Writes the restore sequence and puts termios back. Safe to call more than once.
    void restore();

  private:
    int input_fd_;
    int read_fd_ = -1;  // a non-blocking descriptor of the input's terminal, where one opens
    int output_fd_;
    bool raw_input_ = false;
    bool output_terminal_ = false;
    bool restored_ = false;
    InputReader input_reader_;
};

}  // namespace zorblane
