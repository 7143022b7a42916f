// The demo in a desktop window through SDL2: the screen at the 4:3 shape of a VGA monitor,
// sharp at every size, paced by the program's own clock and shown with vsync where there is one;
// keys from SDL, the bell as a PC-speaker tone.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "display/common/frame_pacer.h"
#include "screen/display.h"
#include "screen/screen_snapshot.h"

namespace zorblane {

class WindowUnavailable : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

enum class WindowMode { windowed, fullscreen };

class WindowDisplay : public Display {
  public:
    // Throws WindowUnavailable when no window can be opened.
    WindowDisplay(int frames_per_second, WindowMode mode);
    ~WindowDisplay() override;

    GraphicsModes graphics_modes() const override { return GraphicsModes::available; }
    Redirection redirection() const override { return Redirection::none; }
    void present(const ScreenView& screen, Presentation presentation) override;
    KeyPoll poll_key() override;
    void beep() override;
    void console_output(std::string_view) override {}  // the screen shows it
    void pause(std::chrono::milliseconds duration) override;

  private:
    struct Sdl;
    void pump_events();
    void render(const ScreenView& screen);

    std::unique_ptr<Sdl> sdl_;
    FramePacer pacer_;
    ScreenView last_view_;
    bool has_view_ = false;
};

}  // namespace zorblane
