// SPDX-License-Identifier: GPL-2.0-or-later
// The demo in an SDL2 window: opening it at its first size, the sharp picture at 4:3, keys
// from SDL and from a pipe, the bell, and the end of input when it closes or the display goes.
#include "display/window/window_display.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <future>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "display/common/screenshot.h"
#include "display/window/library_messages.h"
#include "display/window/pc_speaker.h"
#include "display/window/refresh_slots.h"
#include "display/window/renderer_choice.h"
#include "display/window/sdl_keys.h"
#include "display/window/sdl_library.h"
#include "display/window/server_scaled_picture.h"
#include "display/window/session_bus.h"
#include "display/window/shared_memory_surface.h"
#include "display/window/sharp_scaler.h"
#include "display/window/wayland_connection.h"
#include "display/window/window_scaling.h"
#include "display/window/window_surface.h"
#include "display/window/x11_atom_prefetch.h"
#include "display/window/x11_connection.h"
#include "display/window/x11_monitors.h"
#include "screen/indexed_image.h"

namespace zorblane {

struct WindowDisplay::Sdl {
    explicit Sdl(const SdlLibrary& library) : sdl(library) {}

    // Before SDL's video and its renderer check start, after they have ended.
    NoSessionBusLaunched no_session_bus_launched;
    const SdlLibrary& sdl;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;  // none where the pictures go in shared memory or surface
    SDL_Texture* picture = nullptr;    // streaming, the size the picture is shown at
    int picture_width = 0, picture_height = 0;
    SharpScaler scaler;
    std::unique_ptr<PcSpeaker> speaker;
    std::unique_ptr<X11Connection> x11;          // on X11 only
    std::unique_ptr<X11Monitors> monitors;       // on X11 with RandR only
    std::unique_ptr<WaylandConnection> wayland;  // on Wayland only
    // On Wayland where OpenGL would run on the processor, in place of the renderer.
    std::unique_ptr<SharedMemorySurface> shared;
    // On X11 where OpenGL would run on the processor, in place of the renderer.
    std::unique_ptr<WindowSurface> surface;
    // On a remote X server with XRender, in place of the renderer.
    std::unique_ptr<ServerScaledPicture> server_scaled;
    std::deque<std::string> keys;
    std::optional<ScreenSnapshot> shown;  // the picture last drawn
    ScreenSnapshot held;                  // the newest frame, while it waits for its refresh
    bool redraw = true;                   // the window needs drawing whatever the picture
    bool closed = false;
    bool clicked = false;        // a mouse button pressed in the window
    bool holding = false;        // the final screen kept on show
    bool hidden = false;         // minimized, or unmapped (another workspace)
    bool suppress_text = false;  // the text input that follows a key already given with Ctrl or Alt
    RefreshSlots refreshes;      // when the monitor refreshes, and the frame it is to show
    bool presents_wait_for_refresh = false;  // vsync on a GPU
    // Full screen made by hand, where no window manager would act on SDL's request, and the
    // windowed place to go back to.
    bool full_by_hand = false;
    SDL_Rect windowed{};
    Uint64 title_reset_at = 0;  // when the title goes back to the program's name, 0 for never

