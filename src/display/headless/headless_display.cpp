// SPDX-License-Identifier: GPL-2.0-or-later
// Showing nothing: keys from standard input, console output to standard output, pacing only
// when asked, and a terminal on standard input kept raw and given back.
#include "display/headless/headless_display.h"

#include <unistd.h>

#include <cstdio>
#include <thread>

#include "display/common/standard_output.h"

namespace zorblane {
namespace {

// The longest one still present waits for a key: short enough that a signal which arrives just
// before the wait starts is noticed soon, long enough to cost nothing.
constexpr int still_wait_milliseconds = 250;

}  // namespace

HeadlessDisplay::HeadlessDisplay(int frames_per_second, ConsoleDestination console)
    : pacer_(frames_per_second), console_(console), keys_(0) {
    // Nothing but termios is restored: this display writes no escape sequences to undo.
    if (isatty(0)) session_.emplace(0, 1, RestoreSequences::none);
}

Redirection HeadlessDisplay::redirection() const {
    return session_ && session_->input_is_terminal() && isatty(1) ? Redirection::none
                                                                  : Redirection::input_or_output;
}

void HeadlessDisplay::present(const ScreenView& screen, Presentation presentation) {
    if (presentation != Presentation::frame) return;
    if (pacer_.frames_per_second() > 0) {
        pacer_.wait();
        return;
    }
    // Keys already read mean no wait, and no copy of the screen to tell whether it changed: the
    // fastest runs, on keys that come faster than frames, stay as fast.
    if (keys_.key_waiting()) {
        last_.reset();
        return;
    }
    if (last_ && same_picture(last_->view(), screen)) {
        keys_.wait(still_wait_milliseconds);
        return;
    }
    if (!last_) last_.emplace();
    last_->assign(screen);
}

void HeadlessDisplay::console_output(std::string_view text) {
    if (console_ == ConsoleDestination::standard_output) {
        write_standard_output(text);
        return;
    }
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

void HeadlessDisplay::pause(std::chrono::milliseconds duration) {
    std::this_thread::sleep_for(duration);
}

}  // namespace zorblane
