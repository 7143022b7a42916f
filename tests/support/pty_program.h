// SPDX-License-Identifier: GPL-2.0-or-later
// Runs the program on a pseudo-terminal the test holds the other end of: what it writes is read
// back, keys and answers are written to it, and the window size can change under it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace zorblane::testing {

// What the terminal tells the program of itself: its TERM and its window's size in pixels (0
// where it says none), as a terminal emulator, or ssh from one, sets them.
struct PtyTerminal {
    std::string term = "xterm-256color";
    int pixel_width = 0, pixel_height = 0;
};

class PtyProgram {
  public:
    PtyProgram(const std::vector<std::string>& arguments, int columns, int rows,
               const PtyTerminal& terminal = {});
    ~PtyProgram();
    PtyProgram(const PtyProgram&) = delete;
    PtyProgram& operator=(const PtyProgram&) = delete;

    // Reads what the program wrote until text appears or the timeout passes.
    bool wait_for(const std::string& text,
                  std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // With Reading::stopped the output is left unread meanwhile (a key typed at a terminal that
    // has stalled), and bytes the program does not take in 10 s fail the test.
    enum class Reading { on, stopped };
    void write(const std::string& bytes, Reading reading = Reading::on);
    // What the program wrote since the last call, all of it, read as soon as it is there: at
    // once, or after up to timeout_ms for the first bytes. Its terminal never fills meanwhile.
    std::string take_output(int timeout_ms);
    // Whether the program's side has closed (it ended) and all it wrote has been read.
    bool output_ended() const { return output_ended_; }
    // The window size in cells and, where given, in pixels.
    void resize(int columns, int rows, int pixel_width = 0, int pixel_height = 0);
    // Closes the terminal's other end, as when a terminal window or an SSH connection goes away.
    void hang_up();
    // The exit status as the shell shows it (128 + signal for a signal), or -1 on timeout. With
    // Reading::stopped the output is left unread meanwhile, as by a terminal that has stalled.
    int wait_for_exit(std::chrono::milliseconds timeout = std::chrono::seconds(10),
                      Reading reading = Reading::on);
    const std::string& output() const { return output_; }
    pid_t pid() const { return child_; }
    // The terminal's local modes (ICANON, ECHO, ISIG, ...) as the program left them.
    unsigned local_modes() const;

  private:
    // Reads what is there, waiting up to timeout_ms for it; false when nothing came.
    bool read_available(int timeout_ms);

    int master_ = -1;
    pid_t child_ = -1;
    std::string output_;
    bool output_ended_ = false;
};

}  // namespace zorblane::testing
