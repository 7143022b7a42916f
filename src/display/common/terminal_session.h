// SPDX-License-Identifier: GPL-2.0-or-later
// Owns the terminal while the program runs: raw, unechoed input with Ctrl-C, Ctrl-Z and Ctrl-\ as
// keys, and a restore that puts back what was found (termios, the alternate screen, the kitty
// keyboard mode, colours, the cursor) on every way out: a normal end, SIGTERM, SIGHUP, SIGINT
// and SIGQUIT from outside (after which the process dies of that signal), a crash as far as a
// signal handler can, and a stop with SIGTSTP (raw mode comes back on SIGCONT). The signal
// handlers can serve one terminal only, so a process has at most one session at a time: a second
// is refused, and whoever needs the terminal is handed the one there is.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zorblane {

struct TerminalSize {
    int columns = 80, rows = 25;
    int pixel_width = 0, pixel_height = 0;  // of the text area; 0 when the terminal does not say
};

enum class WriteResult { written, failed };
// Whether the restore also writes escape sequences (cursor, colours, screens), or only puts
// termios back, for displays that never sent any.
enum class RestoreSequences { write, none };
enum class ReadResult { nothing, data, ended };

// Thrown when a session is opened while another is open.
class SecondTerminalSession : public std::logic_error {
  public:
    SecondTerminalSession() : std::logic_error("a terminal session is already open") {}
};

class TerminalSession {
  public:
    // input_fd is put into raw mode if it is a terminal; output goes to output_fd. Throws
    // SecondTerminalSession while another session is open.
    TerminalSession(int input_fd, int output_fd,
                    RestoreSequences sequences = RestoreSequences::write);
    ~TerminalSession();
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    bool input_is_terminal() const { return raw_input_; }
    bool output_is_terminal() const { return output_terminal_; }

    // Writes everything, waiting while the terminal is slow; failed once the terminal has gone.
    WriteResult write(std::string_view bytes);
    // Reads what is waiting, without waiting (or up to timeout_ms for the first byte).
    ReadResult read(std::string& into, int timeout_ms = 0);
    std::optional<TerminalSize> size() const;

    // What the restore must undo besides termios; kept in step by the display.
    void set_alternate_screen(bool active);
    void set_kitty_keyboard_pushed(bool pushed);

    // True once after the terminal was resized, or after the process was stopped and continued
    // (its screen may then hold anything).
    bool take_resized();
    bool take_resumed();

    // Writes the restore sequence and puts termios back. Safe to call more than once.
    void restore();

  private:
    int input_fd_;
    int output_fd_;
    bool raw_input_ = false;
    bool output_terminal_ = false;
    bool restored_ = false;
};

}  // namespace zorblane
