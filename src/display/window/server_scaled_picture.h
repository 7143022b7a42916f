// SPDX-License-Identifier: GPL-2.0-or-later
// The window's picture on a remote X server (ssh -X), scaled by the server: the demo's screen
// goes over the link at its own size (320 x 200, or the text screen's 720 x 400), only the part
// that changed since the frame before, into a pixmap the server keeps; the server's XRender
// enlarges it into the window, nearest pixel, and the black bars are drawn only when the window's
// shape changes. A frame of the pyramid is tens of kilobytes where the whole window was 4.9 MB.
// Frames in flight are bounded by the link: after each frame a marker goes to the server, whose
// answer comes back once the frame has been taken in, and no frame is sent while four, or
// 150 KB of them, are unanswered; the demo keeps its clock and the window skips frames. Where
// XRender is missing there is none, and the window draws as on a local display.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "display/window/window_scaling.h"
#include "screen/palette.h"

struct SDL_Window;
union SDL_Event;

namespace zorblane {

struct SdlLibrary;

// Where a width x height picture of pixels differs between before and after: in each band of
// rows_per_band rows (the last may be shorter), the smallest rectangle holding the band's
// differing pixels; bands without any are left out. A thin line that moved costs a few short
// rectangles, where one around the whole change would hold most of the screen.
std::vector<WindowRect> changed_areas(std::span<const std::uint32_t> before,
                                      std::span<const std::uint32_t> after, int width, int height,
                                      int rows_per_band);

// The smallest rectangle holding all of them; nothing for none.
std::optional<WindowRect> bounding_rect(std::span<const WindowRect> rects);

// The window's pixels that show this area of a width x height source enlarged into the
// picture's rectangle, nearest pixel: a pixel more on each side than exact, for the rounding of
// the server's transform, and within the picture.
WindowRect window_area_of(const WindowRect& area, int width, int height, const WindowRect& picture);

class ServerScaledPicture {
  public:
    // Nothing when the window is not on X11, the server or this machine lacks XRender 0.10 (for
    // the nearest filter and the padded edges), or the window's pixels are not 24-bit RGB.
    static std::unique_ptr<ServerScaledPicture> of_window(const SdlLibrary& sdl,
                                                          SDL_Window* window);
    ~ServerScaledPicture();
    ServerScaledPicture(const ServerScaledPicture&) = delete;
    ServerScaledPicture& operator=(const ServerScaledPicture&) = delete;

    // The width x height screen of palette indices into the picture's rectangle of a window of
    // this size. False, sending nothing, while the link still carries the frames before; false
    // too when a change too large for one frame was sent in part, the rest to follow when it is
    // shown again.
    bool show(const std::uint8_t* pixels, int width, int height, std::span<const Rgb8> palette,
              int window_width, int window_height, const WindowRect& picture, Repaint repaint);
    // Counts the markers' answers among the X events SDL passed on (SDL_SYSWMEVENT).
    void notice(const SDL_Event& event);

  private:
    ServerScaledPicture() = default;
    void make_source(int width, int height);
    void free_source();
    void send_marker(std::size_t bytes);

    void* display_ = nullptr;
    unsigned long window_ = 0;
    unsigned long marker_window_ =
        0;  // an unseen child of the window, whose property is the marker
    unsigned long marker_atom_ = 0;
    void* visual_ = nullptr;
    int depth_ = 0;
    void* format_ = nullptr;            // XRenderPictFormat of the window and the pixmap
    unsigned long window_picture_ = 0;  // XRender's picture on the window
    unsigned long pixmap_ = 0;          // the screen at its own size, on the server
    unsigned long source_picture_ = 0;  // XRender's picture on it, with the enlarging transform
    void* gc_ = nullptr;                // for XPutImage into the pixmap
    int source_width_ = 0, source_height_ = 0;
    // XRGB: the frame to send, and the one the pixmap holds. The colours are compared, not the
    // palette's indices: the demo's palette changes under an unchanged picture.
    std::vector<std::uint32_t> image_, shown_;
    WindowRect scaled_into_{};                  // the picture's rectangle the transform is for
    int window_width_ = 0, window_height_ = 0;  // the window the bars were drawn for
    std::uint64_t markers_sent_ = 0;
    std::deque<std::size_t> in_flight_;  // the bytes of each frame whose marker is unanswered
    std::size_t bytes_in_flight_ = 0;
};

}  // namespace zorblane
