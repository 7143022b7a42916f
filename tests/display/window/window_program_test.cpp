// The program in a window on a private X server, started from a terminal: the window opens,
// shows the pyramid inside a black-barred 4:3 picture, takes keys from xdotool, and leaves the
// farewell on the terminal.
#include <gtest/gtest.h>

#include <thread>

#include "display/window/window_scaling.h"
#include "support/tmux_session.h"
#include "support/xvfb_session.h"

namespace zorblane {
namespace {

using namespace std::chrono_literals;

struct Colours {
    int light_blue = 0, dark_blue = 0, outside = 0;
};

// Counts the pyramid's colours inside the picture, and anything not black outside it.
Colours colours_in(const testing::Screenshot& shot, const testing::WindowGeometry& window,
                   const WindowRect& picture) {
    Colours colours;
    for (int y = window.y; y < window.y + window.height && y < shot.height; ++y) {
        for (int x = window.x; x < window.x + window.width && x < shot.width; ++x) {
            const unsigned char* pixel = shot.at(x, y);
            const bool inside =
                x >= window.x + picture.x && x < window.x + picture.x + picture.width &&
                y >= window.y + picture.y && y < window.y + picture.y + picture.height;
            if (!inside) {
                if (pixel[0] + pixel[1] + pixel[2] > 0) ++colours.outside;
                continue;
            }
            if (pixel[2] > 200 && pixel[0] > 50 && pixel[0] < 120 && pixel[1] > 50 &&
                pixel[1] < 120)
                ++colours.light_blue;
            if (pixel[2] > 120 && pixel[2] < 200 && pixel[0] < 30 && pixel[1] < 30)
                ++colours.dark_blue;
        }
    }
    return colours;
}

TEST(WindowProgram, ShowsThePyramidInAFourByThreePictureAndEndsOnTheTerminal) {
    testing::XvfbSession x(1280, 1024);
    ASSERT_TRUE(x.running()) << "Xvfb did not start";
    testing::TmuxSession tmux(80, 25);
    tmux.run("export DISPLAY=" + x.display() + " SDL_AUDIODRIVER=dummy");
    tmux.run(std::string("'") + ZORBLANE_BINARY + "' --fps=60; echo \"exit=$?\"");
    const std::string window = x.find_window("zorblane");
    ASSERT_FALSE(window.empty()) << "no window opened";
    x.focus(window);
    x.key("5");
    std::this_thread::sleep_for(700ms);

    // Wider than 4:3: black bars left and right.
    x.resize(window, 1200, 720);
    std::this_thread::sleep_for(400ms);
    const testing::WindowGeometry geometry = x.geometry(window);
    ASSERT_EQ(geometry.width, 1200);
    ASSERT_EQ(geometry.height, 720);
    const WindowRect picture = picture_rect(geometry.width, geometry.height);
    EXPECT_EQ(picture.width * 3, picture.height * 4);
    const Colours colours = colours_in(x.screenshot(), geometry, picture);
    EXPECT_GT(colours.light_blue, 200) << "the apex edges";
    EXPECT_GT(colours.dark_blue, 200) << "the base edges";
    EXPECT_EQ(colours.outside, 0) << "the bars are black";

    x.focus(window);
    x.key("Up");
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(x.window_exists(window)) << "an arrow key does not end the animation";
    x.focus(window);
    x.key("Escape");
    ASSERT_TRUE(tmux.wait_for_text("exit=0"))
        << "window still there: " << x.window_exists(window) << "\n"
        << [&] {
               std::string rows;
               for (const auto& row : tmux.screen()) rows += row + "\n";
               return rows;
           }();
    const auto screen = tmux.screen();
    const auto farewell =
        std::find(screen.begin(), screen.end(), " THANX FOR YOU...BRELKOWN SOFTWARE RULEZ.....");
    ASSERT_NE(farewell, screen.end()) << "the farewell line is on the terminal";
    EXPECT_EQ(*(farewell + 1), "exit=0");
    const auto coloured = tmux.screen_with_colours();
    EXPECT_NE(coloured[static_cast<std::size_t>(farewell - screen.begin())].find("\x1b[93m"),
              std::string::npos)
        << "in yellow";
}

}  // namespace
}  // namespace zorblane
