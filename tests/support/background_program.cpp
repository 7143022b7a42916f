// SPDX-License-Identifier: GPL-2.0-or-later
// Starting a shell command line in the background with its input a pipe, and waiting for it with
// a timeout.
#include "support/background_program.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

// Ties a child shell's life to an object: the constructor spawns it, type feeds it, and
// wait_for_exit or the destructor ends it. child_ and input_ are the shared state; -1 means there
// is nothing to wait for or to write to, and the methods check this first. out and err read the
// files the script writes, so they work during the run and after it.
extern char** environ;

namespace zorblane::testing {
namespace {

std::string contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

BackgroundProgram::BackgroundProgram(const std::string& command_line,
                                     const std::filesystem::path& folder)
    : folder_(folder) {
    // The newline before the brace closes the group even when command_line ends in a comment.
    std::string script =
        "cd '" + folder.string() + "' && { " + command_line + "\n} >stdout 2>stderr";
    std::vector<char*> argv = {const_cast<char*>("sh"), const_cast<char*>("-c"), script.data(),
                               nullptr};
    int ends[2];
    // Without O_CLOEXEC the child would inherit the write end too and never see the end of its
    // input.
    if (pipe2(ends, O_CLOEXEC) != 0) return;
    input_ = ends[1];
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 makes the child the leader of a new group, so kill(-child_) also reaches what it
    // starts.
    posix_spawnattr_setpgroup(&attributes, 0);
    if (posix_spawn(&child_, "/bin/sh", &actions, &attributes, argv.data(), environ) != 0)
        child_ = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[0]);
}

BackgroundProgram::~BackgroundProgram() {
    end_input();
    if (child_ > 0) {
        kill(-child_, SIGKILL);
        waitpid(child_, nullptr, 0);
    }
}

int BackgroundProgram::wait_for_exit(std::chrono::milliseconds timeout) {
    if (child_ <= 0) return -1;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        if (waitpid(child_, &status, WNOHANG) == child_) {
            // Once reaped, the number may go to another process, so the destructor must not signal
            // it.
            child_ = -1;
            end_input();
            // A program ended by SIGKILL gives 128 + 9 = 137.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(-child_, SIGKILL);
    waitpid(child_, nullptr, 0);
    child_ = -1;
    return -1;
}

void BackgroundProgram::type(const std::string& keys) {
    if (input_ < 0) return;
    // A program that has gone must fail the write, not kill the test; SIGPIPE is ignored only
    // for the write, so nothing started later inherits it.
    const auto previous = signal(SIGPIPE, SIG_IGN);
    if (write(input_, keys.data(), keys.size()) < 0) end_input();
    signal(SIGPIPE, previous);
}

void BackgroundProgram::end_input() {
    if (input_ >= 0) close(input_);
    input_ = -1;
}

std::string BackgroundProgram::out() const {
    return contents(folder_ / "stdout");
}
std::string BackgroundProgram::err() const {
    return contents(folder_ / "stderr");
}

}  // namespace zorblane::testing
