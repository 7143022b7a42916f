// The headless display.
#include "display/headless_display.h"

#include <unistd.h>

#include <cstdio>
#include <thread>

namespace zorblane {

// Shows no picture: presents only pace the program, keys come from descriptor 0, and text goes to
// stdout.
HeadlessDisplay::HeadlessDisplay(int frames_per_second) : pacer_(frames_per_second), keys_(0) {}

Redirection HeadlessDisplay::redirection() const {
    return keys_.is_terminal() && isatty(1) ? Redirection::none : Redirection::input_or_output;
}

void HeadlessDisplay::present(const ScreenView&, Presentation presentation) {
    // Presentations other than frame return without waiting.
    if (presentation == Presentation::frame) pacer_.wait();
}

void HeadlessDisplay::console_output(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    // Flushed so that text reaches a pipe or file at once, not when the buffer fills.
    std::fflush(stdout);
}

void HeadlessDisplay::pause(std::chrono::milliseconds duration) {
    std::this_thread::sleep_for(duration);
}

}  // namespace zorblane
