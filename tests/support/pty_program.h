// SPDX-License-Identifier: GPL-2.0-or-later
// Runs the program on a pseudo-terminal the test holds the other end of: what it writes is read
// back, keys and answers are written to it, and the window size can change under it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace zorblane::testing {

class PtyProgram {
  public:
    PtyProgram(const std::vector<std::string>& arguments, int columns, int rows);
    ~PtyProgram();
    PtyProgram(const PtyProgram&) = delete;
    PtyProgram& operator=(const PtyProgram&) = delete;

    // Reads what the program wrote until text appears or the timeout passes.
    bool wait_for(const std::string& text,
                  std::chrono::milliseconds timeout = std::chrono::seconds(10));
    void write(const std::string& bytes);
    // The window size in cells and, where given, in pixels.
    void resize(int columns, int rows, int pixel_width = 0, int pixel_height = 0);
    // Closes the terminal's other end, as when a terminal window or an SSH connection goes away.
    void hang_up();
    // The exit status as the shell shows it (128 + signal for a signal), or -1 on timeout. With
    // Reading::stopped the output is left unread meanwhile, as by a terminal that has stalled.
    enum class Reading { on, stopped };
    int wait_for_exit(std::chrono::milliseconds timeout = std::chrono::seconds(10),
                      Reading reading = Reading::on);
    const std::string& output() const { return output_; }
    pid_t pid() const { return child_; }
    // The terminal's local modes (ICANON, ECHO, ISIG, ...) as the program left them.
    unsigned local_modes() const;

  private:
    void read_available(int timeout_ms);

    int master_ = -1;
    pid_t child_ = -1;
    std::string output_;
};

}  // namespace zorblane::testing
