// SPDX-License-Identifier: GPL-2.0-or-later
// The window's own surface on a private Xvfb, through SDL in the test's process: a canvas is
// fresh (its bars to be painted, all of it sent) when the surface is new, when the whole window
// is asked for and after a resize, and not otherwise; what is drawn and shown reaches the screen.
// That only the picture's rectangle reaches the server while the demo runs is counted in the
// window program's tests.
#include "display/window/window_surface.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "display/window/sdl_library.h"
#include "display/window/session_bus.h"
#include "support/scoped_variables.h"
#include "support/xvfb_session.h"

namespace zorblane {
namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t red = 0xFFFF0000u;

void fill(const SurfaceCanvas& canvas, const WindowRect& part, std::uint32_t colour) {
    for (int y = part.y; y < part.y + part.height; ++y)
        std::fill_n(corner_of(canvas, {part.x, y, 0, 0}), part.width, colour);
}

TEST(WindowSurface, IsFreshWhenNewResizedOrAskedForWholeAndShowsWhatWasDrawn) {
    testing::XvfbSession x(640, 480);
    ASSERT_TRUE(x.running()) << "Xvfb did not start";
    const testing::ScopedVariables variables{{"DISPLAY", x.display()}, {"SDL_VIDEODRIVER", "x11"}};
    const NoSessionBusLaunched no_bus;
    std::string error;
    const SdlLibrary* sdl = load_sdl(error);
    ASSERT_TRUE(sdl) << error;
    sdl->SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    ASSERT_EQ(sdl->InitSubSystem(SDL_INIT_VIDEO), 0) << sdl->GetError();
    SDL_Window* window = sdl->CreateWindow("surface", 0, 0, 400, 300, SDL_WINDOW_RESIZABLE);
    ASSERT_TRUE(window) << sdl->GetError();
    const std::unique_ptr<WindowSurface> surface = WindowSurface::of_window(*sdl, window);
    ASSERT_TRUE(surface) << "Xvfb's 24-bit visual is XRGB8888";

    std::optional<SurfaceCanvas> canvas = surface->canvas(Repaint::changes);
    ASSERT_TRUE(canvas);
    EXPECT_TRUE(canvas->fresh) << "new";
    EXPECT_EQ(canvas->width, 400);
    EXPECT_EQ(canvas->height, 300);
    const WindowRect picture{100, 50, 200, 200};
    paint_bars(*canvas, picture);
    fill(*canvas, picture, red);
    surface->show(picture);
    EXPECT_FALSE(surface->canvas(Repaint::changes)->fresh) << "drawn and shown already";
    surface->show(picture);
    EXPECT_TRUE(surface->canvas(Repaint::whole_window)->fresh) << "asked for whole";
    surface->show(picture);

    const testing::Screenshot shot = x.screenshot();
    ASSERT_EQ(shot.width, 640);
    const testing::WindowGeometry placed = x.geometry(x.find_window("surface"));
    const unsigned char* inside = shot.at(placed.x + 150, placed.y + 100);
    const unsigned char* bar = shot.at(placed.x + 20, placed.y + 20);
    EXPECT_EQ((std::vector<int>{inside[0], inside[1], inside[2]}), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ((std::vector<int>{bar[0], bar[1], bar[2]}), (std::vector<int>{0, 0, 0}));

    // SDL makes the surface anew once it has seen the window's new size among its events.
    sdl->SetWindowSize(window, 200, 150);
    for (int tries = 0; tries < 50 && canvas->width != 200; ++tries) {
        std::this_thread::sleep_for(20ms);
        SDL_Event event;
        while (sdl->PollEvent(&event)) {
        }
        canvas = surface->canvas(Repaint::changes);
        ASSERT_TRUE(canvas);
    }
    EXPECT_EQ(canvas->width, 200);
    EXPECT_EQ(canvas->height, 150);
    EXPECT_TRUE(canvas->fresh) << "resized";

    sdl->DestroyWindow(window);
    sdl->QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
}  // namespace zorblane
