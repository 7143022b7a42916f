// SPDX-License-Identifier: GPL-2.0-or-later
// The demo in a desktop window through SDL2: the screen at the 4:3 shape of a VGA monitor,
// sharp at every size, paced by the program's own clock and shown with vsync where there is one;
// keys from SDL and, when standard input is a pipe or a file, from there as well; the bell as a
// PC-speaker tone. Closing the window, however it is done, ends the input; so does losing the
// display.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "display/common/frame_pacer.h"
#include "display/common/screenshot.h"
#include "display/common/stdin_keys.h"
#include "display/window/video_drivers.h"
#include "screen/display.h"
#include "screen/indexed_image.h"
#include "screen/screen_snapshot.h"

union SDL_Event;

namespace zorblane {

// Whether no window is worth a line also where one was only tried: a stale DISPLAY is not, a
// server that hangs or lies is.
enum class WindowFailure { expected, alarming };

class WindowUnavailable : public std::runtime_error {
  public:
    explicit WindowUnavailable(const std::string& reason,
                               WindowFailure failure = WindowFailure::expected)
        : std::runtime_error(reason), failure_(failure) {}
    WindowFailure failure() const { return failure_; }

  private:
    WindowFailure failure_;
};

enum class WindowMode { windowed, fullscreen };

struct WindowSettings {
    int frames_per_second = 0;
    WindowMode mode = WindowMode::windowed;
    WindowChoice choice = WindowChoice::automatic;
    // What the window manager shows for the window (_NET_WM_ICON), at the sizes panels and
    // switchers use, each drawn for its size; the largest goes where only one is taken.
    std::vector<IndexedImage> icons;
};

class WindowDisplay : public Display {
  public:
    // Throws WindowUnavailable when no window can be opened where a person would see it.
    explicit WindowDisplay(const WindowSettings& settings);
    ~WindowDisplay() override;

    GraphicsModes graphics_modes() const override { return GraphicsModes::available; }
    Redirection redirection() const override {
        return piped_keys_ ? Redirection::input_or_output : Redirection::none;
    }
    void present(const ScreenView& screen, Presentation presentation) override;
    KeyPoll poll_key() override;
    void beep() override;
    void console_output(std::string_view) override {}  // the screen shows it
    void pause(std::chrono::milliseconds duration) override;

    ShownIn shown_in() const override { return ShownIn::own_window; }
    // Keeps the final screen on show until a key, a click, the window closed or the display lost,
    // or until give_up says so; not when a key was piped in, as a script that drives the run
    // expects it to end as before.
    void hold_final_screen(const std::function<bool()>& give_up) override;
    // That the display was lost during the run, in a few words; nothing when it ended otherwise.
    std::vector<std::string> notes() const override;

  private:
    struct Sdl;
    void pump_events();
    void handle_event(const SDL_Event& event);
    // Whether it was drawn: not while the compositor holds every buffer.
    bool render(const ScreenView& screen);
    void follow_monitor();  // the refresh rate of the monitor the window is on
    // Draws the frame held at its refresh, waiting for it, if that comes before the deadline.
    void draw_held_before(FramePacer::Clock::time_point deadline);
    void toggle_full_screen();
    void set_full_screen(bool full);
    void save_screen();
    bool ended() const;

    std::unique_ptr<Sdl> sdl_;
    FramePacer pacer_;
    std::optional<StdinKeys> piped_keys_;
    bool piped_key_seen_ = false;
    ScreenView last_view_;
    bool has_view_ = false;
    ScreenshotPace screenshot_pace_;
};

}  // namespace zorblane
