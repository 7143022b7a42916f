// SPDX-License-Identifier: GPL-2.0-or-later
// Minimal terminal updates: replayed on a model terminal they give the grid, and they write
// only what changed.
#include "display/terminal/text/cell_writer.h"

#include <gtest/gtest.h>

#include <random>

#include "support/model_terminal.h"

namespace zorblane {
namespace {

using testing::ModelTerminal;

constexpr int screen_columns = 30, screen_rows = 12;

// At 8 colours the model terminal shows bold as bright, as xterm does: a cell then shows the
// colours of 16 but for a character's bright background, which only a blank has (reversed).
void expect_shows(const ModelTerminal& terminal, const CellGrid& grid, int top, int left,
                  ColourDepth depth, const std::string& when) {
    const bool eight = depth == ColourDepth::ansi8;
    for (int row = 0; row < grid.rows(); ++row) {
        for (int column = 0; column < grid.columns(); ++column) {
            const TerminalCell& cell = grid.at(row, column);
            const auto& shown = terminal.at(top + row, left + column);
            const std::string where =
                when + " at " + std::to_string(row) + ", " + std::to_string(column);
            ASSERT_EQ(shown.character, cell.character) << where;
            const bool blank = cell.character == U' ';
            ASSERT_EQ(shown.background,
                      colour_parameters(cell.background,
                                        eight && blank ? ColourDepth::ansi16 : depth, true))
                << where;
            if (!blank) {
                ASSERT_EQ(
                    shown.foreground,
                    colour_parameters(cell.foreground, eight ? ColourDepth::ansi16 : depth, false))
                    << where;
            }
        }
    }
}

TerminalCell random_cell(std::mt19937& random) {
    static const char32_t characters[] = {U' ',      U'a',          U'\u2588',
                                          U'\u259E', U'\U0001FB0F', U'\u263A'};
    static const TerminalColour colours[] = {
        TerminalColour::none(), TerminalColour::of({255, 255, 85}, 14),
        TerminalColour::of({0, 0, 170}, 1), TerminalColour::of({126, 0, 0})};
    std::uniform_int_distribution<std::size_t> character(0, 5), colour(0, 3);
    return {characters[character(random)], colours[colour(random)], colours[colour(random)]};
}

TEST(CellWriter, UpdatesReplayedOnATerminalShowEveryGridAtEveryDepth) {
    for (ColourDepth depth :
         {ColourDepth::direct, ColourDepth::indexed256, ColourDepth::ansi16, ColourDepth::ansi8}) {
        std::mt19937 random(5);
        ModelTerminal terminal(screen_columns, screen_rows);
        CellWriter writer(depth);
        CellGrid grid(screen_columns - 4, screen_rows - 2);  // reaches the last column
        std::uniform_int_distribution<int> row(0, grid.rows() - 1), column(0, grid.columns() - 1),
            count(0, 40);
        for (int round = 0; round < 200; ++round) {
            for (int change = count(random); change > 0; --change)
                grid.at(row(random), column(random)) = random_cell(random);
            std::string out;
            writer.write(grid, 1, 4, screen_columns, out);
            terminal.feed(out);
            expect_shows(terminal, grid, 1, 4, depth, "round " + std::to_string(round));
            if (::testing::Test::HasFatalFailure()) return;
        }
    }
}

TEST(CellWriter, WritesNothingForAnUnchangedGridAndLittleForOneCell) {
    CellWriter writer(ColourDepth::direct);
    CellGrid grid(20, 5);
    std::string out;
    writer.write(grid, 0, 0, 80, out);
    out.clear();
    writer.write(grid, 0, 0, 80, out);
    EXPECT_EQ(out, "");
    grid.at(3, 7) = {U'x', TerminalColour::of({255, 0, 0}), TerminalColour::none()};
    writer.write(grid, 0, 0, 80, out);
    EXPECT_LE(out.size(), 24u) << out;
}

TEST(CellWriter, SetsEachColourOnceForARunOfCellsInIt) {
    CellWriter writer(ColourDepth::direct);
    CellGrid grid(10, 1);
    for (int column = 0; column < 10; ++column) {
        grid.at(0, column) = {U'\u2588', TerminalColour::of({85, 85, 255}),
                              TerminalColour::of({0, 0, 0})};
    }
    std::string out;
    writer.write(grid, 0, 0, 80, out);
    std::string blocks;
    for (int i = 0; i < 10; ++i) blocks += "\u2588";
    EXPECT_EQ(out, "\x1b[1;1H\x1b[38;2;85;85;255;48;2;0;0;0m" + blocks);
}

// At 8 colours, as Emacs's term gets them: a bright blank is reversed, its colour a bold
// foreground on the terminal's own background (Emacs swaps two colours itself, losing the
// bold's brightness), and reversal is taken off for the next cell; the 22 that takes bold off
// resets everything in Emacs's term, so the background goes with it.
TEST(CellWriter, AtEightColoursReversesBrightBlanksAndSetsTheBackgroundWithEachForeground) {
    const TerminalColour blue = TerminalColour::of({0, 0, 170}, 1),
                         light_blue = TerminalColour::of({85, 85, 255}, 9),
                         grey = TerminalColour::of({170, 170, 170}, 7),
                         white = TerminalColour::of({255, 255, 255}, 15);
    CellWriter writer(ColourDepth::ansi8);
    CellGrid grid(6, 1);
    grid.at(0, 0) = grid.at(0, 1) = {U' ', TerminalColour::none(), light_blue};
    grid.at(0, 2) = grid.at(0, 3) = {U' ', TerminalColour::none(), blue};
    grid.at(0, 4) = {U'a', grey, blue};
    grid.at(0, 5) = {U'b', white, blue};
    std::string out;
    writer.write(grid, 0, 0, 80, out);
    EXPECT_EQ(out, "\x1b[1;1H\x1b[7;1;34;49m  \x1b[27;44m  \x1b[22;37;44ma\x1b[1;37;44mb");
}

TEST(CellWriter, SkipsBlankCellsOfAClearedScreen) {
    CellWriter writer(ColourDepth::direct);
    writer.invalidate(CellWriter::Screen::cleared);
    CellGrid grid(80, 25);
    grid.at(0, 1) = {U'T', TerminalColour::of({255, 255, 85}, 14), TerminalColour::none()};
    std::string out;
    writer.write(grid, 0, 0, 80, out);
    EXPECT_EQ(out, "\x1b[1;2H\x1b[38;2;255;255;85;49mT");
}

// At 16 colours the text colours are the terminal's own, in the ANSI order (at 8 the bright ones
// bold); at 256 they are the
// nearest of the 6 x 6 x 6 cube (steps 0, 95, 135, 175, 215, 255) and the greys (8 + 10 n from
// 232), never one of the first 16, which themes redefine.
TEST(ColourParameters, MapTheTextColoursOntoTheAnsiOrderOrTheCube) {
    const struct {
        int vga;
        Rgb8 rgb;
        const char *foreground, *background, *indexed, *eight, *eight_background;
    } cases[] = {
        {0, {0, 0, 0}, "30", "40", "38;5;16", "22;30", "40"},
        {1, {0, 0, 170}, "34", "44", "38;5;19", "22;34", "44"},       // (0, 0, 175)
        {4, {170, 0, 0}, "31", "41", "38;5;124", "22;31", "41"},      // (175, 0, 0)
        {6, {170, 85, 0}, "33", "43", "38;5;130", "22;33", "43"},     // (175, 95, 0)
        {7, {170, 170, 170}, "37", "47", "38;5;248", "22;37", "47"},  // grey 168 is nearer than 175
        {9, {85, 85, 255}, "94", "104", "38;5;63", "1;34", "44"},     // (95, 95, 255)
        {14, {255, 255, 85}, "93", "103", "38;5;227", "1;33", "43"},  // (255, 255, 95)
        {15, {255, 255, 255}, "97", "107", "38;5;231", "1;37", "47"},
    };
    for (const auto& test : cases) {
        const TerminalColour colour = TerminalColour::of(test.rgb, test.vga);
        EXPECT_EQ(colour_parameters(colour, ColourDepth::ansi16, false), test.foreground)
            << test.vga;
        EXPECT_EQ(colour_parameters(colour, ColourDepth::ansi16, true), test.background)
            << test.vga;
        EXPECT_EQ(colour_parameters(colour, ColourDepth::indexed256, false), test.indexed)
            << test.vga;
        // At 8 colours the bright ones are bold, which only a foreground has.
        EXPECT_EQ(colour_parameters(colour, ColourDepth::ansi8, false), test.eight) << test.vga;
        EXPECT_EQ(colour_parameters(colour, ColourDepth::ansi8, true), test.eight_background)
            << test.vga;
    }
    EXPECT_EQ(colour_parameters(TerminalColour::none(), ColourDepth::ansi8, false), "22;39")
        << "the terminal's own foreground, not bold";
    EXPECT_EQ(colour_parameters(TerminalColour::of({255, 0, 0}), ColourDepth::indexed256, false),
              "38;5;196");
    EXPECT_EQ(colour_parameters(TerminalColour::of({126, 0, 0}), ColourDepth::ansi16, false), "31");
}

// The palette's pulse runs a red from black to full: at 256 and at 16 colours every step stays
// a red or black, never a grey (by plain distance a dark red was nearer grey 18 than black).
TEST(ColourParameters, KeepThePulsesRedAtEveryLevel) {
    for (int level = 0; level < 256; level += 4) {
        const TerminalColour red = TerminalColour::of({static_cast<std::uint8_t>(level), 0, 0});
        const std::string indexed = colour_parameters(red, ColourDepth::indexed256, false);
        const int index = std::stoi(indexed.substr(5));
        // The cube's reds are 16 + 36 r, green and blue at 0.
        EXPECT_TRUE(index >= 16 && index < 232 && (index - 16) % 36 == 0)
            << level << " is " << indexed;
        const std::string sixteen = colour_parameters(red, ColourDepth::ansi16, false);
        EXPECT_TRUE(sixteen == "30" || sixteen == "31" || sixteen == "91")
            << level << " is " << sixteen;
    }
    EXPECT_EQ(colour_parameters(TerminalColour::of({100, 98, 100}), ColourDepth::indexed256, false),
              "38;5;241")
        << "a grey of the palette is still a grey";
}

}  // namespace
}  // namespace zorblane
