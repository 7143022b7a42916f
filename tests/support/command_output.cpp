// SPDX-License-Identifier: GPL-2.0-or-later
// Capturing a command's output.
#include "support/command_output.h"

#include <array>
#include <cstdio>

namespace zorblane::testing {

// Runs a command through popen and gathers its output, and quotes a text so that the shell takes
// it as one word.
std::string output_of(const std::string& command) {
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return "";
    std::string output;
    std::array<char, 4096> buffer;
    std::size_t count;
    while ((count = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        output.append(buffer.data(), count);
    pclose(pipe);
    return output;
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
