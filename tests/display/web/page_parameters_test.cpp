// SPDX-License-Identifier: GPL-2.0-or-later
// The page's address parameters: a table of queries with what each asks for and the one line the
// page shows, worked out from the rules by hand (strict values, names near a known one suggested,
// a rate above the browser's pacing brought down to it).
#include "display/web/page_parameters.h"

#include <gtest/gtest.h>

#include <ostream>

namespace zorblane {
namespace {

// Checks how a query string becomes the page's settings and its one line of message. Each case
// pairs a query with all four expected results, and one parameterized test parses it and compares
// them. A refused value must therefore show both in the message and in a setting left at its
// default. The message texts shared by several cases are kept as constants, which the table
// completes with the offending value.
struct ParameterCase {
    const char* name;
    const char* query;
    GraphicsModes graphics;
    // 70 is expected wherever fps is missing or refused; 0 is a valid rate of its own, not a sign
    // of absence.
    int frames_per_second;
    // The digit as a character, '5' and not 5; the number 0 means that no speed was chosen.
    char speed_key;
    // Empty when nothing is to be reported. It is compared whole, so a change of wording in the
    // parser must be made here too.
    std::string message;
};

// What the test list and a failure show of a case: its query, not its bytes.
void PrintTo(const ParameterCase& parameter_case, std::ostream* out) {
    *out << '"' << parameter_case.query << '"';
}

class PageParameterQueries : public ::testing::TestWithParam<ParameterCase> {};

TEST_P(PageParameterQueries, AreReadStrictlyAndNamedWhenWrong) {
    const ParameterCase& expected = GetParam();
    const PageParameters parameters = parse_page_parameters(expected.query);
    // Expectations that go on after a failure, so one run shows every setting that a query got
    // wrong.
    EXPECT_EQ(parameters.graphics, expected.graphics);
    EXPECT_EQ(parameters.frames_per_second, expected.frames_per_second);
    EXPECT_EQ(parameters.speed_key, expected.speed_key);
    EXPECT_EQ(parameters.message, expected.message);
}

// Starts with the quote that closes the value: a case supplies "invalid value '" and the value
// itself, so 7x gives "invalid value '7x' for fps: ...".
const std::string bad_fps = "' for fps: expected a whole number from 0 to 1000";
const std::string bad_speed = "' for speed: expected a digit from 1 to 9";
constexpr auto on = GraphicsModes::available;
constexpr auto off = GraphicsModes::absent;

// The rate has two limits: 300 is accepted but lowered to 200 with a message, while 1001 is
// refused and leaves 70. Values are decoded before they are checked, so %32%35 reads as 25 and +7
// as a space and 7, which is refused. Two faults are joined by a semicolon in the order of the
// query. Tags that links carry, such as utm_source, and the empty part between two ampersands pass
// without a message.
INSTANTIATE_TEST_SUITE_P(
    Table, PageParameterQueries,
    ::testing::Values(
        ParameterCase{"Nothing", "", on, 70, 0, ""},
        ParameterCase{"OnlyTheMark", "?", on, 70, 0, ""},
        ParameterCase{"NoGraphics", "?no-graphics", off, 70, 0, ""},
        ParameterCase{"NoGraphicsEmptyValue", "?no-graphics=", off, 70, 0, ""},
        ParameterCase{"NoGraphicsWithAValue", "?no-graphics=0", on, 70, 0,
                      "invalid value '0' for no-graphics: it takes no value"},
        ParameterCase{"Fps", "?fps=35", on, 35, 0, ""},
        ParameterCase{"FpsZeroAndNoGraphics", "fps=0&no-graphics", off, 0, 0, ""},
        ParameterCase{"FpsAtThePacedLimit", "?fps=200", on, 200, 0, ""},
        ParameterCase{"FpsAboveThePacedLimit", "?fps=300", on, 200, 0,
                      "fps=300 is more than a browser paces; using 200"},
        ParameterCase{"FpsAtTheCommandLinesLimit", "?fps=1000", on, 200, 0,
                      "fps=1000 is more than a browser paces; using 200"},
        ParameterCase{"FpsEscaped", "?fps=%32%35", on, 25, 0, ""},
        ParameterCase{"FpsAboveTheCommandLinesLimit", "?fps=1001", on, 70, 0,
                      "invalid value '1001" + bad_fps},
        ParameterCase{"FpsNegative", "?fps=-1", on, 70, 0, "invalid value '-1" + bad_fps},
        ParameterCase{"FpsEmpty", "?fps=", on, 70, 0, "invalid value '" + bad_fps},
        ParameterCase{"FpsAWord", "?fps=fast", on, 70, 0, "invalid value 'fast" + bad_fps},
        ParameterCase{"FpsTrailingLetter", "?fps=7x", on, 70, 0, "invalid value '7x" + bad_fps},
        ParameterCase{"FpsPlusSign", "?fps=+7", on, 70, 0, "invalid value ' 7" + bad_fps},
        ParameterCase{"Speed", "?speed=5", on, 70, '5', ""},
        ParameterCase{"SpeedZero", "?speed=0", on, 70, 0, "invalid value '0" + bad_speed},
        ParameterCase{"SpeedTwoDigits", "?speed=10", on, 70, 0, "invalid value '10" + bad_speed},
        ParameterCase{"SpeedWithoutValue", "?speed", on, 70, 0, "invalid value '" + bad_speed},
        ParameterCase{"UpperCaseName", "?FPS=20", on, 70, 0,
                      "unknown parameter 'FPS' (did you mean 'fps'?)"},
        ParameterCase{"SwappedLetters", "?fsp=20", on, 70, 0,
                      "unknown parameter 'fsp' (did you mean 'fps'?)"},
        ParameterCase{"MissingHyphen", "?nographics", on, 70, 0,
                      "unknown parameter 'nographics' (did you mean 'no-graphics'?)"},
        ParameterCase{"NothingNear", "?colour=red", on, 70, 0, "unknown parameter 'colour'"},
        ParameterCase{"TwoFaults", "?spede=3&fps=x", on, 70, 0,
                      "unknown parameter 'spede' (did you mean 'speed'?); invalid value 'x" +
                          bad_fps},
        ParameterCase{"LinksOwnTags", "?utm_source=x&fps=60&fbclid=a%20b&gclid=1&&msclkid=2", on,
                      60, 0, ""}),
    [](const ::testing::TestParamInfo<ParameterCase>& info) { return info.param.name; });

}  // namespace
}  // namespace zorblane
