// Wraps a display so that every present is also recorded. When recording fails the error is
// reported once on standard error and the input ends, so the demo stops as at the end of input.
#pragma once

#include <memory>

#include "display/recorder.h"
#include "screen/display.h"

namespace zorblane {

class RecordingDisplay : public Display {
  public:
    RecordingDisplay(Display& shown, std::unique_ptr<Recorder> recorder)
        : shown_(shown), recorder_(std::move(recorder)) {}

    GraphicsModes graphics_modes() const override { return shown_.graphics_modes(); }
    Redirection redirection() const override { return shown_.redirection(); }
    void present(const ScreenView& screen, Presentation presentation) override;
    KeyPoll poll_key() override;
    void beep() override { shown_.beep(); }
    void console_output(std::string_view text) override { shown_.console_output(text); }
    void pause(std::chrono::milliseconds duration) override { shown_.pause(duration); }

    bool failed() const { return failed_; }

  private:
    Display& shown_;
    std::unique_ptr<Recorder> recorder_;
    bool failed_ = false;
};

}  // namespace zorblane
