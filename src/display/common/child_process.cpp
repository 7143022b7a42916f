// SPDX-License-Identifier: GPL-2.0-or-later
// Starting children through posix_spawn (or fork for an answer of this process's own), and the
// bounded reads and waits on them.
#include "display/common/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

// A started child is held as its number, this process's ends of its pipes and, once it has been
// reaped, its wait status. Both ways of starting one close the child's ends here and make the kept
// ends non-blocking, which lets the reads stop when nothing has come and leave the waiting to
// poll. Whichever of try_wait and kill reaps the child first records the status, and from then on
// neither waits for or signals that number again. Moving hands all of this over, so one object at
// a time answers for the child.
extern char** environ;

namespace zorblane {
namespace {

// A pipe whose two ends are closed on exec.
struct Pipe {
    int read = -1, write = -1;
};

// On failure error is set and both ends stay -1; on success error is left as it was.
Pipe make_pipe(int& error) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        error = errno;
        return {};
    }
    return {ends[0], ends[1]};
}

// The -1 left behind makes a second call harmless, so the destructor can follow close_input.
void close_if_open(int& descriptor) {
    if (descriptor >= 0) close(descriptor);
    descriptor = -1;
}

// Adds the flag to those already set. The pipe's other end has flags of its own, so the child's
// reads and writes still block.
void do_not_block(int descriptor) {
    fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) | O_NONBLOCK);
}

// Where the child's descriptor number goes: /dev/null, a pipe's end, or nothing to do.
void add_stream(posix_spawn_file_actions_t& actions, int number, ChildStream stream, int pipe_end) {
    switch (stream) {
        case ChildStream::inherited:
            break;
        case ChildStream::null:
            posix_spawn_file_actions_addopen(&actions, number, "/dev/null",
                                             number == 0 ? O_RDONLY : O_WRONLY, 0);
            break;
        case ChildStream::pipe:
            // The copy made under number is not closed on exec, while the pipe's original ends
            // are.
            posix_spawn_file_actions_adddup2(&actions, pipe_end, number);
            break;
    }
}

}  // namespace

ChildStartError::ChildStartError(Step step, int error)
    : std::system_error(
          error, std::generic_category(),
          step == Step::program ? "cannot run the program" : "cannot make its descriptors"),
      step_(step) {}

ChildProcess ChildProcess::spawn(const ChildStart& start) {
    if (start.arguments.empty()) throw ChildStartError(ChildStartError::Step::program, EINVAL);
    int error = 0;
    Pipe input, output;
    if (start.input == ChildStream::pipe) input = make_pipe(error);
    // Tried only if the first pipe did not fail, so error keeps the first failure's code.
    if (!error && start.output == ChildStream::pipe) output = make_pipe(error);
    if (error) {
        for (int* end : {&input.read, &input.write, &output.read, &output.write})
            close_if_open(*end);
        throw ChildStartError(ChildStartError::Step::descriptors, error);
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    add_stream(actions, 0, start.input, input.read);
    add_stream(actions, 1, start.output, output.write);
    add_stream(actions, 2, start.errors, -1);
    for (const auto& [own, childs] : start.descriptors)
        posix_spawn_file_actions_adddup2(&actions, own, childs);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    short flags = 0;
    // An exec keeps the signal mask and leaves ignored signals ignored, so both have to be reset
    // explicitly for the child.
    if (start.signals == ChildSignals::usual) {
        sigset_t none, usual;
        sigemptyset(&none);
        sigemptyset(&usual);
        for (const int signal_number : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGTTIN,
                                        SIGTTOU, SIGCHLD, SIGWINCH, SIGCONT})
            sigaddset(&usual, signal_number);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &usual);
        flags |= POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    }
    if (start.group == ChildGroup::own) {
        // Group 0 asks for a new group numbered like the child itself, which is why kill can reach
        // it as -pid_.
        posix_spawnattr_setpgroup(&attributes, 0);
        flags |= POSIX_SPAWN_SETPGROUP;
    }
    posix_spawnattr_setflags(&attributes, flags);

    // argv needs writable strings. Its pointers lead into this copy, which must stay unchanged
    // until the spawn has returned.
    std::vector<std::string> arguments = start.arguments;
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = -1;
    // posix_spawnp runs a name with a slash as it stands and never hands a file that is no
    // program to a shell.
    const int spawned = posix_spawnp(&child, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // If this process kept the output's writing end open, reading would never see the end of the
    // child's output.
    close_if_open(input.read);
    close_if_open(output.write);
    // posix_spawnp returns the error's code instead of setting errno.
    if (spawned != 0) {
        close_if_open(input.write);
        close_if_open(output.read);
        throw ChildStartError(ChildStartError::Step::program, spawned);
    }
    if (input.write >= 0) do_not_block(input.write);
    if (output.read >= 0) do_not_block(output.read);
    return ChildProcess(child, start.group, input.write, output.read);
}

