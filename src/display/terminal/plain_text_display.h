// SPDX-License-Identifier: GPL-2.0-or-later
// The display for a terminal that cannot move its cursor (TERM=dumb, or no cursor addressing in
// its terminfo entry): it lacks the graphics modes, and writes the text screen as plain lines,
// appending what is new and writing it all again when earlier lines change.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "display/common/frame_pacer.h"
#include "display/common/stdin_keys.h"
#include "display/common/terminal_session.h"
#include "display/terminal/text/locale_characters.h"
#include "screen/display.h"

namespace zorblane {

class PlainTextDisplay : public Display {
  public:
    explicit PlainTextDisplay(int frames_per_second, int output_fd = 1);

    GraphicsModes graphics_modes() const override { return GraphicsModes::absent; }
    Redirection redirection() const override;
    void present(const ScreenView& screen, Presentation presentation) override;
    KeyPoll poll_key() override;
    void beep() override { write("\a"); }
    void console_output(std::string_view) override {}  // the screen shows it
    void pause(std::chrono::milliseconds duration) override;

  private:
    void write(std::string_view text);

    int output_fd_;
    LocaleCharacters characters_;
    std::optional<TerminalSession> session_;  // when standard input is a terminal
    FramePacer pacer_;
    StdinKeys keys_;
    std::vector<std::string> written_;  // the lines written so far, as the screen had them
    bool output_failed_ = false;
};

}  // namespace zorblane
