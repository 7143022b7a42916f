// SPDX-License-Identifier: GPL-2.0-or-later
// The headless display: shows nothing, takes keys from standard input and writes console output
// to standard output. Paced only when asked to be. A terminal as standard input is put into raw
// mode and given back at the end and on the signals that end the program.
#pragma once

#include <optional>

#include "display/common/frame_pacer.h"
#include "display/common/stdin_keys.h"
#include "display/common/terminal_session.h"
#include "screen/display.h"

namespace zorblane {

class HeadlessDisplay : public Display {
  public:
    // frames_per_second 0: presents return at once.
    explicit HeadlessDisplay(int frames_per_second);

    GraphicsModes graphics_modes() const override { return GraphicsModes::available; }
    Redirection redirection() const override;
    void present(const ScreenView& screen, Presentation presentation) override;
    KeyPoll poll_key() override { return keys_.poll(); }
    void beep() override {}
    void console_output(std::string_view text) override;
    void pause(std::chrono::milliseconds duration) override;

  private:
    std::optional<TerminalSession> session_;  // when standard input is a terminal
    FramePacer pacer_;
    StdinKeys keys_;
};

}  // namespace zorblane