ChildProcess ChildProcess::fork_answering(const std::function<std::string()>& answer) {
    int error = 0;
    Pipe output = make_pipe(error);
    if (error) throw ChildStartError(ChildStartError::Step::descriptors, error);
    const pid_t child = fork();
    if (child < 0) {
        error = errno;
        close(output.read);
        close(output.write);
        throw ChildStartError(ChildStartError::Step::program, error);
    }
    if (child == 0) {
        close(output.read);
        const int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0) dup2(quiet, 2);
        const std::string bytes = answer();
        // A write may take only part of the bytes, so each round goes on from where the last one
        // stopped.
        for (std::size_t written = 0; written < bytes.size();) {
            const ssize_t count =
                write(output.write, bytes.data() + written, bytes.size() - written);
            if (count < 0 && errno == EINTR) continue;
            if (count <= 0) break;
            written += static_cast<std::size_t>(count);
        }
        // A plain exit would also flush stdio buffers copied from the parent, whose text could
        // then appear twice.
        _exit(0);
    }
    close(output.write);
    do_not_block(output.read);
    return ChildProcess(child, ChildGroup::this_process, -1, output.read);
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      group_(other.group_),
      input_(std::exchange(other.input_, -1)),
      output_(std::exchange(other.output_, -1)),
      status_(std::exchange(other.status_, std::nullopt)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    // Without this check, assigning an object to itself would kill its own child.
    if (this == &other) return *this;
    close_pipes();
    if (pid_ > 0) kill();
    pid_ = std::exchange(other.pid_, -1);
    group_ = other.group_;
    input_ = std::exchange(other.input_, -1);
    output_ = std::exchange(other.output_, -1);
    status_ = std::exchange(other.status_, std::nullopt);
    return *this;
}

ChildProcess::~ChildProcess() {
    close_pipes();
    if (pid_ > 0) kill();
}

void ChildProcess::close_pipes() {
    close_if_open(input_);
    close_if_open(output_);
}

void ChildProcess::close_input() {
    close_if_open(input_);
}

// What into already holds counts towards enough. The last read may overshoot: with enough at 1000
// and 999 bytes held, up to 1024 more are appended.
ChildOutput ChildProcess::read_available(std::string& into, std::size_t enough) {
    if (output_ < 0) return ChildOutput::incomplete;
    char buffer[1024];
    while (into.size() < enough) {
        const ssize_t got = read(output_, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got == 0) return ChildOutput::ended;
        if (got < 0) return ChildOutput::incomplete;  // nothing more for now
        into.append(buffer, static_cast<std::size_t>(got));
    }
    return ChildOutput::enough;
}

ChildOutput ChildProcess::read_until(std::string& into, Clock::time_point deadline,
                                     std::size_t enough) {
    for (;;) {
        const ChildOutput got = read_available(into, enough);
        if (got != ChildOutput::incomplete) return got;
        // Rounded down, so less than a whole millisecond left counts as 0 and ends the wait.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return ChildOutput::incomplete;
        // A millisecond more than is left, so that the wait never ends just short of it.
        pollfd ready{output_, POLLIN, 0};
        const int polled = poll(&ready, 1, static_cast<int>(left.count()) + 1);
        if (polled < 0 && errno != EINTR) return ChildOutput::incomplete;
        // A descriptor that is not open makes poll return at once, and the loop would spin until
        // the deadline. A hang-up goes round again, and the read reports the end.
        if (polled > 0 && (ready.revents & POLLNVAL)) return ChildOutput::incomplete;
    }
}

std::optional<int> ChildProcess::try_wait() {
    if (status_ || pid_ <= 0) return status_;
    int status = 0;
    for (;;) {
        const pid_t ended = waitpid(pid_, &status, WNOHANG);
        if (ended == 0) return std::nullopt;
        if (ended < 0 && errno == EINTR) continue;
        if (ended < 0) status = 0;
        break;
    }
    status_ = status;
    return status_;
}

std::optional<int> ChildProcess::wait_until(Clock::time_point deadline) {
    // In steps of a millisecond: a child that has closed its output is as a rule ending already.
    constexpr std::chrono::milliseconds step{1};
    for (;;) {
        // Asked before the clock is looked at, so a deadline already past still gets one check.
        if (const std::optional<int> status = try_wait()) return status;
        const auto now = Clock::now();
        if (now >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::min<Clock::duration>(step, deadline - now));
    }
}

int ChildProcess::kill() {
    // Once the child is reaped its number may belong to another process, so nothing is signalled.
    if (status_ || pid_ <= 0) return status_.value_or(0);
    ::kill(group_ == ChildGroup::own ? -pid_ : pid_, SIGKILL);
    int status = 0;
    // Blocks until the child is gone, which SIGKILL cannot be caught to prevent. If the wait
    // fails, status stays 0.
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    status_ = status;
    return status;
}

bool exited_well(int status) {
    // Both tests are needed: a child killed by SIGKILL has status 9, whose exit part is 0 although
    // it never exited.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace zorblane
