// SPDX-License-Identifier: GPL-2.0-or-later
// The fitting rule every display uses: cases worked out by hand from the rule (the 4:3 shape
// rounded to the nearest unit, a whole-number 320 x 240 enlargement where it loses at most 1/32
// of the width), then the page's copy of the rule, run under node, against the program's over a
// table of window, page and terminal sizes, since a copy that drifts shows only in a browser.
#include "screen/picture_fit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/command_output.h"

namespace zorblane {

// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of
// FittedSize and not in the unnamed one below. Failures then show sizes as "1440 x 1080".
void PrintTo(const FittedSize& size, std::ostream* out) {
    *out << size.width << " x " << size.height;
}

namespace {

TEST(PictureFit, KeepsFourByThreeToTheNearestUnitOrTakesAWholeNumberScaleThatNearlyFits) {
    // Width and height count units, and the unit sizes are in pixels. An area of 82 x 31 cells of
    // 8 x 16 is 656 x 496 pixels; 640 x 480 loses 16 of 656, under 1/32, and divides into 80 x 30
    // cells. An area of 80 x 25 such cells is 400 pixels tall, so the width is 533.33 pixels, or
    // 66.67 cells, and 67 is taken.
    const struct {
        int width, height, unit_width, unit_height;
        FittedSize expected;
        const char* why;
    } cases[] = {
        {1920, 1080, 1, 1, {1440, 1080}, "as tall as the screen; 1280 x 960 would lose 11 %"},
        {1000, 750, 1, 1, {1000, 750}, "exactly 4:3; 960 x 720 would lose 4 %"},
        {980, 735, 1, 1, {960, 720}, "three times 320 x 240 loses 2 %"},
        {961, 720, 1, 1, {960, 720}, "not 961, which is off 4:3"},
        {800, 1000, 1, 1, {800, 600}, "as wide as the window"},
        {101, 1000, 1, 1, {101, 76}, "75.75 rounds up"},
        {1, 1, 1, 1, {1, 1}, "never less than a unit"},
        {0, -5, 0, 0, {1, 1}, "nor for an empty area"},
        {80, 25, 8, 16, {67, 25}, "66.67 cells round up"},
        {82, 31, 8, 16, {80, 30}, "twice 320 x 240 in whole cells"},
        {330, 125, 7, 14, {320, 120}, "seven times, 2240 x 1680 pixels, in whole 7 x 14 cells"},
        {81, 31, 9, 18, {81, 30}, "30.375 rows round down; 9 x 18 cells split no 320 x 240"},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(fit_picture(test.width, test.height, test.unit_width, test.unit_height),
                  test.expected)
            << test.width << " x " << test.height << " in " << test.unit_width << " x "
            << test.unit_height << ": " << test.why;
    }
}

TEST(PictureFit, ThePagesCopyOfTheRuleGivesTheSameSizes) {
    // Without node the comparison is skipped, not passed, so a run on such a machine says nothing
    // about the page's copy.
    if (testing::output_of("command -v node").empty()) GTEST_SKIP() << "node is not installed";
    // Many sizes sit one either side of a multiple of 320 or 240, such as 319, 320 and 321, where
    // the choice between a whole-number scale and the plain 4:3 fit can turn.
    const std::vector<int> widths = {1,   2,    3,    39,   40,   41,   67,   80,   82,   100, 160,
                                     319, 320,  321,  639,  640,  641,  959,  960,  961,  979, 980,
                                     999, 1000, 1280, 1366, 1440, 1600, 1920, 2560, 3840, 7680};
    const std::vector<int> heights = {1,   2,   3,   15,   24,   25,   30,   31,   60,  199,
                                      200, 239, 240, 241,  479,  480,  599,  600,  720, 735,
                                      750, 768, 900, 1080, 1200, 1440, 1600, 2160, 4320};
    const std::vector<std::pair<int, int>> units = {{1, 1},   {8, 16}, {7, 14}, {9, 18},
                                                    {10, 20}, {6, 13}, {16, 32}};
    std::ostringstream table, expected;
    // Each pass adds one line to both streams, so line n of the table is the question and line n
    // of the expected text its answer. The reading loop below depends on this pairing.
    for (const auto& [across, down] : units) {
        for (int width : widths) {
            for (int height : heights) {
                table << width << ' ' << height << ' ' << across << ' ' << down << '\n';
                const FittedSize size = fit_picture(width, height, across, down);
                expected << size.width << ' ' << size.height << '\n';
            }
        }
    }
    // The page's file is run as a plain script in the global context, so its fitPicture can be
    // called without being exported. With node -e, argv[1] is the first argument after the script,
    // here the path of that file, and descriptor 0 is the table on standard input.
    const std::string script =
        "const fs = require('fs'); const vm = require('vm');"
        "vm.runInThisContext(fs.readFileSync(process.argv[1], 'utf8'));"
        "const out = [];"
        "for (const line of fs.readFileSync(0, 'utf8').trim().split('\\n')) {"
        "  const [w, h, a, d] = line.split(' ').map(Number);"
        "  const size = fitPicture(w, h, a, d); out.push(size.width + ' ' + size.height);"
        "}"
        "process.stdout.write(out.join('\\n') + '\\n');";
    std::filesystem::create_directories(ZORBLANE_TEST_OUTPUT);
    const std::string table_file = std::string(ZORBLANE_TEST_OUTPUT) + "/picture_fit_table.txt";
    // The temporary stream is closed at the end of this statement, so the whole table is on disk
    // before node reads it.
    std::ofstream(table_file) << table.str();
    const std::string page =
        testing::output_of("node -e " + testing::shell_quoted(script) + " " +
                           testing::shell_quoted(ZORBLANE_SOURCE_DIR "/web/picture_fit.js") + " <" +
                           testing::shell_quoted(table_file));
    // The first size where they part, rather than two screens of numbers.
    std::istringstream program_lines(expected.str()), page_lines(page), sizes(table.str());
    std::string program_line, page_line, size;
    int compared = 0;
    while (std::getline(program_lines, program_line)) {
        // The table is read in step with the answers purely to name the size in a failure message.
        std::getline(sizes, size);
        // A script that throws or prints too little runs out of lines here and fails, with the
        // first unanswered size named.
        ASSERT_TRUE(std::getline(page_lines, page_line)) << "the page's script stopped at " << size;
        // Lines are compared as text, so a fraction or NaN from the script's arithmetic also
        // counts as a difference.
        ASSERT_EQ(page_line, program_line) << "for " << size << " (width height unit)";
        ++compared;
    }
    // Guards against a loop that ended early or never ran: 32 widths, 29 heights and 7 units make
    // 6496 comparisons.
    EXPECT_EQ(compared, static_cast<int>(widths.size() * heights.size() * units.size()));
}

}  // namespace
}  // namespace zorblane