    ~Sdl() {
        speaker.reset();
        // SDL takes a window down by unmapping it and waiting for the server to confirm, which
        // never comes for a window destroyed from outside or over a lost connection. The process
        // ends soon after, and its end frees what SDL holds.
        if (x11 && (x11->lost() || x11->window_destroyed())) return;
        if (wayland && wayland->lost()) return;
        // Over a link each of SDL's steps in taking the window down waits a round trip, five in
        // all behind whatever frames are still on their way; the server takes the window down
        // with the connection when the process ends, which it does next.
        if (server_scaled) return;
        // Their frame callback and buffers go before the surface and the connection.
        shared.reset();
        server_scaled.reset();
        wayland.reset();
        surface.reset();  // the surface itself goes with the window
        if (picture) sdl.DestroyTexture(picture);
        if (renderer) sdl.DestroyRenderer(renderer);
        if (window) sdl.DestroyWindow(window);
        monitors.reset();
        x11.reset();
        sdl.QuitSubSystem(SDL_INIT_VIDEO);
    }
};

namespace {

constexpr const char* title = "zorblane";
constexpr Uint64 message_milliseconds = 2500;

const SdlLibrary& loaded_sdl() {
    std::string error;
    const SdlLibrary* library = load_sdl(error);
    if (!library) throw WindowUnavailable(error);
    return *library;
}

// Keys come from standard input when a script feeds them through a pipe or a file. A terminal is
// where the person typing at the window started it; /dev/null is what a desktop's launcher gives,
// and must not end the run at once.
bool keys_are_piped() {
    struct stat status {};
    if (fstat(0, &status) != 0) return false;
    return S_ISFIFO(status.st_mode) || S_ISREG(status.st_mode) || S_ISSOCK(status.st_mode);
}

void set_icon(const SdlLibrary& sdl, SDL_Window* window, const IndexedImage& icon) {
    if (icon.pixels.empty()) return;
    std::vector<std::uint32_t> argb(icon.pixels.size());
    for (std::size_t i = 0; i < argb.size(); ++i) {
        const Rgb8 colour = icon.palette[icon.pixels[i]];
        argb[i] = 0xff000000u | std::uint32_t{colour.red} << 16 | std::uint32_t{colour.green} << 8 |
                  colour.blue;
    }
    // SDL copies the pixels into the window's _NET_WM_ICON at once.
    SDL_Surface* surface = sdl.CreateRGBSurfaceWithFormatFrom(
        argb.data(), icon.width, icon.height, 32, icon.width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return;
    sdl.SetWindowIcon(window, surface);
    sdl.FreeSurface(surface);
}

// A server answers a connection in milliseconds; this leaves room for a loaded machine, and is
// all that a server that never answers holds up the start.
constexpr std::chrono::milliseconds server_answer_wait{1500};

// Asks the servers the environment names whether they answer, both at once, before SDL may
// connect to either.
void ask_display_servers(VideoEnvironment& environment) {
    const auto deadline = std::chrono::steady_clock::now() + server_answer_wait;
    std::optional<X11ServerQuestion> x11;
    if (!environment.x11_display.empty()) x11.emplace(environment.x11_display);
    if (!environment.wayland_display.empty())
        environment.wayland = wayland_compositor_answer(environment.wayland_display, deadline);
    if (x11) {
        environment.x11 = x11->answer(deadline);
        environment.x11_reach = x11_display_reach(environment.x11_display, x11->shared_memory());
    }
}

WindowFailure failure_of(const VideoEnvironment& environment) {
    return worth_a_line(environment) ? WindowFailure::alarming : WindowFailure::expected;
}

}  // namespace

WindowDisplay::WindowDisplay(const WindowSettings& settings)
    : sdl_(std::make_unique<Sdl>(loaded_sdl())), pacer_(settings.frames_per_second) {
    const WindowChoice choice = settings.choice;
    const SdlLibrary& sdl = sdl_->sdl;
    silence_library_messages(sdl);
    // Signals keep their usual meaning instead of becoming a quit event.
    sdl.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    VideoEnvironment environment = VideoEnvironment::from_process();
    ask_display_servers(environment);
    const std::string drivers = video_drivers_to_try(environment, choice);
    if (drivers.empty() || !user_driver_allowed(environment))
        throw WindowUnavailable(no_window_reason(environment, choice), failure_of(environment));
    // SDL_VIDEODRIVER in the environment, the user's own choice, still wins over this.
    sdl.SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    // The user's own SDL_RENDER_DRIVER still wins over this.
    const char* chosen_renderer = std::getenv("SDL_RENDER_DRIVER");
    // A remote X server renders nothing directly: OpenGL would be indirect or emulated, which is
    // known without a second start of SDL's video (as many round trips again as the first).
    const bool remote = starts_on_remote_x11(environment, drivers);
    const OpenGl opengl = chosen_renderer && *chosen_renderer ? OpenGl::gpu
                          : remote                            ? OpenGl::processor
                                                              : opengl_in_a_window(sdl);
    // The monitors' modes, asked one round trip at a time, cost a fifth of a second over ssh -X,
    // where the link paces the frames and not the far monitor. The user's own setting still wins.
    if (remote) {
        sdl.SetHint(SDL_HINT_VIDEO_X11_XRANDR, "0");
        // SDL names about forty-five atoms one round trip at a time before its window is mapped.
        prefetch_atoms_of_next_display();
    }
    if (opengl == OpenGl::processor) {
        sdl.SetHint(SDL_HINT_RENDER_DRIVER, "software");
        sdl.SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    // Over a link the windows already open are counted while SDL starts, a round trip per level
    // of the window tree on a connection of their own.
    std::future<int> windows_counted;
    if (remote)
        windows_counted = std::async(std::launch::async, [] { return x11_windows_titled(title); });
    {
        const StandardErrorSilenced quiet;
        const int started = sdl.InitSubSystem(SDL_INIT_VIDEO);
        if (remote) close_second_display();
        if (started != 0)
            throw WindowUnavailable(no_window_reason(environment, choice), failure_of(environment));
    }
    const char* driver = sdl.GetCurrentVideoDriver();
    if (!driver || !shows_a_window(driver))
        throw WindowUnavailable(no_window_reason(environment, choice), failure_of(environment));
    // The work area: the screen less the panels (_NET_WORKAREA on X11).
    SDL_Rect usable{};
    const bool known = sdl.GetDisplayUsableBounds(0, &usable) == 0;
    const bool on_x11 = std::string_view(driver) == "x11";
    const WindowRect place =
        initial_window(known ? WindowRect{usable.x, usable.y, usable.w, usable.h} : WindowRect{},
                       !on_x11                   ? 0
                       : windows_counted.valid() ? windows_counted.get()
                                                 : x11_windows_titled(title));
    // A Wayland compositor places windows itself.
    const int x = known && on_x11 ? place.x : static_cast<int>(SDL_WINDOWPOS_CENTERED);
    const int y = known && on_x11 ? place.y : static_cast<int>(SDL_WINDOWPOS_CENTERED);
    {
        // Mesa and the drivers under it speak up while the window and its renderer are made.
        const StandardErrorSilenced quiet;
        sdl_->window = sdl.CreateWindow(title, x, y, place.width, place.height,
                                        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!sdl_->window) throw WindowUnavailable(sdl.GetError());
        // A Wayland compositor sends no frame to a window nobody sees, and a present that waits
        // for one (vsync) waits a fifth of a second each time: the demo would slow to five frames
        // a second while hidden. There the refresh grid alone keeps to the monitor's pace, and the
        // compositor shows the newest picture at each of its refreshes.
        const bool wayland = std::string_view(driver) == "wayland";
        // On Wayland without OpenGL on a GPU the window has no renderer at all, so that it never
        // becomes an OpenGL window: its pictures go to the compositor in shared memory.
        if (wayland && opengl != OpenGl::gpu) {
            sdl_->wayland =
                WaylandConnection::of_window(sdl, sdl_->window, environment.wayland_display);
            if (sdl_->wayland)
                sdl_->shared = SharedMemorySurface::of_surface(sdl_->wayland->display(),
                                                               sdl_->wayland->surface());
            // A renderer for OpenGL makes the window anew, with another surface.
            if (!sdl_->shared) sdl_->wayland.reset();
        }
        if (remote && on_x11 && !(chosen_renderer && *chosen_renderer))
            sdl_->server_scaled = ServerScaledPicture::of_window(sdl, sdl_->window);
        // On X11 likewise, where the server does not scale, the window never has a renderer: the
        // pictures go straight into its own surface, and only their rectangle to the server.
        if (on_x11 && opengl != OpenGl::gpu && !sdl_->server_scaled) {
            sdl.SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            sdl_->surface = WindowSurface::of_window(sdl, sdl_->window);
        }
        if (!sdl_->shared && !sdl_->surface && !sdl_->server_scaled) {
            sdl_->renderer = sdl.CreateRenderer(
                sdl_->window, -1,
                (wayland ? 0 : SDL_RENDERER_PRESENTVSYNC) | SDL_RENDERER_TARGETTEXTURE);
            if (!sdl_->renderer)
                sdl_->renderer = sdl.CreateRenderer(sdl_->window, -1, SDL_RENDERER_TARGETTEXTURE);
            if (!sdl_->renderer) throw WindowUnavailable(sdl.GetError());
            SDL_RendererInfo info{};
            if (sdl.GetRendererInfo(sdl_->renderer, &info) == 0) {
                // SDL's software renderer stands in for vsync by sleeping to a grid of whole
                // milliseconds at the rate SDL believes, which the refresh grid here would wait
                // on besides its own.
                if (info.flags & SDL_RENDERER_SOFTWARE) {
                    sdl.RenderSetVSync(sdl_->renderer, 0);
                } else {
                    sdl_->presents_wait_for_refresh = info.flags & SDL_RENDERER_PRESENTVSYNC;
                }
            }
        }
    }
    if (!settings.icons.empty()) set_icon(sdl, sdl_->window, settings.icons.back());
    sdl_->x11 = X11Connection::of_window(sdl, sdl_->window);
    // SDL sets one icon; on X11 every size goes into _NET_WM_ICON.
    if (sdl_->x11) sdl_->x11->set_icons(settings.icons);
    if (!sdl_->wayland)
        sdl_->wayland =
            WaylandConnection::of_window(sdl, sdl_->window, environment.wayland_display);
    if (settings.mode == WindowMode::fullscreen) set_full_screen(true);
    sdl_->monitors = X11Monitors::of_window(sdl, sdl_->window);
    follow_monitor();
    {
        // Without a sound card ALSA alone prints a dozen lines here; the bell is then silent.
        const StandardErrorSilenced quiet;
        sdl_->speaker = std::make_unique<PcSpeaker>(sdl);
    }
    sdl.StartTextInput();
    if (keys_are_piped()) piped_keys_.emplace(0);
}

WindowDisplay::~WindowDisplay() = default;

std::vector<std::string> WindowDisplay::notes() const {
    if (sdl_->x11 && sdl_->x11->lost())
        return {"lost the connection to the X display " + sdl_->x11->display_name()};
    if (sdl_->wayland && sdl_->wayland->lost())
        return {"lost the connection to the Wayland display " + sdl_->wayland->display_name()};
    return {};
}

bool WindowDisplay::ended() const {
    return sdl_->closed || (sdl_->x11 && (sdl_->x11->lost() || sdl_->x11->window_destroyed()));
}

void WindowDisplay::set_full_screen(bool full) {
    const SdlLibrary& sdl = sdl_->sdl;
    SDL_Window* window = sdl_->window;
    sdl_->redraw = true;
    if (!sdl_->x11 || sdl_->x11->window_manager_running()) {
        sdl.SetWindowFullscreen(window, full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        return;
    }
    // Without a window manager SDL's request goes unanswered while SDL takes the window for full
    // screen; the window is moved and sized by hand instead, which the server does at once.
    if (full == sdl_->full_by_hand) return;
    if (full) {
        sdl.GetWindowPosition(window, &sdl_->windowed.x, &sdl_->windowed.y);
        sdl.GetWindowSize(window, &sdl_->windowed.w, &sdl_->windowed.h);
        SDL_Rect bounds{};
        if (sdl.GetDisplayBounds(std::max(0, sdl.GetWindowDisplayIndex(window)), &bounds) != 0)
            return;
        sdl.SetWindowPosition(window, bounds.x, bounds.y);
        sdl.SetWindowSize(window, bounds.w, bounds.h);
    } else {
        sdl.SetWindowSize(window, sdl_->windowed.w, sdl_->windowed.h);
        sdl.SetWindowPosition(window, sdl_->windowed.x, sdl_->windowed.y);
    }
    sdl_->full_by_hand = full;
}

void WindowDisplay::follow_monitor() {
    const SdlLibrary& sdl = sdl_->sdl;
    double hertz = 0;
    if (sdl_->monitors) {
        // The monitor under the window's centre, in its current mode.
        if (sdl_->x11 && sdl_->x11->lost()) return;
        int x = 0, y = 0, width = 0, height = 0;
        sdl.GetWindowPosition(sdl_->window, &x, &y);
        sdl.GetWindowSize(sdl_->window, &width, &height);
        hertz = sdl_->monitors->refresh_rate_at(x + width / 2, y + height / 2);
    } else {
        // Elsewhere (Wayland, an X server without RandR 1.3) SDL's, in whole hertz.
        SDL_DisplayMode current{};
        if (sdl.GetWindowDisplayMode(sdl_->window, &current) == 0) hertz = current.refresh_rate;
    }
    // A rate no monitor runs at is a mode's timings gone wrong: every frame is drawn when due.
    if (hertz < 10 || hertz > 1000) hertz = 0;
    sdl_->refreshes.set_refresh_period(
        hertz > 0 ? std::chrono::duration_cast<RefreshSlots::Clock::duration>(
                        std::chrono::duration<double>(1 / hertz))
                  : RefreshSlots::Clock::duration::zero());
}

void WindowDisplay::toggle_full_screen() {
    const bool full = sdl_->full_by_hand ||
                      (sdl_->sdl.GetWindowFlags(sdl_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP);
    set_full_screen(!full);
}

void WindowDisplay::save_screen() {
    if (!has_view_) return;
    const std::optional<std::filesystem::path> saved = save_screenshot(last_view_);
    std::error_code error;
    const std::string folder = std::filesystem::current_path(error).string();
    // On the terminal where to find it; in the title bar, for a moment, that it happened.
    const std::string where =
        saved ? std::filesystem::absolute(*saved, error).lexically_normal().string() : "";
    if (saved) {
        std::fprintf(stderr, "zorblane: saved the screen as %s\n", where.c_str());
    } else {
        std::fprintf(stderr, "zorblane: could not save the screen in %s\n", folder.c_str());
    }
    // Plain ASCII: the title bars that read WM_NAME get it through the C locale.
    const std::string shown =
        std::string(title) + ": " +
        (saved ? "saved " + saved->filename().string() : std::string("could not save the screen"));
    sdl_->sdl.SetWindowTitle(sdl_->window, shown.c_str());
    sdl_->title_reset_at = sdl_->sdl.GetTicks64() + message_milliseconds;
}

void WindowDisplay::pump_events() {
    const SdlLibrary& sdl = sdl_->sdl;
    SDL_Event event;
    while (sdl.PollEvent(&event)) handle_event(event);
    if (sdl_->title_reset_at != 0 && sdl.GetTicks64() >= sdl_->title_reset_at) {
        sdl.SetWindowTitle(sdl_->window, title);
        sdl_->title_reset_at = 0;
    }
}

void WindowDisplay::handle_event(const SDL_Event& event) {
    if (sdl_->server_scaled) sdl_->server_scaled->notice(event);
    if (sdl_->x11) sdl_->x11->notice(event);
    if (sdl_->monitors && sdl_->monitors->notice(event)) follow_monitor();
    switch (event.type) {
        case SDL_QUIT:
            sdl_->closed = true;
            break;
        case SDL_WINDOWEVENT:
            // Focus comes and goes with a configure, for which libdecor draws its title bar
            // anew (lit or dimmed); on Wayland that shows only with the window's next commit,
            // and weston shows none at all until then, so the window draws even if still.
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                sdl_->redraw = true;
            }
            // Moved or sized (F11 too), the window may be on another monitor.
            if (event.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED ||
                event.window.event == SDL_WINDOWEVENT_MOVED ||
                event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                follow_monitor();
            if (event.window.event == SDL_WINDOWEVENT_HIDDEN ||
                event.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                sdl_->hidden = true;
            }
            if (event.window.event == SDL_WINDOWEVENT_SHOWN ||
                event.window.event == SDL_WINDOWEVENT_RESTORED ||
                event.window.event == SDL_WINDOWEVENT_MAXIMIZED) {
                sdl_->hidden = false;
                sdl_->redraw = true;
            }
            break;
        case SDL_DISPLAYEVENT:  // a monitor came, went or turned
            if (sdl_->monitors) sdl_->monitors->forget();
            follow_monitor();
            break;
        case SDL_MOUSEBUTTONDOWN:
            sdl_->clicked = true;
            break;
        case SDL_KEYDOWN: {
            // The key that ended the demo, held down, does not also close the final screen.
            if (sdl_->holding && event.key.repeat) break;
            const WindowKey key = map_key_press(event.key.keysym.sym, event.key.keysym.mod);
            sdl_->suppress_text = false;
            if (key.action == WindowKeyAction::key) {
                sdl_->keys.push_back(key.text);
                sdl_->suppress_text = (event.key.keysym.mod & (KMOD_CTRL | KMOD_ALT)) != 0;
            } else if (key.action == WindowKeyAction::toggle_fullscreen) {
                toggle_full_screen();
                sdl_->suppress_text = true;
            } else if (key.action == WindowKeyAction::screenshot) {
                // One for each press, never for the repeats of a key held down.
                if (!event.key.repeat && screenshot_pace_.allows(ScreenshotPace::Clock::now()))
                    save_screen();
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

void WindowDisplay::hold_final_screen(const std::function<bool()>& give_up) {
    if (piped_key_seen_) return;
    const SdlLibrary& sdl = sdl_->sdl;
    sdl_->keys.clear();
    sdl_->clicked = false;
    sdl_->holding = true;
    while (!ended() && !give_up()) {
        SDL_Event event;
        // Woken by the window's events; a quarter of a second at most, for the signals.
        if (sdl.WaitEventTimeout(&event, 250)) handle_event(event);
        pump_events();
        if (sdl_->wayland && sdl_->wayland->unseen()) sdl_->wayland->keep_asking();
        if (!sdl_->keys.empty() || sdl_->clicked) return;
        if (sdl_->redraw && sdl_->shown && render(sdl_->shown->view())) sdl_->redraw = false;
    }
}

bool WindowDisplay::render(const ScreenView& screen) {
    const SdlLibrary& sdl = sdl_->sdl;
    const bool text = is_text_mode(screen.mode);
    IndexedImage rendered;
    if (text) rendered = render_text_screen(screen, CharacterWidth::nine_dots);
    const int width = text ? rendered.width : screen.width;
    const int height = text ? rendered.height : screen.height;
    const std::uint8_t* pixels = text ? rendered.pixels.data() : screen.pixels.data();

    const std::span<const Rgb8> palette =
        text ? std::span<const Rgb8>(rendered.palette) : screen.colours;
    const Repaint repaint = sdl_->redraw ? Repaint::whole_window : Repaint::changes;
    if (sdl_->server_scaled) {
        int output_width = 0, output_height = 0;
        sdl.GetWindowSizeInPixels(sdl_->window, &output_width, &output_height);
        return sdl_->server_scaled->show(pixels, width, height, palette, output_width,
                                         output_height, picture_rect(output_width, output_height),
                                         repaint);
    }
    if (sdl_->shared || sdl_->surface) {
        // Into a buffer the compositor has done with, or the window's own surface; none free,
        // and this frame is left out.
        std::optional<SurfaceCanvas> canvas;
        if (sdl_->shared) {
            int output_width = 0, output_height = 0;
            sdl.GetWindowSizeInPixels(sdl_->window, &output_width, &output_height);
            canvas = sdl_->shared->canvas(output_width, output_height);
        } else {
            canvas = sdl_->surface->canvas(repaint);
        }
        if (!canvas) return false;
        const WindowRect picture = picture_rect(canvas->width, canvas->height);
        if (canvas->fresh) paint_bars(*canvas, picture);  // the picture is drawn over its part
        sdl_->scaler.scale(pixels, width, height, palette, corner_of(*canvas, picture),
                           picture.width, picture.height, canvas->pitch_bytes);
        if (sdl_->wayland) sdl_->wayland->ask_for_a_frame();
        if (sdl_->shared) {
            sdl_->shared->show(picture);
        } else {
            sdl_->surface->show(picture);
        }
        return true;
    }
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
        sdl_->scaler.scale(pixels, width, height, palette, static_cast<std::uint32_t*>(locked),
                           target.w, target.h, pitch);
        sdl.UnlockTexture(sdl_->picture);
    }
    if (target.w != output_width || target.h != output_height) {  // black bars
        sdl.SetRenderDrawColor(sdl_->renderer, 0, 0, 0, 255);
        sdl.RenderClear(sdl_->renderer);
    }
    if (sdl_->picture) sdl.RenderCopy(sdl_->renderer, sdl_->picture, nullptr, &target);
    if (sdl_->wayland) sdl_->wayland->ask_for_a_frame();
    sdl.RenderPresent(sdl_->renderer);
    return true;
}

void WindowDisplay::present(const ScreenView& screen, Presentation presentation) {
    last_view_ = screen;
    has_view_ = true;
    pump_events();
    if (ended()) return;  // nothing to draw on any more
    if (presentation == Presentation::final_screen) {
        sdl_->refreshes.release();
        const bool drawn = render(screen);
        if (!sdl_->shown) sdl_->shown.emplace();
        sdl_->shown->assign(screen);
        sdl_->redraw = !drawn;  // the held final screen draws it as soon as it can
        return;
    }
    // The frame before this one at its refresh, unless this one is due first; the wait for this
    // one's time is spent there.
    draw_held_before(pacer_.next_frame_time());
    sdl_->refreshes.release();
    pacer_.wait();
    // Where nobody can see the window it draws nothing; the demo keeps its pace all the same, and
    // the window draws the screen of that moment as soon as it is shown again.
    if (sdl_->hidden) return;
    if ((sdl_->x11 && sdl_->x11->unseen(std::chrono::steady_clock::now())) ||
        (sdl_->wayland && sdl_->wayland->unseen())) {
        if (sdl_->wayland) sdl_->wayland->keep_asking();
        sdl_->redraw = true;  // whatever it shows when it is seen again
        return;
    }
    // The demo keeps the program's pace; the window shows the newest frame at the monitor's, and
    // only draws when there is something new to show.
    const bool changed = !sdl_->shown || !same_picture(sdl_->shown->view(), screen);
    if (!changed && !sdl_->redraw) return;
    sdl_->held.assign(screen);
    sdl_->refreshes.hold(pacer_.frame_time());
    // Drawn at once where its refresh has come (every frame where the rate is unknown), else
    // while the demo's next frame is awaited.
    draw_held_before(FramePacer::Clock::now());
}

void WindowDisplay::draw_held_before(FramePacer::Clock::time_point deadline) {
    RefreshSlots& refreshes = sdl_->refreshes;
    if (!refreshes.held_refresh_before(deadline)) return;
    std::this_thread::sleep_until(refreshes.refresh_for_held());
    refreshes.release();
    const auto called = FramePacer::Clock::now();
    if (!render(sdl_->held.view())) return;
    if (sdl_->presents_wait_for_refresh) refreshes.presented(called, FramePacer::Clock::now());
    if (!sdl_->shown) sdl_->shown.emplace();
    std::swap(*sdl_->shown, sdl_->held);
    sdl_->redraw = false;
}

KeyPoll WindowDisplay::poll_key() {
    pump_events();
    // Closing the window ends the program at once, as the end of redirected input does.
    if (ended()) return {"", InputState::ended};
    if (!sdl_->keys.empty()) {
        std::string key = std::move(sdl_->keys.front());
        sdl_->keys.pop_front();
        return {key, InputState::open};
    }
    if (piped_keys_) {
        KeyPoll key = piped_keys_->poll();
        if (!key.text.empty()) piped_key_seen_ = true;
        // A pipe that ends before its first byte is a launcher's (dmenu_run hands one over), not
        // a script's keys running out: the window goes on with its own keys.
        if (key.input == InputState::ended && !piped_key_seen_) {
            piped_keys_.reset();
            return {"", InputState::open};
        }
        return key;
    }
    return {"", InputState::open};
}

void WindowDisplay::beep() {
    sdl_->speaker->beep();
}

void WindowDisplay::pause(std::chrono::milliseconds duration) {
    const auto end = FramePacer::Clock::now() + duration;
    draw_held_before(end);  // the last frame before the pause, at its refresh
    std::this_thread::sleep_until(end);
}

}  // namespace zorblane
