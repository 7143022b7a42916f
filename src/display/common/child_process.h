// SPDX-License-Identifier: GPL-2.0-or-later
// A child process the displays start for a question or a job (tmux, ffmpeg, the renderer's
// check): started without a shell, given the descriptors it is told and whatever of this
// process's is not closed on exec, its output read and its end awaited up to a deadline that no
// call waits past, and killed and reaped when it is let go of.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace zorblane {

// Where one of a child's standard descriptors leads.
enum class ChildStream {
    inherited,  // the same as this process's
    null,       // /dev/null
    // A pipe to this process: what the child reads for its input, or takes its output. This
    // process's end does not block. For input and output only.
    pipe,
};

// The signals a child starts with.
enum class ChildSignals {
    inherited,  // this process's mask, and the signals it ignores stay ignored
    // None blocked, and the usual actions for those the terminal session and the recordings
    // catch or ignore (SIGPIPE, SIGCHLD and SIGWINCH among them).
    usual,
};

enum class ChildGroup {
    this_process,  // in this process's group, so it gets the terminal's Ctrl-C too
    own,           // a group of its own, killed whole
};

struct ChildStart {
    // The program first: found on PATH unless it has a slash, as execvp finds it.
    std::vector<std::string> arguments;
    ChildStream input = ChildStream::inherited;
    ChildStream output = ChildStream::inherited;
    ChildStream errors = ChildStream::inherited;
    // Descriptors of this process the child gets under these numbers, given after the three
    // above (so an error output given here replaces what errors says).
    std::vector<std::pair<int, int>> descriptors;  // this process's, the child's
    ChildSignals signals = ChildSignals::inherited;
    ChildGroup group = ChildGroup::this_process;
};

// Why a child could not start: errno's code, and whether the program itself could not be run
// (rather than the descriptors made for it).
class ChildStartError : public std::system_error {
  public:
    enum class Step { descriptors, program };
    ChildStartError(Step step, int error);
    Step step() const { return step_; }

  private:
    Step step_;
};

// How far reading the child's output got.
enum class ChildOutput {
    ended,       // the child closed it
    enough,      // as many bytes as were asked for have come
    incomplete,  // neither, by the deadline (or for now)
};

class ChildProcess {
  public:
    using Clock = std::chrono::steady_clock;

    // Throws ChildStartError.
    static ChildProcess spawn(const ChildStart& start);
    // A copy of this process (fork, no exec) that gives answer's bytes as its output and ends
    // at once, without tidying up (no destructors, no atexit): for a question whose answer
    // would leave what it loaded behind for the rest of the run. Its error output is /dev/null;
    // the rest is inherited. Throws ChildStartError.
    static ChildProcess fork_answering(const std::function<std::string()>& answer);

    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    // Closes this process's ends of the pipes, then kills the child unless it has been reaped,
    // and reaps it.
    ~ChildProcess();

    pid_t pid() const { return pid_; }
    int input() const { return input_; }  // the pipe's end the child reads, or -1

    // Appends the child's output to into until it ends, into holds enough bytes or the deadline
    // passes; never waits past the deadline, whatever the child does.
    ChildOutput read_until(std::string& into, Clock::time_point deadline, std::size_t enough);
    // The same without waiting: what has come so far.
    ChildOutput read_available(std::string& into, std::size_t enough);
    // Gives up the child's input (closes this process's end), so it sees the end of it.
    void close_input();

    // The child's wait status once it has ended, after which it is reaped; nothing while it
    // runs. A child this process cannot wait for (another has reaped it) counts as having
    // exited with status 0.
    std::optional<int> try_wait();
    // The same, waiting until the child ends or the deadline passes, whichever comes first.
    std::optional<int> wait_until(Clock::time_point deadline);
    // Kills the child (its group when it has one of its own) unless it has been reaped, and
    // reaps it; its wait status.
    int kill();

  private:
    ChildProcess(pid_t pid, ChildGroup group, int input, int output)
        : pid_(pid), group_(group), input_(input), output_(output) {}
    void close_pipes();

    pid_t pid_ = -1;
    ChildGroup group_ = ChildGroup::this_process;
    int input_ = -1;   // what this process writes to the child
    int output_ = -1;  // what this process reads from the child
    std::optional<int> status_;
};

// Whether a wait status says the child exited with status 0.
bool exited_well(int status);

}  // namespace zorblane
