// SPDX-License-Identifier: GPL-2.0-or-later
// Plain lines for terminals without cursor addressing.
#include "display/terminal/plain_text_display.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "display/common/text_lines.h"
#include "screen/code_page_437.h"

namespace zorblane {

PlainTextDisplay::PlainTextDisplay(int frames_per_second, int output_fd)
    : output_fd_(output_fd),
      characters_(LocaleCharacters::process_codeset()),
      pacer_(frames_per_second),
      keys_(0) {
    // Nothing but termios is restored: this display writes no escape sequences to undo.
    if (isatty(0)) session_.emplace(0, output_fd, RestoreSequences::none);
}

// session_ is empty when standard input was no terminal at construction, so that case counts as
// redirected without a further test.
Redirection PlainTextDisplay::redirection() const {
    return session_ && session_->input_is_terminal() && isatty(output_fd_)
               ? Redirection::none
               : Redirection::input_or_output;
}

// A write may take only part of the text, so the loop goes on with the rest and retries after a
// signal. Any other failure sets output_failed_ for good: later writes do nothing, and poll_key
// reports the input as ended.
void PlainTextDisplay::write(std::string_view text) {
    while (!text.empty() && !output_failed_) {
        const ssize_t count = ::write(output_fd_, text.data(), text.size());
        if (count > 0) {
            text.remove_prefix(static_cast<std::size_t>(count));
        } else if (!(count < 0 && errno == EINTR)) {
            output_failed_ = true;
        }
    }
}

// In a graphics mode nothing is written and written_ stays as it was, so coming back to an
// unchanged text screen prints nothing again.
void PlainTextDisplay::present(const ScreenView& screen, Presentation presentation) {
    if (is_text_mode(screen.mode)) {
        std::vector<std::string> lines(static_cast<std::size_t>(text_rows_in_use(screen)));
        for (std::size_t row = 0; row < lines.size(); ++row) {
            const int columns = text_columns_in_use(screen, static_cast<int>(row));
            for (int column = 0; column < columns; ++column) {
                characters_.append(
                    cp437_to_unicode(screen.cell(static_cast<int>(row), column).character),
                    lines[row]);
            }
        }
        // Counts the leading lines that match what was written. With A, B written, a screen of A,
        // B, C gives 2 and only C is added; A, X gives 1, which is short of the old end, so both
        // lines are written again.
        std::size_t same = 0;
        while (same < lines.size() && same < written_.size() && lines[same] == written_[same])
            ++same;
        std::string out;
        // Changed lines before the end of what was written: the whole screen once more.
        const std::size_t from = same < written_.size() ? 0 : same;
        for (std::size_t i = from; i < lines.size(); ++i) out += lines[i] + "\n";
        if (!out.empty()) write(out);
        written_ = std::move(lines);
    }
    // Only a frame is held to the frame rate; any other presentation returns at once.
    if (presentation == Presentation::frame) pacer_.wait();
}

KeyPoll PlainTextDisplay::poll_key() {
    if (output_failed_) return {"", InputState::ended};
    return keys_.poll();
}

void PlainTextDisplay::pause(std::chrono::milliseconds duration) {
    std::this_thread::sleep_for(duration);
}

}  // namespace zorblane
