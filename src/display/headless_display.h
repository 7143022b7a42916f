// The headless display: shows nothing, takes keys from standard input and writes console output
// to standard output. Paced only when asked to be.
#pragma once

#include "display/frame_pacer.h"
#include "display/stdin_keys.h"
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
    FramePacer pacer_;
    StdinKeys keys_;
};

}  // namespace zorblane
