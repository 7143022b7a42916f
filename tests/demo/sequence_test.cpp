// SPDX-License-Identifier: GPL-2.0-or-later
// The whole sequence from scripted keys: intro, prompt, animation, farewell, the end of input
// and the error report.
#include "demo/sequence.h"

#include <gtest/gtest.h>

#include <regex>

#include "support/scripted_display.h"

namespace zorblane {
namespace {

using testing::ScriptedDisplay;

// Rows count from 1 here, while cell() counts from 0. On a blank row find_last_not_of returns
// npos, and adding 1 wraps it to 0, so the result is an empty string.
std::string row_text(const ScreenView& screen, int row) {
    std::string text;
    for (int column = 0; column < screen.columns; ++column) {
        text += static_cast<char>(screen.cell(row - 1, column).character);
    }
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

// Row and column both count from 1: on an 80-column screen, row 4, column 21 is cell 3 * 80 + 20 =
// 260.
std::uint8_t attribute_at(const ScreenView& screen, int row, int column) {
    return screen.text_memory[(row - 1) * screen.columns + column - 1].attribute;
}

struct RunOutcome {
    int exit_code;
    int animation_frames;
};

// Counts one frame for each present made in graphics mode. It replaces the display's on_present
// hook, so a test with a hook of its own calls run_demo directly.
RunOutcome run(VgaAdapter& adapter, ScriptedDisplay& display) {
    int frames = 0;
    display.on_present = [&](const ScreenView& screen, int) {
        if (screen.mode == ScreenMode::graphics_320x200) ++frames;
    };
    const int exit_code = run_demo(adapter, display);
    return {exit_code, frames};
}

TEST(Sequence, ShowsTheIntroAndWaitsAtThePromptWithoutEchoing) {
    VgaAdapter adapter;
    // Text already on the screen must be gone by the first present, where row 1 is expected to be
    // blank.
    adapter.print_item("left from before");
    ScriptedDisplay display({"", "", ""});
    std::vector<std::string> intro;
    display.on_present = [&](const ScreenView& screen, int number) {
        if (number != 1) return;
        for (int row = 1; row <= 8; ++row) intro.push_back(row_text(screen, row));
        // After the 20-column indent, column 21 holds the text's own leading space and column 22
        // its first letter, so checking both shows where the colour starts.
        EXPECT_EQ(attribute_at(screen, 4, 21), 7);
        EXPECT_EQ(attribute_at(screen, 4, 22), 7);
        EXPECT_EQ(attribute_at(screen, 5, 22), 9);
        EXPECT_EQ(attribute_at(screen, 5, 21), 9) << "the colour is set before the text";
        EXPECT_EQ(attribute_at(screen, 7, 25), 7);
        EXPECT_EQ(screen.cursor_row, 8);
        EXPECT_EQ(screen.cursor_column, 1);
        EXPECT_EQ(screen.cursor, CursorVisibility::hidden);
    };
    EXPECT_EQ(run_demo(adapter, display), 0);
    const std::string indent(20, ' ');
    EXPECT_EQ(intro,
              (std::vector<std::string>{"", "", "", indent + " This is a 100% NORVA MADE ZORBLANE",
                                        indent + " Coded by:  DRUVO/BRELKOWN SOFTWARE", "",
                                        indent + "    Please input SPEED (1 to 9):", ""}));
    // Three scripted entries take three polls, and the fourth finds the end of the script.
    EXPECT_EQ(display.polls, 4) << "the prompt polls until the input ends";
    EXPECT_EQ(display.beeps, 0);
}

TEST(Sequence, BeepsOnceForEachRejectedKeyThenAnimatesUntilEscape) {
    VgaAdapter adapter;
    // The first seven entries are the rejected keys, with 0 and the colon just outside the range 1
    // to 9. Escape is rejected here too, as it ends only the animation. The key starting with a
    // zero byte needs its length given, or the string would stop at that byte.
    ScriptedDisplay display(
        {"0", "a", "\x1b", "\r", std::string("\0H", 2), "\x03", ":", "", "5", "\x1b"});
    const RunOutcome result = run(adapter, display);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(display.beeps, 7);
    EXPECT_EQ(result.animation_frames, 1) << "Escape is read at the end of the first frame";
    ASSERT_EQ(display.final_screens.size(), 1u);
    const ScreenView& farewell = display.final_screens[0].view();
    EXPECT_EQ(farewell.mode, ScreenMode::text_80x25);
    EXPECT_EQ(row_text(farewell, 1), " THANX FOR YOU...BRELKOWN SOFTWARE RULEZ.....");
    // The farewell is 45 characters long including its leading space, so this checks every cell of
    // it.
    for (int column = 1; column <= 45; ++column) EXPECT_EQ(attribute_at(farewell, 1, column), 14);
    for (int row = 2; row <= 25; ++row) EXPECT_EQ(row_text(farewell, row), "") << row;
    EXPECT_EQ(farewell.cursor_row, 2);
    EXPECT_EQ(farewell.cursor_column, 1);
    EXPECT_EQ(farewell.cursor, CursorVisibility::shown);
}

TEST(Sequence, ReadsKeysTypedAheadOnePerFrameAndIgnoresAllButEscape) {
    VgaAdapter adapter;
    // The prompt takes the 7, and each of the next four keys is read after one frame. Escape is
    // the fourth, hence four frames, and the last entry stays in the script.
    ScriptedDisplay display({"7", "x", std::string("\0H", 2), "\x03", "\x1b", "never read"});
    const RunOutcome result = run(adapter, display);
    EXPECT_EQ(result.animation_frames, 4);
    EXPECT_EQ(display.beeps, 0);
    EXPECT_EQ(row_text(display.final_screens[0].view(), 1),
              " THANX FOR YOU...BRELKOWN SOFTWARE RULEZ.....");
}

TEST(Sequence, PresentsTheTitleInItsDefaultColourBeforeTheFirstPulse) {
    VgaAdapter adapter;
    ScriptedDisplay display({"5", "\x1b"});
    bool checked = false;
    display.on_present = [&](const ScreenView& screen, int) {
        if (screen.mode != ScreenMode::graphics_320x200 || checked) return;
        checked = true;
        // After frame 1's pulse: attribute 14 at red 2, attribute 13 at red 31.
        EXPECT_EQ(screen.colours[14], to_rgb8({2, 0, 0}));
        EXPECT_EQ(screen.colours[13], to_rgb8({31, 0, 0}));
        int title_pixels = 0;
        // The title lies in the top text row, whose cells are 8 pixels square: column 5 starts at
        // (5 - 1) * 8 = 32 and column 15 ends just before 15 * 8 = 120.
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 320; ++x) {
                const int pixel = screen.pixels[y * 320 + x];
                if (pixel == 0) continue;
                EXPECT_EQ(pixel, 13) << x << ", " << y;
                EXPECT_TRUE(x >= 32 && x < 120) << "the title covers columns 5 to 15: " << x;
                ++title_pixels;
            }
        }
        // The loop skips black pixels, so without this count a missing title would pass.
        EXPECT_GT(title_pixels, 100);
    };
    run_demo(adapter, display);
    // The checks above run only inside the hook, so this fails the test if no graphics screen was
    // ever presented.
    EXPECT_TRUE(checked);
}

TEST(Sequence, EndsAtOnceWithoutAFarewellWhenTheInputEnds) {
    const struct {
        const char* what;
        std::deque<std::string> keys;
        int frames;
    } cases[] = {{"at the prompt", {"q"}, 0}, {"mid-animation", {"5", "", "z"}, 3}};
    for (const auto& test : cases) {
        VgaAdapter adapter;
        ScriptedDisplay display(test.keys);
        const RunOutcome result = run(adapter, display);
        EXPECT_EQ(result.exit_code, 0) << test.what;
        EXPECT_EQ(result.animation_frames, test.frames) << test.what;
        const ScreenView& last = display.final_screens.at(0).view();
        EXPECT_EQ(last.mode, ScreenMode::text_80x25) << test.what;
        EXPECT_NE(row_text(last, 1), " THANX FOR YOU...BRELKOWN SOFTWARE RULEZ.....") << test.what;
        EXPECT_EQ(last.cursor, CursorVisibility::shown) << test.what;
    }
}

// Setting the start mode again clears the screen and homes the cursor, so row 1 is blank and the
// cursor is on row 1, where an 80-column start keeps the farewell and leaves the cursor on row 2.
TEST(Sequence, PutsBackAForty_ColumnStartModeWhichClearsTheFarewell) {
    VgaAdapter adapter(GraphicsModes::available, ScreenMode::text_40x25);
    ScriptedDisplay display({"9", "\x1b"});
    run(adapter, display);
    const ScreenView& last = display.final_screens.at(0).view();
    EXPECT_EQ(last.mode, ScreenMode::text_40x25);
    EXPECT_EQ(row_text(last, 1), "");
    EXPECT_EQ(last.cursor_row, 1);
}

TEST(Sequence, EndsByItselfAtTheAngleLimitAndSaysFarewell) {
    VgaAdapter adapter;
    // Once the 9 is used up the display reports no key instead of the end of input, so only the
    // angle limit can stop the loop. The count must equal the one FrameLoop finds for the digit 9.
    ScriptedDisplay display({"9"}, Redirection::input_or_output,
                            ScriptedDisplay::AfterScript::no_more_keys);
    const RunOutcome result = run(adapter, display);
    EXPECT_EQ(result.animation_frames, 442559);
    EXPECT_EQ(row_text(display.final_screens.at(0).view(), 1),
              " THANX FOR YOU...BRELKOWN SOFTWARE RULEZ.....");
}

TEST(FrameLoop, CountsTheFramesEachSpeedTakesToPassTheAngleLimit) {
    EXPECT_EQ(speed_for_key('1'), 0.0250000004f);
    EXPECT_EQ(speed_for_key('9'), 0.225f);
    const struct {
        char digit;
        long frames;
    } cases[] = {{'1', 4165030}, {'9', 442559}};
    for (const auto& test : cases) {
        const float speed = speed_for_key(static_cast<unsigned char>(test.digit));
        long frames = 0;
        // The starting angle counts as a frame, and so does an angle equal to the limit. Rounding
        // in the float angles builds up, so the counts cannot be had by division: a ninth of
        // 4165030 is about 462781, not 442559.
        for (float angle = 1; !(angle > angle_limit); angle = next_angle(angle, speed)) ++frames;
        EXPECT_EQ(frames, test.frames) << test.digit;
    }
}

TEST(ErrorReport, WithRedirectionIsOneLineAndNoKeyWait) {
    // Without graphics modes the demo fails after the digit is accepted, yet it still returns 0.
    // The match covers the whole console text, with the address left open as two groups of four
    // hexadecimal digits.
    VgaAdapter adapter(GraphicsModes::absent);
    ScriptedDisplay display({"5", "never read"});
    EXPECT_EQ(run_demo(adapter, display), 0);
    EXPECT_TRUE(
        std::regex_match(display.console, std::regex("\nIllegal function call in module KAVORIN  "
                                                     "at address [0-9A-F]{4}:[0-9A-F]{4}\n")))
        << display.console;
    EXPECT_EQ(display.pauses, 0);
    const ScreenView& last = display.final_screens.at(0).view();
    EXPECT_EQ(last.mode, ScreenMode::text_80x25);
    EXPECT_EQ(row_text(last, 7), std::string(20, ' ') + "    Please input SPEED (1 to 9):");
    // The first 46 characters stop before the address, which is not fixed. The report's leading
    // newline moves the cursor from row 8 to row 9, and its closing one to row 10.
    EXPECT_EQ(row_text(last, 9).substr(0, 46), "Illegal function call in module KAVORIN  at ad");
    EXPECT_EQ(last.cursor_row, 10);
}

TEST(ErrorReport, AtAScreenDiscardsWaitingKeysThenWaitsForOne) {
    VgaAdapter adapter(GraphicsModes::absent);
    // With no redirection the report also asks for a key. Keys typed before it, a and b, must not
    // answer it; only c does, and the last entry stays unread.
    ScriptedDisplay display({"5", "a", "b", "", "", "c", "never read"}, Redirection::none);
    EXPECT_EQ(run_demo(adapter, display), 0);
    EXPECT_TRUE(std::regex_match(
        display.console,
        std::regex("\nIllegal function call in module KAVORIN  at address "
                   "[0-9A-F]{4}:[0-9A-F]{4}\n\nHit any key to return to system\n")))
        << display.console;
    EXPECT_EQ(display.pauses, 1);
    EXPECT_EQ(display.polls, 6)
        << "the digit, two waiting keys, the empty poll ending the discard, "
           "an empty wait and the key";
    // The report is on row 9 and a blank line follows it, which puts this text on row 11.
    EXPECT_EQ(row_text(display.final_screens.at(0).view(), 11), "Hit any key to return to system");
}

}  // namespace
}  // namespace zorblane
