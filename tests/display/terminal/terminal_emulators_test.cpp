// SPDX-License-Identifier: GPL-2.0-or-later
// The program in the terminal emulators people use, photographed on light and dark terminals:
// the intro readable on the VGA's black, the picture inside its 4:3 rectangle with the pyramid's
// two blues and the pulsing red on the credit lines' rows and nothing drawn outside it, a later
// frame differing, the farewell in yellow on row 1, and the terminal given back (its settings,
// the cursor, tmux's pane title).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <thread>

#include "support/emulator_session.h"

namespace zorblane {
namespace {

using namespace std::chrono_literals;
using testing::Emulator;
using testing::EmulatorOptions;
using testing::EmulatorSession;
using testing::PixelRect;
using testing::Rgb;
using testing::Screenshot;
using testing::Theme;

struct SpanColours {
    Rgb background, foreground;
    double contrast = 1;
};

using ColourCounts = std::map<std::tuple<int, int, int>, int>;

// How many pixels of the rectangle have each colour.
ColourCounts colour_counts(const Screenshot& shot, const PixelRect& rect) {
    ColourCounts counts;
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
        for (int x = rect.x; x < rect.x + rect.width; ++x) {
            const Rgb colour = testing::pixel(shot, x, y);
            ++counts[{colour.red, colour.green, colour.blue}];
        }
    }
    return counts;
}

Rgb commonest_of(const ColourCounts& counts) {
    const auto commonest =
        std::max_element(counts.begin(), counts.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
    return {std::get<0>(commonest->first), std::get<1>(commonest->first),
            std::get<2>(commonest->first)};
}

// The commonest colour of a run of cells is their background; the pixel that stands out most
// from it is the text's colour (anti-aliased glyphs have shades in between).
SpanColours colours_of(const Screenshot& shot, const EmulatorSession& session, int row,
                       int first_column, int last_column) {
    const PixelRect first = session.cell_rect(row, first_column);
    const PixelRect last = session.cell_rect(row, last_column);
    const ColourCounts counts =
        colour_counts(shot, {first.x, first.y, last.x + last.width - first.x, first.height});
    SpanColours colours;
    colours.background = commonest_of(counts);
    colours.foreground = colours.background;
    for (const auto& [key, count] : counts) {
        const Rgb colour{std::get<0>(key), std::get<1>(key), std::get<2>(key)};
        const double ratio = testing::contrast(colour, colours.background);
        if (ratio > colours.contrast) {
            colours.contrast = ratio;
            colours.foreground = colour;
        }
    }
    return colours;
}

// Whether anything at all is written in those cells, however faint.
bool written(const Screenshot& shot, const EmulatorSession& session, int row, int first_column,
             int last_column) {
    return colours_of(shot, session, row, first_column, last_column).contrast > 1.01;
}

// The colour, or the same colour a little darker: the fullest pixel of an anti-aliased glyph
// (st's) may fall short of the text's colour. A terminal at 256 colours, or using its own
// palette, shows another hue or lightness.
bool shown_as(Rgb shown, Rgb expected) {
    const int brightest = std::max({expected.red, expected.green, expected.blue});
    const double scale = std::max({shown.red, shown.green, shown.blue}) / double(brightest);
    auto close = [&](int channel, int wanted) { return std::abs(channel - wanted * scale) <= 3; };
    return scale >= 0.85 && scale <= 1.0 && close(shown.red, expected.red) &&
           close(shown.green, expected.green) && close(shown.blue, expected.blue);
}

bool black(Rgb colour) {
    return colour.red < 40 && colour.green < 40 && colour.blue < 40;
}

struct PictureColours {
    int light_blue = 0, dark_blue = 0, red = 0;
    int red_astray = 0;  // red pixels off the two credit lines' rows
    int outside = 0;     // pixels drawn outside the expected rectangle
    PixelRect drawn;     // the bounds of everything differing from the terminal's background
};

// The largest 4:3 rectangle the text area holds, centred: where the picture belongs.
PixelRect expected_picture(const testing::TextArea& area) {
    int width = area.width(), height = area.height();
    if (width * 3 > height * 4) {
        width = height * 4 / 3;
    } else {
        height = width * 3 / 4;
    }
    return {area.x + (area.width() - width) / 2, area.y + (area.height() - height) / 2, width,
            height};
}

PictureColours picture_colours(const Screenshot& shot, const EmulatorSession& session) {
    const testing::TextArea& area = session.text_area();
    const PixelRect expected = expected_picture(area);
    // Whole cells: the picture may start or end up to a cell from the exact rectangle.
    const PixelRect allowed{expected.x - area.cell_width, expected.y - area.cell_height,
                            expected.width + 2 * area.cell_width,
                            expected.height + 2 * area.cell_height};
    // The credit lines are text rows 1 and 14 of the 320 x 200 screen's 40 x 25 grid, lines 0-7
    // and 104-111: where they fall in the rectangle, give or take a cell. A picture shown at the
    // wrong scale or place puts them elsewhere.
    auto on_credit_row = [&](int y) {
        auto band = [&](int first_line, int end_line) {
            return y >= expected.y + expected.height * first_line / 200 - area.cell_height &&
                   y < expected.y + expected.height * end_line / 200 + area.cell_height;
        };
        return band(0, 8) || band(104, 112);
    };
    PictureColours colours;
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    for (int y = area.y; y < area.y + area.height(); ++y) {
        for (int x = area.x; x < area.x + area.width(); ++x) {
            const Rgb colour = testing::pixel(shot, x, y);
            if (colour == area.background) continue;
            left = std::min(left, x);
            top = std::min(top, y);
            right = std::max(right, x);
            bottom = std::max(bottom, y);
            if (!allowed.contains(x, y)) ++colours.outside;
            if (colour.blue > 200 && colour.red > 50 && colour.red < 130 && colour.green > 50 &&
                colour.green < 130)
                ++colours.light_blue;
            // Where a multiplexer brings the picture down to the terminal's 16 colours, the dark
            // blue is the terminal's own (xterm's is #0000EE).
            if (colour.blue > 120 && colour.red < 40 && colour.green < 40) ++colours.dark_blue;
            if (colour.red > 40 && colour.green < 30 && colour.blue < 30) {
                ++colours.red;
                if (!on_credit_row(y)) ++colours.red_astray;
            }
        }
    }
    if (right >= 0) colours.drawn = {left, top, right - left + 1, bottom - top + 1};
    return colours;
}

Rgb commonest_colour(const Screenshot& shot, const PixelRect& rect) {
    return commonest_of(colour_counts(shot, rect));
}

int differing_pixels(const Screenshot& first, const Screenshot& second, const PixelRect& rect) {
    int count = 0;
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
        for (int x = rect.x; x < rect.x + rect.width; ++x) {
            if (!(testing::pixel(first, x, y) == testing::pixel(second, x, y))) ++count;
        }
    }
    return count;
}

// The cursor stands out from the terminal's background in its cell.
bool cursor_at(const Screenshot& shot, const EmulatorSession& session, int row, int column) {
    const PixelRect cell = session.cell_rect(row, column);
    int differing = 0;
    for (int y = cell.y; y < cell.y + cell.height; ++y) {
        for (int x = cell.x; x < cell.x + cell.width; ++x) {
            if (!(testing::pixel(shot, x, y) == session.text_area().background)) ++differing;
        }
    }
    // A block, or the outline an unfocused terminal draws.
    return differing >= cell.width + cell.height;
}

enum class Colours {
    exact,       // the terminal shows 24-bit colour and is sent it
    approximate  // a multiplexer in between brings them down to the outer terminal's
};

struct Case {
    const char* name;
    Emulator emulator;
    Theme theme;
    bool light;  // the terminal's own background is light
    Colours colours = Colours::exact;
    int columns = 80, rows = 25;  // more: a large window on a 1600 x 1200 screen
};

void PrintTo(const Case& test, std::ostream* out) {
    *out << test.name;
}

class TerminalEmulators : public ::testing::TestWithParam<Case> {};

// The program with --display=terminal in the emulator, a window larger than 80 x 25 on a
// 1600 x 1200 screen.
EmulatorOptions terminal_options(Emulator emulator, Theme theme, int columns, int rows) {
    EmulatorOptions options;
    options.emulator = emulator;
    options.theme = theme;
    options.columns = columns;
    options.rows = rows;
    if (columns > 80) {
        options.screen_width = 1600;
        options.screen_height = 1200;
    }
    options.program_arguments = {"--display=terminal"};
    return options;
}

// Waits until the speed prompt shows; shot is the last screenshot looked at.
bool wait_for_prompt(const EmulatorSession& session, Screenshot& shot) {
    return session.wait_for([&](const Screenshot& s) {
        shot = s;
        return written(s, session, 7, 25, 52);
    });
}

// Waits until the picture shows the pyramid's two blues; shot is the last screenshot looked at.
bool wait_for_pyramid(const EmulatorSession& session, Screenshot& shot, PictureColours& colours) {
    return session.wait_for([&](const Screenshot& s) {
        shot = s;
        colours = picture_colours(s, session);
        return colours.light_blue > 100 && colours.dark_blue > 100;
    });
}

TEST_P(TerminalEmulators, ShowEveryScreenReadablyAndGiveTheTerminalBack) {
    const Case& test = GetParam();
    EmulatorSession session(terminal_options(test.emulator, test.theme, test.columns, test.rows));
    ASSERT_EQ(session.failure(), "");
    const std::string name = test.name;

    Screenshot shot;
    ASSERT_TRUE(wait_for_prompt(session, shot)) << session.keep(shot, name + ".intro");
    // The banner, the credit and the prompt, each on the VGA's black whatever the terminal's
    // own colours.
    for (const auto& [row, first, last] : {std::tuple{4, 22, 55}, {5, 22, 55}, {7, 25, 52}}) {
        const SpanColours colours = colours_of(shot, session, row, first, last);
        EXPECT_GE(colours.contrast, 3.0)
            << "row " << row << ", " << session.keep(shot, name + ".intro");
        EXPECT_TRUE(black(colours.background))
            << "row " << row << ", " << session.keep(shot, name + ".intro");
    }
    if (test.colours == Colours::exact) {
        // The VGA's light grey banner and light blue credit, not the terminal's own colours.
        const Rgb banner = colours_of(shot, session, 4, 22, 55).foreground;
        const Rgb credit = colours_of(shot, session, 5, 22, 55).foreground;
        EXPECT_TRUE(shown_as(banner, {170, 170, 170}))
            << banner << ", " << session.keep(shot, name + ".intro");
        EXPECT_TRUE(shown_as(credit, {85, 85, 255}))
            << credit << ", " << session.keep(shot, name + ".intro");
    }

    session.key("5");
    PictureColours first;
    ASSERT_TRUE(wait_for_pyramid(session, shot, first)) << session.keep(shot, name + ".picture");
    const PixelRect expected = expected_picture(session.text_area());
    // The picture moves on: a later frame differs from the first, looked for until a busy
    // machine has drawn one.
    Screenshot later;
    session.wait_for(
        [&](const Screenshot& s) {
            later = s;
            return differing_pixels(shot, later, expected) > 50;
        },
        10s);
    // The two credit lines pulse in opposite phase, each black at its low point: one of them
    // glows within a pulse's period (64 frames) whatever the moment.
    Screenshot glowing;
    PictureColours glow;
    EXPECT_TRUE(session.wait_for(
        [&](const Screenshot& s) {
            glowing = s;
            glow = picture_colours(s, session);
            return glow.red > 50;
        },
        5s))
        << "the credit lines glow red, " << session.keep(glowing, name + ".red");
    EXPECT_EQ(glow.red_astray, 0) << "red off the credit lines' rows, "
                                  << session.keep(glowing, name + ".red");
    // rxvt-unicode keeps a few slots for 24-bit colours and reuses them as the red pulses,
    // recolouring cells drawn before: its black turned a dark red.
    const Rgb picture_black = commonest_colour(glowing, expected);
    EXPECT_EQ(picture_black, (Rgb{0, 0, 0})) << session.keep(glowing, name + ".red");
    EXPECT_EQ(first.outside, 0) << session.keep(shot, name + ".picture");
    if (test.light) {
        // The picture's black shows against the terminal's light background: its bounds are
        // 4:3 and fill the rectangle, give or take whole cells (sixels keep the bottom row free).
        const PixelRect& drawn = first.drawn;
        const testing::TextArea& area = session.text_area();
        EXPECT_TRUE(std::abs(drawn.width * 3 - drawn.height * 4) <= 4 * area.cell_height &&
                    drawn.height >= expected.height - 2 * area.cell_height)
            << "drawn " << drawn.width << " x " << drawn.height << " at " << drawn.x << ", "
            << drawn.y << "; expected " << expected.width << " x " << expected.height << " at "
            << expected.x << ", " << expected.y << "; " << session.keep(shot, name + ".picture");
    }
    EXPECT_GT(differing_pixels(shot, later, expected), 50)
        << "a later frame differs, " << session.keep(later, name + ".later");

    session.key("Escape");
    // A terminal drawing pictures on a busy machine may take its time over the key.
    ASSERT_EQ(session.exit_status(30s), 0);
    // The picture's own top row has text too, which a terminal may show a moment after the
    // program has ended: the farewell is waited for by its yellow.
    auto yellow = [](Rgb colour) {
        return colour.red > 180 && colour.green > 180 && colour.blue < 140;
    };
    ASSERT_TRUE(session.wait_for([&](const Screenshot& s) {
        shot = s;
        return written(s, session, 1, 2, 45);
    })) << session.keep(shot, name + ".farewell");
    session.wait_for([&](const Screenshot& s) {
        shot = s;
        return yellow(colours_of(s, session, 1, 2, 45).foreground);
    });
    const SpanColours farewell = colours_of(shot, session, 1, 2, 45);
    EXPECT_GE(farewell.contrast, 3.0) << session.keep(shot, name + ".farewell");
    EXPECT_TRUE(yellow(farewell.foreground))
        << "yellow, " << session.keep(shot, name + ".farewell");
    // The rest is the terminal's own again, the cursor shown below the farewell.
    EXPECT_EQ(colours_of(shot, session, 3, 1, 80).background, session.text_area().background)
        << session.keep(shot, name + ".farewell");
    bool cursor = false;
    for (int tries = 0; tries < 5 && !cursor; ++tries) {
        cursor = cursor_at(session.screenshot(), session, 2, 1);
        if (!cursor) std::this_thread::sleep_for(200ms);
    }
    EXPECT_TRUE(cursor) << "no cursor at row 2, column 1, "
                        << session.keep(shot, name + ".farewell");
    EXPECT_EQ(session.terminal_settings_after(), session.terminal_settings_before());
    if (test.emulator == Emulator::tmux_in_xterm) {
        EXPECT_EQ(session.pane_title(), session.pane_title_before()) << "tmux's pane title";
    }
}

// xterm shows no sixel image beyond its maxGraphicSize (1000 x 1000 by default) and left the
// screen empty when the picture filled a larger window: it must stay within what xterm states.
TEST(TerminalEmulatorsLarge, XtermShowsThePictureInAWindowLargerThanItsLargestSixelImage) {
    EmulatorOptions options;
    options.emulator = Emulator::xterm_vt340;
    options.columns = 200;
    options.rows = 60;
    options.screen_width = 1280;
    options.screen_height = 1024;
    options.program_arguments = {"--display=terminal"};
    EmulatorSession session(options);
    ASSERT_EQ(session.failure(), "");
    ASSERT_GT(session.text_area().width(), 1000) << "the window is not larger than the limit";
    Screenshot shot;
    ASSERT_TRUE(wait_for_prompt(session, shot)) << session.keep(shot, "xterm_large.intro");
    session.key("5");
    PictureColours picture;
    ASSERT_TRUE(wait_for_pyramid(session, shot, picture))
        << session.keep(shot, "xterm_large.picture");
    EXPECT_LE(picture.drawn.width, 1000) << session.keep(shot, "xterm_large.picture");
    EXPECT_EQ(picture.outside, 0) << session.keep(shot, "xterm_large.picture");
    // A busy xterm drawing large pictures may take a while to read the key.
    session.key("Escape");
    EXPECT_EQ(session.exit_status(30s), 0);
}

// The bounds of the pixels of one colour inside a rectangle of the screen.
PixelRect bounds_of(const Screenshot& shot, Rgb colour, const PixelRect& within) {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    for (int y = within.y; y < within.y + within.height; ++y) {
        for (int x = within.x; x < within.x + within.width; ++x) {
            if (testing::pixel(shot, x, y) != colour) continue;
            left = std::min(left, x);
            top = std::min(top, y);
            right = std::max(right, x);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0) return {};
    return {left, top, right - left + 1, bottom - top + 1};
}

// xterm's larger font (Shift+KP_Add) keeps the columns and rows and grows the window: the cell
// size is measured again, and the picture (the VGA's black on xterm's white) keeps its 4:3 shape,
// grows with the window and stays centred in it, give or take a cell.
TEST(TerminalEmulatorsFont, XtermKeepsThePicture43AndCentredAcrossAFontSizeChange) {
    EmulatorOptions options;
    options.emulator = Emulator::xterm_vt340;
    options.theme = Theme::light;
    options.program_arguments = {"--display=terminal"};
    EmulatorSession session(options);
    ASSERT_EQ(session.failure(), "");
    Screenshot shot;
    ASSERT_TRUE(wait_for_prompt(session, shot)) << session.keep(shot, "xterm_font.intro");
    session.key("5");
    PictureColours picture;
    ASSERT_TRUE(wait_for_pyramid(session, shot, picture))
        << session.keep(shot, "xterm_font.picture");
    const PixelRect screen{0, 0, shot.width, shot.height};
    const Rgb white{255, 255, 255}, black{0, 0, 0};
    const PixelRect before = bounds_of(shot, black, bounds_of(shot, white, screen));
    session.key("shift+KP_Add");
    PixelRect window, drawn;
    const bool grown = session.wait_for([&](const Screenshot& s) {
        shot = s;
        window = bounds_of(s, white, screen);
        drawn = bounds_of(s, black, window);
        return drawn.width > before.width + 20 && drawn.height > before.height + 15;
    });
    ASSERT_TRUE(grown) << "before " << before.width << " x " << before.height << ", after "
                       << drawn.width << " x " << drawn.height << ", "
                       << session.keep(shot, "xterm_font.larger");
    const int cell = 2 * session.text_area().cell_width;  // the larger font's, roughly
    EXPECT_NEAR(drawn.width * 3, drawn.height * 4, 4 * cell)
        << session.keep(shot, "xterm_font.larger");
    const int left_gap = drawn.x - window.x;
    const int right_gap = window.x + window.width - (drawn.x + drawn.width);
    EXPECT_NEAR(left_gap, right_gap, cell) << session.keep(shot, "xterm_font.larger");
    session.key("Escape");
    EXPECT_EQ(session.exit_status(30s), 0);
}

// Horizontal edges between the pyramid's blues and black inside a half cell: block symbols change
// colour only at a cell's edges and middle, sixels anywhere.
int edges_off_the_symbol_grid(const Screenshot& shot, const EmulatorSession& session) {
    const testing::TextArea& area = session.text_area();
    auto blue = [](Rgb colour) { return colour.blue > 120 && colour.red < 130; };
    int edges = 0;
    for (int y = area.y; y < area.y + area.height(); ++y) {
        for (int x = area.x + 1; x < area.x + area.width(); ++x) {
            const int in_cell = (x - area.x) % area.cell_width;
            if (in_cell == 0 || in_cell == area.cell_width / 2 ||
                in_cell == (area.cell_width + 1) / 2)
                continue;
            const Rgb left = testing::pixel(shot, x - 1, y), right = testing::pixel(shot, x, y);
            if ((blue(left) && black(right)) || (black(left) && blue(right))) ++edges;
        }
    }
    return edges;
}

enum class Picture { sixels, block_symbols };

struct PassthroughCase {
    const char* name;
    Emulator emulator;
    Picture picture;
    int columns = 80, rows = 25;
};

void PrintTo(const PassthroughCase& test, std::ostream* out) {
    *out << test.name;
}

class TerminalEmulatorsInTmux : public ::testing::TestWithParam<PassthroughCase> {};

// tmux with allow-passthrough on: inside xterm -ti vt340 the picture goes through as sixels,
// inside the pane; leaving the window takes it away (tmux's redraw writes cells over it, and
// xterm drops a sixel image where cells are written), coming back brings it back, and the
// farewell is left clean. kitty keeps an image under the cells tmux writes over it, and tmux 3.3
// passes nothing from a pane it does not show, so kitty outside gets block symbols.
TEST_P(TerminalEmulatorsInTmux, ShowThePictureInsideThePaneAndTakeItAwayWithTheWindow) {
    const PassthroughCase& test = GetParam();
    EmulatorSession session(
        terminal_options(test.emulator, Theme::emulator_default, test.columns, test.rows));
    ASSERT_EQ(session.failure(), "");
    const std::string name = test.name;
    Screenshot shot;
    ASSERT_TRUE(wait_for_prompt(session, shot)) << session.keep(shot, name + ".intro");
    session.key("5");
    PictureColours picture;
    const testing::TextArea& area = session.text_area();
    const PixelRect expected = expected_picture(area);
    // The picture's black against xterm's white shows how much of it is drawn: sixels through
    // tmux's passthrough come in pieces, and a loaded machine can be caught between them.
    const bool black_shows = testing::contrast(area.background, {0, 0, 0}) > 10;
    ASSERT_TRUE(session.wait_for([&](const Screenshot& s) {
        shot = s;
        picture = picture_colours(s, session);
        return picture.light_blue > 100 && picture.dark_blue > 100 &&
               (!black_shows || picture.drawn.height >= expected.height - 2 * area.cell_height);
    })) << session.keep(shot, name + ".picture");
    if (test.picture == Picture::sixels) {
        EXPECT_GT(edges_off_the_symbol_grid(shot, session), 20)
            << "sixels, not block symbols, " << session.keep(shot, name + ".picture");
    } else {
        EXPECT_EQ(edges_off_the_symbol_grid(shot, session), 0)
            << "block symbols, " << session.keep(shot, name + ".picture");
    }
    EXPECT_EQ(picture.outside, 0) << session.keep(shot, name + ".picture");
    // The picture's black against xterm's white: 4:3, filling its rectangle.
    if (black_shows) {
        EXPECT_TRUE(std::abs(picture.drawn.width * 3 - picture.drawn.height * 4) <=
                        4 * area.cell_height &&
                    picture.drawn.height >= expected.height - 2 * area.cell_height)
            << "drawn " << picture.drawn.width << " x " << picture.drawn.height << ", "
            << session.keep(shot, name + ".picture");
    }

    session.tmux("new-window 'sleep 3600'");
    EXPECT_TRUE(session.wait_for([&](const Screenshot& s) {
        shot = s;
        const PictureColours left = picture_colours(s, session);
        return left.light_blue == 0 && left.dark_blue == 0 && left.red == 0;
    })) << "the picture stays over the other window, "
        << session.keep(shot, name + ".left");
    session.tmux("last-window");
    EXPECT_TRUE(wait_for_pyramid(session, shot, picture))
        << "the picture back with its window, " << session.keep(shot, name + ".back");
    EXPECT_EQ(picture.outside, 0) << session.keep(shot, name + ".back");

    session.key("Escape");
    ASSERT_EQ(session.exit_status(30s), 0);
    EXPECT_TRUE(session.wait_for([&](const Screenshot& s) {
        shot = s;
        const PictureColours left = picture_colours(s, session);
        return written(s, session, 1, 2, 45) && left.light_blue == 0 && left.dark_blue == 0;
    })) << "the farewell alone, "
        << session.keep(shot, name + ".farewell");
    EXPECT_EQ(session.terminal_settings_after(), session.terminal_settings_before());
}

struct HostCase {
    const char* name;
    Emulator emulator;
};

void PrintTo(const HostCase& test, std::ostream* out) {
    *out << test.name;
}

class TerminalEmulatorsInHosts : public ::testing::TestWithParam<HostCase> {};

// A terminal inside a program (dvtm, Emacs -nw's ansi-term, vim's and neovim's :terminal) in
// xterm: the intro on the VGA's black, and the picture with the pyramid's two blues in the
// host's cells, nothing outside them. Where the host draws the picture's black on xterm's
// white, its bounds are 4:3 within 2 % (and a cell): the cell comes from xterm's window, the
// host saying nothing of it. What each host does with the keys and the terminal afterwards is
// its own.
TEST_P(TerminalEmulatorsInHosts, ShowTheIntroOnBlackAndThePyramidInItsBlues) {
    const HostCase& test = GetParam();
    EmulatorSession session(terminal_options(test.emulator, Theme::emulator_default, 80, 25));
    ASSERT_EQ(session.failure(), "");
    const std::string name = test.name;
    Screenshot shot;
    ASSERT_TRUE(wait_for_prompt(session, shot)) << session.keep(shot, name + ".intro");
    for (const auto& [row, first, last] : {std::tuple{4, 22, 55}, {7, 25, 52}}) {
        const SpanColours colours = colours_of(shot, session, row, first, last);
        EXPECT_GE(colours.contrast, 3.0)
            << "row " << row << ", " << session.keep(shot, name + ".intro");
        EXPECT_TRUE(black(colours.background))
            << "row " << row << ", " << session.keep(shot, name + ".intro");
    }
    session.key("5");
    PictureColours picture;
    ASSERT_TRUE(wait_for_pyramid(session, shot, picture)) << session.keep(shot, name + ".picture");
    EXPECT_EQ(picture.outside, 0) << session.keep(shot, name + ".picture");
    const testing::TextArea& area = session.text_area();
    if (testing::contrast(area.background, {0, 0, 0}) > 10) {
        const PixelRect& drawn = picture.drawn;
        const double shape = drawn.width / double(drawn.height);
        EXPECT_NEAR(shape, 4.0 / 3.0, 4.0 / 3.0 * 0.02 + double(area.cell_width) / drawn.height)
            << "drawn " << drawn.width << " x " << drawn.height << ", "
            << session.keep(shot, name + ".picture");
    }
}

INSTANTIATE_TEST_SUITE_P(
    , TerminalEmulatorsInHosts,
    ::testing::Values(HostCase{"dvtm_in_xterm", Emulator::dvtm_in_xterm},
                      HostCase{"emacs_term_in_xterm", Emulator::emacs_term_in_xterm},
                      HostCase{"vim_in_xterm", Emulator::vim_in_xterm},
                      HostCase{"neovim_in_xterm", Emulator::neovim_in_xterm}),
    [](const ::testing::TestParamInfo<HostCase>& info) { return std::string(info.param.name); });

struct PaneCase {
    const char* name;
    std::vector<std::string> commands;  // tmux's, once the picture shows
};

void PrintTo(const PaneCase& test, std::ostream* out) {
    *out << test.name;
}

class TerminalEmulatorsInTmuxPanes : public ::testing::TestWithParam<PaneCase> {};

// The program's pane moved by another pane: the picture follows it, still sixels, and nothing
// of it is left where the pane was. A pane opened to its left resizes it and becomes the active
// one: tmux, asked again, must answer for the program's pane and not the active one, or the
// picture lands on the new pane; the frames sent for the old place before the resize was seen
// stayed there until tmux was asked to redraw. Swapped with a pane of the same size, nothing
// tells the program (no resize): tmux is asked again now and then.
TEST_P(TerminalEmulatorsInTmuxPanes, KeepTheSixelsInsideTheProgramsPaneWhereverItMoves) {
    const PaneCase& test = GetParam();
    EmulatorSession session(terminal_options(Emulator::tmux_passthrough_in_xterm_vt340,
                                             Theme::emulator_default, 80, 25));
    ASSERT_EQ(session.failure(), "");
    const std::string name = test.name;
    Screenshot shot;
    ASSERT_TRUE(wait_for_prompt(session, shot)) << session.keep(shot, name + ".intro");
    session.key("5");
    PictureColours picture;
    ASSERT_TRUE(wait_for_pyramid(session, shot, picture)) << session.keep(shot, name + ".picture");
    std::string program_pane = session.tmux("display-message -p '#{pane_id}'");
    program_pane = program_pane.substr(0, program_pane.find('\n'));
    const testing::TextArea& area = session.text_area();
    for (const std::string& command : test.commands) {
        session.tmux(command);
        std::istringstream place(
            session.tmux("display-message -p -t " + program_pane +
                         " '#{pane_left} #{pane_top} #{pane_width} #{pane_height}'"));
        int left = 0, top = 0, width = 0, height = 0;
        place >> left >> top >> width >> height;
        const PixelRect program{area.x + left * area.cell_width, area.y + top * area.cell_height,
                                width * area.cell_width, height * area.cell_height};
        // The pyramid's blues inside the program's pane, and outside it.
        auto blues = [&](const Screenshot& s) {
            std::pair<int, int> counts{0, 0};
            for (int y = area.y; y < area.y + area.height(); ++y) {
                for (int x = area.x; x < area.x + area.width(); ++x) {
                    const Rgb colour = testing::pixel(s, x, y);
                    if (colour.blue > 120 && colour.red < 130 && colour.green < 130)
                        ++(program.contains(x, y) ? counts.first : counts.second);
                }
            }
            return counts;
        };
        EXPECT_TRUE(session.wait_for([&](const Screenshot& s) {
            shot = s;
            const auto [inside, outside] = blues(s);
            return inside > 100 && outside == 0 && edges_off_the_symbol_grid(s, session) > 20;
        })) << "after "
            << command << ": sixels in the program's pane alone, from row " << top + 1
            << ", column " << left + 1 << ", " << session.keep(shot, name + ".moved");
    }
    session.tmux("select-pane -t " + program_pane);  // the keys go to the active pane
    session.key("Escape");
    EXPECT_EQ(session.exit_status(30s), 0);
}

INSTANTIATE_TEST_SUITE_P(
    , TerminalEmulatorsInTmuxPanes,
    ::testing::Values(
        PaneCase{"a_pane_opened_to_its_left", {"split-window -h -b -l 30 'sleep 3600'"}},
        PaneCase{"swapped_with_the_pane_below", {"split-window -v 'sleep 3600'", "swap-pane -U"}}),
    [](const ::testing::TestParamInfo<PaneCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    , TerminalEmulatorsInTmux,
    ::testing::Values(PassthroughCase{"tmux_passthrough_in_xterm_vt340",
                                      Emulator::tmux_passthrough_in_xterm_vt340, Picture::sixels},
                      PassthroughCase{"tmux_passthrough_in_xterm_vt340_large",
                                      Emulator::tmux_passthrough_in_xterm_vt340, Picture::sixels,
                                      160, 50},
                      PassthroughCase{"tmux_passthrough_in_kitty",
                                      Emulator::tmux_passthrough_in_kitty, Picture::block_symbols}),
    [](const ::testing::TestParamInfo<PassthroughCase>& info) {
        return std::string(info.param.name);
    });

INSTANTIATE_TEST_SUITE_P(
    , TerminalEmulators,
    ::testing::Values(
        Case{"xterm", Emulator::xterm, Theme::emulator_default, true},
        Case{"xterm_dark", Emulator::xterm, Theme::dark, false},
        Case{"xterm_vt340", Emulator::xterm_vt340, Theme::emulator_default, true},
        Case{"mlterm", Emulator::mlterm, Theme::emulator_default, true, Colours::approximate},
        Case{"kitty", Emulator::kitty, Theme::emulator_default, false},
        Case{"kitty_light", Emulator::kitty, Theme::light, true},
        Case{"screen_in_xterm", Emulator::screen_in_xterm, Theme::emulator_default, true,
             Colours::approximate},
        Case{"foot", Emulator::foot, Theme::emulator_default, false},
        Case{"tmux_in_xterm", Emulator::tmux_in_xterm, Theme::emulator_default, true,
             Colours::approximate},
        // The VGA's black is index 16, which no theme touches, not the theme's teal color0.
        Case{"tmux_in_solarized_xterm", Emulator::tmux_in_xterm, Theme::solarized_light, true,
             Colours::approximate},
        Case{"konsole", Emulator::konsole, Theme::emulator_default, false},
        Case{"urxvt", Emulator::urxvt, Theme::emulator_default, true},
        Case{"st", Emulator::st, Theme::emulator_default, false},
        Case{"xfce4_terminal", Emulator::xfce4_terminal, Theme::emulator_default, false},
        Case{"tilix", Emulator::tilix, Theme::emulator_default, true},
        Case{"qterminal", Emulator::qterminal, Theme::emulator_default, false},
        Case{"qterminal_light", Emulator::qterminal, Theme::light, true},
        // Not gnome-terminal, whose every window is its server's, started by the session bus
        // and outliving the test: tilix is VTE the same way. Not terminology, which on Xvfb
        // draws nothing without a window manager and on a first run covers the terminal with
        // its scale dialog.
        Case{"alacritty", Emulator::alacritty, Theme::emulator_default, false},
        Case{"zutty", Emulator::zutty, Theme::emulator_default, false},
        Case{"konsole_large", Emulator::konsole, Theme::emulator_default, false, Colours::exact,
             160, 50},
        Case{"urxvt_large", Emulator::urxvt, Theme::emulator_default, true, Colours::exact, 160,
             50}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zorblane
