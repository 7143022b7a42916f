// SPDX-License-Identifier: GPL-2.0-or-later
// Checked writes to standard output.
#include "display/common/standard_output.h"

#include <unistd.h>

#include <cerrno>

namespace zorblane {
namespace {

// Writes text to descriptor 1 until all of it is out or a write fails, keeping the first errno
// other than EPIPE for standard_output_error.
int first_error = 0;

}  // namespace

void write_standard_output(std::string_view text) {
    while (!text.empty()) {
        const ssize_t count = ::write(1, text.data(), text.size());
        if (count > 0) {
            text.remove_prefix(static_cast<std::size_t>(count));
            continue;
        }
        if (count < 0 && errno == EINTR) continue;
        // A write that returns 0 sets no errno, so EIO stands for it.
        const int error = count < 0 ? errno : EIO;
        if (first_error == 0 && error != EPIPE) first_error = error;
        return;
    }
}

int standard_output_error() {
    return first_error;
}

}  // namespace zorblane
