// SPDX-License-Identifier: GPL-2.0-or-later
// Sending the screen at its own size and letting the X server enlarge it, through XRender.
#include "display/window/server_scaled_picture.h"

#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/extensions/Xrender.h>
#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <deque>

#include "display/window/library_symbol.h"
#include "display/window/sdl_library.h"

namespace zorblane {

std::vector<WindowRect> changed_areas(std::span<const std::uint32_t> before,
                                      std::span<const std::uint32_t> after, int width, int height,
                                      int rows_per_band) {
    std::vector<WindowRect> areas;
    for (int band = 0; band < height; band += rows_per_band) {
        int top = height, bottom = -1, left = width, right = -1;
        for (int y = band; y < std::min(height, band + rows_per_band); ++y) {
            const std::uint32_t* old_row = before.data() + static_cast<std::size_t>(y) * width;
            const std::uint32_t* new_row = after.data() + static_cast<std::size_t>(y) * width;
            const auto first = std::mismatch(old_row, old_row + width, new_row);
            if (first.first == old_row + width) continue;
            // The last difference, looked for from the row's end.
            int last = width - 1;
            while (old_row[last] == new_row[last]) --last;
            top = std::min(top, y);
            bottom = y;
            left = std::min(left, static_cast<int>(first.first - old_row));
            right = std::max(right, last);
        }
        if (bottom >= 0) areas.push_back({left, top, right - left + 1, bottom - top + 1});
    }
    return areas;
}

std::optional<WindowRect> bounding_rect(std::span<const WindowRect> rects) {
    if (rects.empty()) return std::nullopt;
    int left = rects[0].x, top = rects[0].y, right = left + rects[0].width,
        bottom = top + rects[0].height;
    for (const WindowRect& rect : rects) {
        left = std::min(left, rect.x);
        top = std::min(top, rect.y);
        right = std::max(right, rect.x + rect.width);
        bottom = std::max(bottom, rect.y + rect.height);
    }
    return WindowRect{left, top, right - left, bottom - top};
}

WindowRect window_area_of(const WindowRect& area, int width, int height,
                          const WindowRect& picture) {
    if (width <= 0 || height <= 0) return {};
    // Source column c covers window columns [c * W / w, (c + 1) * W / w), give or take the
    // rounding of the transform's fixed-point scale.
    const auto along = [](int from, int to, int source, int shown, int offset) {
        const long long start = static_cast<long long>(from) * shown / source - 1;
        const long long end =
            (static_cast<long long>(to) * shown + source - 1) / source + 1;  // ceiling
        const long long clipped_start = std::clamp<long long>(start, 0, shown);
        const long long clipped_end = std::clamp<long long>(end, 0, shown);
        return std::pair{static_cast<int>(clipped_start + offset),
                         static_cast<int>(clipped_end - clipped_start)};
    };
    const auto [x, columns] = along(area.x, area.x + area.width, width, picture.width, picture.x);
    const auto [y, rows] = along(area.y, area.y + area.height, height, picture.height, picture.y);
    return {x, y, columns, rows};
}

namespace {

// libX11's and libXrender's functions, looked up as the window's other X11 code looks them up.
struct Functions {
#define X_FUNCTION(name) decltype(&X##name) name = nullptr;
#define X_FUNCTIONS                 \
    X_FUNCTION(CreatePixmap)        \
    X_FUNCTION(FreePixmap)          \
    X_FUNCTION(CreateGC)            \
    X_FUNCTION(FreeGC)              \
    X_FUNCTION(PutImage)            \
    X_FUNCTION(InitImage)           \
    X_FUNCTION(Flush)               \
    X_FUNCTION(Sync)                \
    X_FUNCTION(InternAtom)          \
    X_FUNCTION(ChangeProperty)      \
    X_FUNCTION(CreateWindow)        \
    X_FUNCTION(DestroyWindow)       \
    X_FUNCTION(SelectInput)         \
    X_FUNCTION(GetWindowAttributes) \
    X_FUNCTION(SetErrorHandler)
#define RENDER_FUNCTIONS                  \
    X_FUNCTION(RenderQueryExtension)      \
    X_FUNCTION(RenderQueryVersion)        \
    X_FUNCTION(RenderFindVisualFormat)    \
    X_FUNCTION(RenderCreatePicture)       \
    X_FUNCTION(RenderFreePicture)         \
    X_FUNCTION(RenderSetPictureTransform) \
    X_FUNCTION(RenderSetPictureFilter)    \
    X_FUNCTION(RenderComposite)           \
    X_FUNCTION(RenderFillRectangles)
    X_FUNCTIONS
    RENDER_FUNCTIONS
#undef X_FUNCTION
};

// Looked up once. libXrender stays loaded for the rest of the run: it hooks itself into the
// closing of each display it has served, which SDL does after this code is done.
const Functions* functions() {
    static Functions table;
    static const bool loaded = [] {
        void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
        if (!x11) return false;
        bool all = true;
#define X_FUNCTION(name) all = all && resolve(x11, "X" #name, table.name);
        X_FUNCTIONS
        // The handle only pins what SDL loaded.
        dlclose(x11);
#undef X_FUNCTION
        void* render = dlopen("libXrender.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!render) return false;
#define X_FUNCTION(name) all = all && resolve(render, "X" #name, table.name);
        RENDER_FUNCTIONS
#undef X_FUNCTION
        return all;
    }();
    return loaded ? &table : nullptr;
}

// Errors of the requests that set the picture up, which a server may refuse (no memory for the
// pixmap, a format it does not take): noted, and the window draws as on a local display.
std::atomic<bool> setup_refused{false};
int note_setup_error(::Display*, XErrorEvent*) {
    setup_refused = true;
    return 0;
}

// What may be on the link unanswered: a few frames, so that a long round trip does not idle
// the link, and no more bytes than 10 MB/s carries in fifteen milliseconds, so that a key waits
// behind little. Always one frame, however large.
constexpr std::size_t most_frames_in_flight = 4;
constexpr std::size_t most_bytes_in_flight = 150'000;
// Eight rows: 25 bands of the 320 x 200 screen, each a request of its own of 24 bytes besides
// its pixels, each holding the short stretch of a wire-frame edge that crosses it.
constexpr int band_rows = 8;
constexpr std::size_t bytes_per_frame = 100'000;

}  // namespace

std::unique_ptr<ServerScaledPicture> ServerScaledPicture::of_window(const SdlLibrary& sdl,
                                                                    SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!sdl.GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    const Functions* x = functions();
    if (!x) return nullptr;
    ::Display* display = info.info.x11.display;
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    if (!x->RenderQueryExtension(display, &event_base, &error_base) ||
        !x->RenderQueryVersion(display, &major, &minor) || (major == 0 && minor < 10))
        return nullptr;
    XWindowAttributes attributes{};
    if (!x->GetWindowAttributes(display, info.info.x11.window, &attributes)) return nullptr;
    const Visual* visual = attributes.visual;
    if ((attributes.depth != 24 && attributes.depth != 32) || visual->red_mask != 0xff0000 ||
        visual->green_mask != 0xff00 || visual->blue_mask != 0xff)
        return nullptr;
    XRenderPictFormat* format = x->RenderFindVisualFormat(display, attributes.visual);
    if (!format) return nullptr;

    std::unique_ptr<ServerScaledPicture> picture(new ServerScaledPicture);
    picture->display_ = display;
    picture->window_ = info.info.x11.window;
    picture->visual_ = attributes.visual;
    picture->depth_ = attributes.depth;
    picture->format_ = format;
    setup_refused = false;
    const auto before = x->SetErrorHandler(note_setup_error);
    picture->window_picture_ =
        x->RenderCreatePicture(display, picture->window_, format, 0, nullptr);
    // The marker's answer is a PropertyNotify for a window nobody else watches or sees.
    picture->marker_window_ = x->CreateWindow(display, picture->window_, 0, 0, 1, 1, 0, 0,
                                              InputOnly, nullptr, 0, nullptr);
    x->SelectInput(display, picture->marker_window_, PropertyChangeMask);
    picture->marker_atom_ = x->InternAtom(display, "_ZORBLANE_FRAME_MARKER", False);
    x->Sync(display, False);
    x->SetErrorHandler(before);
    if (setup_refused) return nullptr;  // what was made goes with the picture
    // The answers reach the program only as raw events.
    sdl.EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    return picture;
}

ServerScaledPicture::~ServerScaledPicture() {
    const Functions* x = functions();
    auto* display = static_cast<::Display*>(display_);
    free_source();
    if (window_picture_) x->RenderFreePicture(display, window_picture_);
    if (marker_window_) x->DestroyWindow(display, marker_window_);
    x->Flush(display);
}

void ServerScaledPicture::free_source() {
    const Functions* x = functions();
    auto* display = static_cast<::Display*>(display_);
    if (source_picture_) x->RenderFreePicture(display, source_picture_);
    if (gc_) x->FreeGC(display, static_cast<GC>(gc_));
    if (pixmap_) x->FreePixmap(display, pixmap_);
    source_picture_ = pixmap_ = 0;
    gc_ = nullptr;
    scaled_into_ = {};
}

void ServerScaledPicture::make_source(int width, int height) {
    const Functions* x = functions();
    auto* display = static_cast<::Display*>(display_);
    free_source();
    pixmap_ = x->CreatePixmap(display, window_, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), static_cast<unsigned>(depth_));
    gc_ = x->CreateGC(display, pixmap_, 0, nullptr);
    XRenderPictureAttributes attributes{};
    // The edges' pixels, not transparency, where the transform's rounding reaches past them.
    attributes.repeat = RepeatPad;
    source_picture_ = x->RenderCreatePicture(
        display, pixmap_, static_cast<XRenderPictFormat*>(format_), CPRepeat, &attributes);
    char nearest[] = "nearest";
    x->RenderSetPictureFilter(display, source_picture_, nearest, nullptr, 0);
    source_width_ = width;
    source_height_ = height;
    image_.assign(static_cast<std::size_t>(width) * height, 0);
    shown_.assign(image_.size(), 0);
}

void ServerScaledPicture::send_marker(std::size_t bytes) {
    const Functions* x = functions();
    auto* display = static_cast<::Display*>(display_);
    in_flight_.push_back(bytes);
    bytes_in_flight_ += bytes;
    const long number = static_cast<long>(++markers_sent_);
    x->ChangeProperty(display, marker_window_, marker_atom_, XA_CARDINAL, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&number), 1);
}

