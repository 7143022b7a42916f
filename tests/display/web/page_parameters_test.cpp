// SPDX-License-Identifier: GPL-2.0-or-later
// The page's address parameters: a table of queries with what each asks for and the one line the
// page shows, worked out from the rules by hand (strict values, names near a known one suggested,
// a rate above the browser's pacing brought down to it), and hostile links that must neither cost
// more than the bounds allow nor put what they like on the page.
#include "display/web/page_parameters.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace zorblane {
namespace {

struct ParameterCase {
    const char* name;
    std::string query;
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

// What the test list and a failure show of a case: its query, not its bytes, and of a long one
// its start and length.
void PrintTo(const ParameterCase& parameter_case, std::ostream* out) {
    const std::string& query = parameter_case.query;
    if (query.size() <= 80) {
        *out << '"' << query << '"';
    } else {
        *out << '"' << query.substr(0, 40) << "...\" (" << query.size() << " characters)";
    }
}

// count parameters "name=1", '&' between them.
std::string repeated(const std::string& name, int count) {
    std::string query = "?";
    for (int at = 0; at < count; ++at) query += (at ? "&" : "") + name + "=1";
    return query;
}

// The same line for count parameters, "; " between them.
std::string repeated_line(const std::string& line, int count) {
    std::string message;
    for (int at = 0; at < count; ++at) message += (at ? "; " : "") + line;
    return message;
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
        ParameterCase{
            "TwoFaults", "?spede=3&fps=x", on, 70, 0,
            "unknown parameter 'spede' (did you mean 'speed'?); invalid value 'x" + bad_fps},
        ParameterCase{"LinksOwnTags", "?utm_source=x&fps=60&fbclid=a%20b&gclid=1&&msclkid=2", on,
                      60, 0, ""},
        // A '%' without two hexadecimal digits after it is kept as it is, never taken as a byte.
        ParameterCase{"EscapeWithASign", "?speed=%-1", on, 70, 0, "invalid value '%-1" + bad_speed},
        ParameterCase{"EscapeCutShort", "?fps=%2", on, 70, 0, "invalid value '%2" + bad_fps},
        ParameterCase{"EscapeOfNoHexDigits", "?speed=%zz", on, 70, 0,
                      "invalid value '%zz" + bad_speed},
        // Control characters and bytes that are no UTF-8 are shown as escapes: a NUL would end
        // the text the page is handed.
        ParameterCase{"EscapedNul", "?speed=5%00&fps=x", on, 70, 0,
                      "invalid value '5\\x00" + bad_speed + "; invalid value 'x" + bad_fps},
        ParameterCase{"ControlCharacterInAName", "?%07beep", on, 70, 0,
                      "unknown parameter '\\x07beep'"},
        ParameterCase{"BytesThatAreNoUtf8", "?%FF%C0%AF%ED%A0%80=1", on, 70, 0,
                      "unknown parameter '\\xFF\\xC0\\xAF\\xED\\xA0\\x80'"},
        ParameterCase{"Utf8KeptAsItIs", "?%C3%A9t%C3%A9", on, 70, 0,
                      "unknown parameter '\u00e9t\u00e9'"},
        // A name or value is quoted up to 32 characters, so a link cannot write its own words.
        ParameterCase{"SentenceAsAName", "?Your+account+is+locked%2C+call+0800+123+456", on, 70, 0,
                      "unknown parameter 'Your account is locked, call 080\u2026'"},
        ParameterCase{"LongValue", "?speed=" + std::string(40, '7'), on, 70, 0,
                      "invalid value '" + std::string(32, '7') + "\u2026" + bad_speed},
        // Past 256 bytes a name or value is cut and cannot be a known one.
        ParameterCase{"HugeName", "?" + std::string(200000, 'a') + "=1", on, 70, 0,
                      "unknown parameter '" + std::string(32, 'a') + "\u2026'"},
        ParameterCase{"NumberPastTheLength", "?fps=" + std::string(300, '0') + "5", on, 70, 0,
                      "invalid value '" + std::string(32, '0') + "\u2026" + bad_fps},
        ParameterCase{"KnownNamePastTheLength", "?speed" + std::string(300, '%') + "=5", on, 70, 0,
                      "unknown parameter 'speed" + std::string(27, '%') + "\u2026'"},
        // Past 64 parameters the rest are counted, not read: link tags count too.
        ParameterCase{"TwoHundredUnknownNames", repeated("colour", 200), on, 70, 0,
                      repeated_line("unknown parameter 'colour'", 64) +
                          "; and 136 more parameters, not read"},
        ParameterCase{"KnownNameAfterTheBound", repeated("utm_x", 64) + "&fps=30", on, 70, 0,
                      "and 1 more parameter, not read"}),
    [](const ::testing::TestParamInfo<ParameterCase>& info) { return info.param.name; });

}  // namespace
}  // namespace zorblane
