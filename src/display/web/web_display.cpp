// SPDX-License-Identifier: GPL-2.0-or-later
// The demo on the page: each view as RGBA handed to the page's script, presents awaiting its
// next frame, keys from its events.
#include "display/web/web_display.h"

#include "display/web/page.h"
#include "display/web/screen_reader_text.h"
#include "screen/indexed_image.h"

namespace zorblane {
namespace {

// The VGA's character blink: 16 refreshes lit, 16 dark.
constexpr int blink_half_period = 16;

bool has_blinking_text(const ScreenView& screen) {
    if (!is_text_mode(screen.mode)) return false;
    for (int row = 0; row < screen.rows; ++row) {
        for (int column = 0; column < screen.columns; ++column) {
            if (screen.cell(row, column).blink == Blink::blinking) return true;
        }
    }
    return false;
}

}  // namespace

std::optional<std::string> WebKeyQueue::take() {
    if (keys_.empty()) return std::nullopt;
    std::string key = std::move(keys_.front());
    keys_.pop_front();
    return key;
}

WebDisplay::WebDisplay(WebKeyQueue& keys, const VgaAdapter& adapter, GraphicsModes graphics,
                       int frames_per_second)
    : keys_(keys), adapter_(adapter), graphics_(graphics), frames_per_second_(frames_per_second) {}

bool WebDisplay::show_if_changed(const ScreenView& screen) {
    // Presents come at the refresh rate, so they count the blink's refreshes too.
    const BlinkPhase phase = has_blinking_text(screen) && (presents_ / blink_half_period) % 2
                                 ? BlinkPhase::dark
                                 : BlinkPhase::lit;
    const bool changed = !shown_ || phase != shown_phase_ || !same_picture(shown_->view(), screen);
    if (!changed) return false;
    show(screen, phase);
    shown_phase_ = phase;
    if (shown_) {
        shown_->assign(screen);
    } else {
        shown_.emplace(screen);
    }
    return true;
}

void WebDisplay::present(const ScreenView& screen, Presentation presentation) {
    if (presentation == Presentation::frame) {
        ++presents_;
        if (screen.mode == ScreenMode::graphics_320x200) ++animation_frames_;
    }
    const bool blinking = has_blinking_text(screen);
    const bool changed = show_if_changed(screen);
    if (presentation != Presentation::frame) return;
    // A still screen polled again after a poll that found no key (the prompt, the error report's
    // key wait) has nothing new to show before a key comes: wait for one rather than wake at the
    // refresh rate. Polls that find keys, as when typed-ahead keys are discarded, keep the pace.
    if (!changed && !blinking && last_poll_empty_ && keys_.empty()) {
        page::wait_for_input();
    } else {
        page::wait_for_frame(frames_per_second_);
    }
}

void WebDisplay::show(const ScreenView& screen, BlinkPhase phase) {
    const IndexedImage image = is_text_mode(screen.mode)
                                   ? render_text_screen(screen, CharacterWidth::nine_dots, phase)
                                   : image_of(screen);
    rgba_.resize(image.pixels.size() * 4);
    std::uint8_t* out = rgba_.data();
    for (std::uint8_t index : image.pixels) {
        const Rgb8 colour = index < image.palette.size() ? image.palette[index] : Rgb8{};
        *out++ = colour.red;
        *out++ = colour.green;
        *out++ = colour.blue;
        *out++ = 255;
    }
    page::show_picture(rgba_.data(), image.width, image.height, animation_frames_);
    // The blink's phases change the picture, not the words.
    const page::ScreenKind kind =
        is_text_mode(screen.mode) ? page::ScreenKind::text : page::ScreenKind::graphics;
    std::u32string text = screen_reader_text(screen);
    if (!spoken_ || kind != spoken_kind_ || text != spoken_text_) {
        page::show_screen_text(text, kind);
        spoken_ = true;
        spoken_kind_ = kind;
        spoken_text_ = std::move(text);
    }
}

KeyPoll WebDisplay::poll_key() {
    std::string key = keys_.take().value_or("");
    last_poll_empty_ = key.empty();
    return {std::move(key), InputState::open};
}

void WebDisplay::beep() {
    page::ring_bell();
}

void WebDisplay::pause(std::chrono::milliseconds duration) {
    // What was written just before the pause (the error report) shows during it, not after.
    show_if_changed(adapter_.view());
    page::sleep(duration);
}

}  // namespace zorblane
