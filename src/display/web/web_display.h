// SPDX-License-Identifier: GPL-2.0-or-later
// The web display: shows the adapter on the page's canvas, paced by the page's clock, with keys
// from the browser's key events and the bell through WebAudio.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "display/web/page.h"
#include "screen/display.h"
#include "screen/screen_snapshot.h"
#include "screen/text_raster.h"
#include "screen/vga_adapter.h"

namespace zorblane {

// The keys the page has handed over and not yet taken, shared by the runs of one page.
class WebKeyQueue {
  public:
    void push(std::string text) { keys_.push_back(std::move(text)); }
    std::optional<std::string> take();
    bool empty() const { return keys_.empty(); }
    void clear() { keys_.clear(); }

  private:
    std::deque<std::string> keys_;
};

class WebDisplay : public Display {
  public:
    // The adapter is read only to show the screen before a pause, which has no view of its own.
    WebDisplay(WebKeyQueue& keys, const VgaAdapter& adapter, GraphicsModes graphics,
               int frames_per_second);

    GraphicsModes graphics_modes() const override { return graphics_; }
    // A person at a keyboard: the error report waits for a key.
    Redirection redirection() const override { return Redirection::none; }
    void present(const ScreenView& screen, Presentation presentation) override;
    KeyPoll poll_key() override;
    void beep() override;
    // The adapter draws console output on the screen already; a page has no other console.
    void console_output(std::string_view) override {}
    void pause(std::chrono::milliseconds duration) override;

  private:
    // Hands the screen to the page unless it is what the page shows already; says whether it was.
    bool show_if_changed(const ScreenView& screen);
    void show(const ScreenView& screen, BlinkPhase phase);

    WebKeyQueue& keys_;
    const VgaAdapter& adapter_;
    GraphicsModes graphics_;
    int frames_per_second_;
    std::optional<ScreenSnapshot> shown_;
    BlinkPhase shown_phase_ = BlinkPhase::lit;
    std::vector<std::uint8_t> rgba_;
    bool spoken_ = false;  // whether the page has had the screen's text yet
    page::ScreenKind spoken_kind_ = page::ScreenKind::text;
    std::u32string spoken_text_;
    int presents_ = 0;
    int animation_frames_ = 0;
    bool last_poll_empty_ = false;
};

}  // namespace zorblane
