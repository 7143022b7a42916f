// SPDX-License-Identifier: GPL-2.0-or-later
// Showing nothing: keys from standard input, console output to standard output, pacing only
// when asked, and a terminal on standard input kept raw and given back.
#include "display/headless/headless_display.h"

#include <unistd.h>

#include <cstdio>
#include <thread>

namespace zorblane {

HeadlessDisplay::HeadlessDisplay(int frames_per_second) : pacer_(frames_per_second), keys_(0) {
    // Nothing but termios is restored: this display writes no escape sequences to undo.
    if (isatty(0)) session_.emplace(0, 1, RestoreSequences::none);
}

Redirection HeadlessDisplay::redirection() const {
    return session_ && session_->input_is_terminal() && isatty(1) ? Redirection::none
                                                                  : Redirection::input_or_output;
}

void HeadlessDisplay::present(const ScreenView&, Presentation presentation) {
    if (presentation == Presentation::frame) pacer_.wait();
}

void HeadlessDisplay::console_output(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

void HeadlessDisplay::pause(std::chrono::milliseconds duration) {
    std::this_thread::sleep_for(duration);
}

}  // namespace zorblane
