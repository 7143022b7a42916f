// SPDX-License-Identifier: GPL-2.0-or-later
// Running the program on a pseudo-terminal, reading what it writes and answering it.
#include "support/pty_program.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace zorblane::testing {

// Starts a program on a new pseudo-terminal and plays the terminal's part from the master side.
// The child gets a fixed environment and is replaced by the program; the parent keeps master_ and
// child_, each -1 once given up. What is read goes through read_available() into output_, which
// wait_for() searches and take_output() empties. Reading is left to these calls, with no thread
// behind them, so a program that writes much stalls unless one of them is running.
PtyProgram::PtyProgram(const std::vector<std::string>& arguments, int columns, int rows,
                       const PtyTerminal& terminal) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_xpixel = static_cast<unsigned short>(terminal.pixel_width);
    size.ws_ypixel = static_cast<unsigned short>(terminal.pixel_height);
    child_ = forkpty(&master_, nullptr, nullptr, &size);
    if (child_ == 0) {
        setenv("TERM", terminal.term.c_str(), 1);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("COLORTERM");
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        // execv needs the closing null. The pointers refer to the caller's strings, which stay
        // valid until the program replaces this process.
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv fails; 127 is the shell's status for a command not found. _exit
        // keeps the child from running the test program's exit handlers.
        _exit(127);
    }
    // Writes must not block on a terminal whose program has stopped reading; reads are polled.
    if (master_ >= 0) fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtyProgram::~PtyProgram() {
    // wait_for_exit() sets child_ to -1 once it has reaped the child, so an id that may since
    // belong to another process is not killed.
    if (child_ > 0) {
        kill(child_, SIGKILL);
        waitpid(child_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
}

bool PtyProgram::read_available(int timeout_ms) {
    if (master_ < 0 || output_ended_) {
        // Sleeps although nothing can come, so that callers looping until a deadline do not spin.
        if (timeout_ms > 0) poll(nullptr, 0, timeout_ms);
        return false;
    }
    pollfd request{master_, POLLIN, 0};
    if (poll(&request, 1, timeout_ms) <= 0) return false;
    char buffer[65536];
    const ssize_t count = read(master_, buffer, sizeof buffer);
    // Linux says EIO once the last holder of the program's side has closed it.
    if (count == 0 || (count < 0 && errno == EIO)) output_ended_ = true;
    if (count <= 0) return false;
    output_.append(buffer, static_cast<std::size_t>(count));
    return true;
}

std::string PtyProgram::take_output(int timeout_ms) {
    // Output already held, say from a wait_for(), is returned without waiting for more.
    if (read_available(output_.empty() ? timeout_ms : 0)) {
        while (read_available(0)) {
        }
    }
    return std::exchange(output_, {});
}

bool PtyProgram::wait_for(const std::string& text, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Searches all output kept so far, so text that came before the call is found at once. Nothing
    // is removed.
    while (output_.find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        read_available(10);
    }
    return true;
}

void PtyProgram::write(const std::string& bytes, Reading reading) {
    // A program that has stopped reading its terminal fills it; the test then fails instead of
    // waiting for room that never comes.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::size_t written = 0;
    while (written < bytes.size()) {
        if (master_ < 0) {
            ADD_FAILURE() << "keys written to a terminal that has hung up";
            return;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            ADD_FAILURE() << "the program took " << written << " of " << bytes.size()
                          << " bytes from its terminal in 10 s";
            return;
        }
        // Small pieces let the program's output be read in between. The terminal may take fewer
        // bytes than offered, hence the count kept in written.
        const ssize_t count = ::write(master_, bytes.data() + written,
                                      std::min<std::size_t>(bytes.size() - written, 1024));
        if (count > 0) {
            written += static_cast<std::size_t>(count);
        } else if (count < 0 && errno != EAGAIN && errno != EINTR) {
            ADD_FAILURE() << "cannot write to the program's terminal: " << std::strerror(errno);
            return;
        }
        // Keeps the program's output flowing, so that it never blocks, and waits for room.
        if (reading == Reading::on) {
            // After progress this only looks; when the terminal is full it waits up to 10 ms for
            // output.
            read_available(count > 0 ? 0 : 10);
        } else if (count <= 0) {
            poll(nullptr, 0, 10);
        }
    }
}

// Only the terminal goes: child_ stays, so wait_for_exit() can still tell how the program took it.
void PtyProgram::hang_up() {
    close(master_);
    master_ = -1;
}

unsigned PtyProgram::local_modes() const {
    termios settings{};
    tcgetattr(master_, &settings);
    return settings.c_lflag;
}

void PtyProgram::resize(int columns, int rows, int pixel_width, int pixel_height) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_xpixel = static_cast<unsigned short>(pixel_width);
    size.ws_ypixel = static_cast<unsigned short>(pixel_height);
    // The kernel tells the terminal's foreground processes of a changed size with SIGWINCH.
    ioctl(master_, TIOCSWINSZ, &size);
}

int PtyProgram::wait_for_exit(std::chrono::milliseconds timeout, Reading reading) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        const pid_t done = waitpid(child_, &status, WNOHANG);
        if (done == child_) {
            child_ = -1;
            // A program killed by SIGKILL, signal 9, gives 137.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (reading == Reading::on) {
            read_available(10);
        } else {
            poll(nullptr, 0, 10);
        }
    }
    // The program still runs and child_ is kept, so the caller may wait again; otherwise the
    // destructor kills it.
    return -1;
}

}  // namespace zorblane::testing