bool ServerScaledPicture::show(const std::uint8_t* pixels, int width, int height,
                               std::span<const Rgb8> palette, int window_width, int window_height,
                               const WindowRect& picture, Repaint repaint) {
    if (!in_flight_.empty() &&
        (in_flight_.size() >= most_frames_in_flight || bytes_in_flight_ >= most_bytes_in_flight))
        return false;
    if (width <= 0 || height <= 0 || picture.width <= 0 || picture.height <= 0) return true;
    const Functions* x = functions();
    auto* display = static_cast<::Display*>(display_);
    if (width != source_width_ || height != source_height_) make_source(width, height);
    const bool reshaped =
        picture != scaled_into_ || window_width != window_width_ || window_height != window_height_;
    if (picture != scaled_into_) {
        // From the window's pixels to the screen's: the inverse of the enlargement.
        XTransform transform{{{XDoubleToFixed(static_cast<double>(width) / picture.width), 0, 0},
                              {0, XDoubleToFixed(static_cast<double>(height) / picture.height), 0},
                              {0, 0, XDoubleToFixed(1)}}};
        x->RenderSetPictureTransform(display, source_picture_, &transform);
        scaled_into_ = picture;
    }

    // Colours are looked up once for the palette, then the whole frame is converted: a few
    // tens of microseconds, where every byte not sent saves far more on the link.
    std::array<std::uint32_t, 256> colours;
    colours.fill(0xff000000u);
    for (std::size_t i = 0; i < palette.size() && i < colours.size(); ++i)
        colours[i] = 0xff000000u | std::uint32_t{palette[i].red} << 16 |
                     std::uint32_t{palette[i].green} << 8 | palette[i].blue;
    for (std::size_t i = 0; i < image_.size(); ++i) image_[i] = colours[pixels[i]];
    // A new pixmap's shown_ is all zero, which no colour (each opaque) equals: every band.
    std::vector<WindowRect> parts = changed_areas(shown_, image_, width, height, band_rows);
    // What the link takes in about a hundredth of a second at 10 MB/s: a larger change (a whole
    // text screen is 1.15 MB) goes over a few frames, top to bottom, so that what is queued on
    // the link, and what a key waits behind, stays small.
    std::size_t bytes = 0, sending = 0;
    while (sending < parts.size() && (sending == 0 || bytes < bytes_per_frame)) {
        bytes += static_cast<std::size_t>(parts[sending].width) * parts[sending].height * 4;
        ++sending;
    }
    const bool complete = sending == parts.size();
    parts.resize(sending);
    const std::optional<WindowRect> changed = bounding_rect(parts);
    if (changed) {
        XImage image{};
        image.width = width;
        image.height = height;
        image.format = ZPixmap;
        image.data = reinterpret_cast<char*>(image_.data());
        // The pixels in this machine's order: Xlib swaps them for a server of the other.
        image.byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
        image.bitmap_unit = 32;
        image.bitmap_bit_order = image.byte_order;
        image.bitmap_pad = 32;
        image.depth = depth_;
        image.bytes_per_line = width * 4;
        image.bits_per_pixel = 32;
        image.red_mask = 0xff0000;
        image.green_mask = 0xff00;
        image.blue_mask = 0xff;
        x->InitImage(&image);
        for (const WindowRect& part : parts) {
            x->PutImage(display, pixmap_, static_cast<GC>(gc_), &image, part.x, part.y, part.x,
                        part.y, static_cast<unsigned>(part.width),
                        static_cast<unsigned>(part.height));
            for (int y = part.y; y < part.y + part.height; ++y) {
                const std::size_t start = static_cast<std::size_t>(y) * width + part.x;
                std::copy_n(image_.begin() + static_cast<std::ptrdiff_t>(start), part.width,
                            shown_.begin() + static_cast<std::ptrdiff_t>(start));
            }
        }
    }

    WindowRect area;
    if (repaint == Repaint::whole_window || reshaped) {
        // The bars around the picture: above, below, left and right of it.
        const XRectangle bars[] = {
            {0, 0, static_cast<unsigned short>(window_width),
             static_cast<unsigned short>(picture.y)},
            {0, static_cast<short>(picture.y + picture.height),
             static_cast<unsigned short>(window_width),
             static_cast<unsigned short>(std::max(0, window_height - picture.y - picture.height))},
            {0, static_cast<short>(picture.y), static_cast<unsigned short>(picture.x),
             static_cast<unsigned short>(picture.height)},
            {static_cast<short>(picture.x + picture.width), static_cast<short>(picture.y),
             static_cast<unsigned short>(std::max(0, window_width - picture.x - picture.width)),
             static_cast<unsigned short>(picture.height)},
        };
        const XRenderColor black{0, 0, 0, 0xffff};
        x->RenderFillRectangles(display, PictOpSrc, window_picture_, &black, bars, 4);
        window_width_ = window_width;
        window_height_ = window_height;
        area = picture;
    } else if (changed) {
        area = window_area_of(*changed, width, height, picture);
    } else {
        return true;  // nothing new to show
    }
    x->RenderComposite(display, PictOpSrc, source_picture_, 0, window_picture_, area.x - picture.x,
                       area.y - picture.y, 0, 0, area.x, area.y, static_cast<unsigned>(area.width),
                       static_cast<unsigned>(area.height));
    send_marker(bytes);
    x->Flush(display);
    return complete;
}

void ServerScaledPicture::notice(const SDL_Event& event) {
    if (event.type != SDL_SYSWMEVENT || event.syswm.msg->subsystem != SDL_SYSWM_X11) return;
    const XEvent& x_event = event.syswm.msg->msg.x11.event;
    if (x_event.type == PropertyNotify && x_event.xproperty.window == marker_window_ &&
        !in_flight_.empty()) {
        bytes_in_flight_ -= in_flight_.front();
        in_flight_.pop_front();
    }
}

}  // namespace zorblane
