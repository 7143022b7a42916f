// The SDL2 window display.
#include "display/window/window_display.h"

#include <unistd.h>

#include <cstdio>
#include <deque>
#include <thread>
#include <vector>

#include "display/common/screenshot.h"
#include "display/window/pc_speaker.h"
#include "display/window/sdl_keys.h"
#include "display/window/sdl_library.h"
#include "display/window/sharp_scaler.h"
#include "display/window/window_scaling.h"
#include "screen/indexed_image.h"

namespace zorblane {

struct WindowDisplay::Sdl {
    explicit Sdl(const SdlLibrary& library) : sdl(library) {}

    const SdlLibrary& sdl;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* picture = nullptr;  // streaming, the size the picture is shown at
    int picture_width = 0, picture_height = 0;
    SharpScaler scaler;
    std::unique_ptr<PcSpeaker> speaker;
    std::deque<std::string> keys;
    std::optional<ScreenSnapshot> shown;  // the picture last drawn
    bool redraw = true;                   // the window needs drawing whatever the picture
    bool closed = false;
    bool suppress_text = false;  // the text input that follows a key already given with Ctrl or Alt
    Uint64 last_render = 0;
    Uint64 render_interval = 0;  // the monitor's refresh period, in performance-counter ticks

    ~Sdl() {
        if (picture) sdl.DestroyTexture(picture);
        if (renderer) sdl.DestroyRenderer(renderer);
        if (window) sdl.DestroyWindow(window);
        speaker.reset();
        sdl.QuitSubSystem(SDL_INIT_VIDEO);
    }
};

namespace {

const SdlLibrary& loaded_sdl() {
    std::string error;
    const SdlLibrary* library = load_sdl(error);
    if (!library) throw WindowUnavailable(error);
    return *library;
}

}  // namespace

WindowDisplay::WindowDisplay(int frames_per_second, WindowMode mode)
    : sdl_(std::make_unique<Sdl>(loaded_sdl())), pacer_(frames_per_second) {
    const SdlLibrary& sdl = sdl_->sdl;
    // Signals keep their usual meaning instead of becoming a quit event.
    sdl.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (sdl.InitSubSystem(SDL_INIT_VIDEO) != 0) throw WindowUnavailable(sdl.GetError());
    if (x11_without_direct_rendering(sdl)) {
        sdl.SetHint(SDL_HINT_RENDER_DRIVER, "software");
        sdl.SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    SDL_DisplayMode desktop{};
    const bool known = sdl.GetDesktopDisplayMode(0, &desktop) == 0;
    const WindowRect size = initial_window(known ? desktop.w : 0, known ? desktop.h : 0);
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (mode == WindowMode::fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    sdl_->window = sdl.CreateWindow("zorblane", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    size.width, size.height, flags);
    if (!sdl_->window) throw WindowUnavailable(sdl.GetError());
    sdl_->renderer = sdl.CreateRenderer(sdl_->window, -1,
                                        SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
    if (!sdl_->renderer)
        sdl_->renderer = sdl.CreateRenderer(sdl_->window, -1, SDL_RENDERER_TARGETTEXTURE);
    if (!sdl_->renderer) throw WindowUnavailable(sdl.GetError());
    SDL_DisplayMode current{};
    if (sdl.GetWindowDisplayMode(sdl_->window, &current) == 0 && current.refresh_rate > 0) {
        // Rendering faster than the monitor only waits for vsync and would slow the demo down.
        sdl_->render_interval =
            sdl.GetPerformanceFrequency() / static_cast<Uint64>(current.refresh_rate) * 9 / 10;
    }
    sdl_->speaker = std::make_unique<PcSpeaker>(sdl);
    sdl.StartTextInput();
}

WindowDisplay::~WindowDisplay() = default;

void WindowDisplay::pump_events() {
    const SdlLibrary& sdl = sdl_->sdl;
    SDL_Event event;
    while (sdl.PollEvent(&event)) {
        switch (event.type) {
            case SDL_QUIT:
                sdl_->closed = true;
                break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                    event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    sdl_->redraw = true;
                }
                break;
            case SDL_KEYDOWN: {
                const WindowKey key = map_key_press(event.key.keysym.sym, event.key.keysym.mod);
                sdl_->suppress_text = false;
                if (key.action == WindowKeyAction::key) {
                    sdl_->keys.push_back(key.text);
                    sdl_->suppress_text = (event.key.keysym.mod & (KMOD_CTRL | KMOD_ALT)) != 0;
                } else if (key.action == WindowKeyAction::toggle_fullscreen) {
                    const bool full =
                        sdl.GetWindowFlags(sdl_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
                    sdl.SetWindowFullscreen(sdl_->window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                    sdl_->suppress_text = true;
                } else if (key.action == WindowKeyAction::screenshot) {
                    if (has_view_) save_screenshot(last_view_);
                }
                break;
            }
            case SDL_TEXTINPUT:
                if (!sdl_->suppress_text) {
                    for (char character : map_text_input(event.text.text))
                        sdl_->keys.push_back(std::string(1, character));
                }
                sdl_->suppress_text = false;
                break;
            default:
                break;
        }
    }
}

void WindowDisplay::render(const ScreenView& screen) {
    const SdlLibrary& sdl = sdl_->sdl;
    const bool text = is_text_mode(screen.mode);
    IndexedImage rendered;
    if (text) rendered = render_text_screen(screen, CharacterWidth::nine_dots);
    const int width = text ? rendered.width : screen.width;
    const int height = text ? rendered.height : screen.height;
    const std::uint8_t* pixels = text ? rendered.pixels.data() : screen.pixels.data();

    int output_width = 0, output_height = 0;
    sdl.GetRendererOutputSize(sdl_->renderer, &output_width, &output_height);
    const WindowRect picture = picture_rect(output_width, output_height);
    const SDL_Rect target{picture.x, picture.y, picture.width, picture.height};
    if (target.w != sdl_->picture_width || target.h != sdl_->picture_height) {
        if (sdl_->picture) sdl.DestroyTexture(sdl_->picture);
        // XRGB, the window surfaces' own format: shown without a conversion.
        sdl_->picture = sdl.CreateTexture(sdl_->renderer, SDL_PIXELFORMAT_RGB888,
                                          SDL_TEXTUREACCESS_STREAMING, target.w, target.h);
        sdl_->picture_width = target.w;
        sdl_->picture_height = target.h;
    }
    // Scaled and coloured here, once a frame, then shown pixel for pixel.
    void* locked = nullptr;
    int pitch = 0;
    if (sdl_->picture && sdl.LockTexture(sdl_->picture, nullptr, &locked, &pitch) == 0) {
        sdl_->scaler.scale(pixels, width, height,
                           text ? std::span<const Rgb8>(rendered.palette) : screen.colours,
                           static_cast<std::uint32_t*>(locked), target.w, target.h, pitch);
        sdl.UnlockTexture(sdl_->picture);
    }
    if (target.w != output_width || target.h != output_height) {  // black bars
        sdl.SetRenderDrawColor(sdl_->renderer, 0, 0, 0, 255);
        sdl.RenderClear(sdl_->renderer);
    }
    if (sdl_->picture) sdl.RenderCopy(sdl_->renderer, sdl_->picture, nullptr, &target);
    sdl.RenderPresent(sdl_->renderer);
    sdl_->last_render = sdl.GetPerformanceCounter();
}

void WindowDisplay::present(const ScreenView& screen, Presentation presentation) {
    const SdlLibrary& sdl = sdl_->sdl;
    last_view_ = screen;
    has_view_ = true;
    pump_events();
    if (presentation == Presentation::final_screen) {
        render(screen);
        return;
    }
    pacer_.wait();
    // The demo keeps the program's pace; the window shows the newest frame at the monitor's, and
    // only draws when there is something new to show.
    const bool changed = !sdl_->shown || !same_picture(sdl_->shown->view(), screen);
    if ((changed || sdl_->redraw) &&
        sdl.GetPerformanceCounter() - sdl_->last_render >= sdl_->render_interval) {
        render(screen);
        if (!sdl_->shown) sdl_->shown.emplace();
        sdl_->shown->assign(screen);
        sdl_->redraw = false;
    }
}

KeyPoll WindowDisplay::poll_key() {
    pump_events();
    if (!sdl_->keys.empty()) {
        std::string key = std::move(sdl_->keys.front());
        sdl_->keys.pop_front();
        return {key, InputState::open};
    }
    // Closing the window ends the program at once, as the end of redirected input does.
    return {"", sdl_->closed ? InputState::ended : InputState::open};
}

void WindowDisplay::beep() {
    sdl_->speaker->beep();
}

void WindowDisplay::pause(std::chrono::milliseconds duration) {
    std::this_thread::sleep_for(duration);
}

}  // namespace zorblane
