// SPDX-License-Identifier: GPL-2.0-or-later
// Capturing a command's output.
#include "support/command_output.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>

namespace zorblane::testing {
namespace {

struct Finished {
    std::string output;
    int status = -1;
};

Finished run(const std::string& command) {
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {};
    Finished finished;
    std::array<char, 4096> buffer;
    std::size_t count;
    while ((count = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        finished.output.append(buffer.data(), count);
    finished.status = pclose(pipe);
    return finished;
}

}  // namespace

std::string output_of(const std::string& command) {
    return run(command).output;
}

std::string output_of(const std::string& command, std::chrono::seconds limit) {
    // coreutils' timeout ends the command's whole process group: TERM at the limit, KILL for
    // whatever is left five seconds later. It exits with 124 when the limit passed.
    const Finished finished =
        run("timeout -k 5 " + std::to_string(limit.count()) + " sh -c " + shell_quoted(command));
    const bool ended = (WIFEXITED(finished.status) && WEXITSTATUS(finished.status) == 124) ||
                       (WIFSIGNALED(finished.status) && WTERMSIG(finished.status) == SIGKILL);
    if (ended) ADD_FAILURE() << "still running after " << limit.count() << " s, ended: " << command;
    return finished.output;
}

std::string shell_quoted(const std::string& text) {
    std::string result = "'";
    for (char character : text) {
        if (character == '\'') {
            // Single quotes cannot hold a quote, so they close, an escaped one follows, and they
            // open again.
            result += "'\\''";
        } else {
            result += character;
        }
    }
    return result + "'";
}

}  // namespace zorblane::testing
