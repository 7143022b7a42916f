// SPDX-License-Identifier: GPL-2.0-or-later
// The page's address parameters, read as the command line reads its options: a table of queries,
// the odd ones (percent-encoding, others' parameters, values out of range) among them, each with
// the graphics, pace and one-line error the page must end up with.
#include "display/web/page_parameters.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace zorblane {
namespace {

struct ParameterCase {
    const char* name;  // the case's name in the test list
    const char* query;
    GraphicsModes graphics;
    int frames_per_second;
    std::string error;
};

// What a failure and the test list show of a case: its query, not its bytes.
void PrintTo(const ParameterCase& parameter_case, std::ostream* out) {
    *out << '"' << parameter_case.query << '"';
}

class PageParameterQueries : public ::testing::TestWithParam<ParameterCase> {};

TEST_P(PageParameterQueries, AreReadAsTheCommandLineReadsItsOptions) {
    const ParameterCase& expected = GetParam();
    const PageParameters parameters = parse_page_parameters(expected.query);
    EXPECT_EQ(parameters.graphics, expected.graphics);
    EXPECT_EQ(parameters.frames_per_second, expected.frames_per_second);
    EXPECT_EQ(parameters.error, expected.error);
}

const std::string bad_fps = "' for fps: expected a whole number from 0 to 1000";

INSTANTIATE_TEST_SUITE_P(
    Table, PageParameterQueries,
    ::testing::Values(
        ParameterCase{"no_query", "", GraphicsModes::available, 70, ""},
        ParameterCase{"a_bare_question_mark", "?", GraphicsModes::available, 70, ""},
        ParameterCase{"no_graphics", "?no-graphics", GraphicsModes::absent, 70, ""},
        ParameterCase{"fps_35", "?fps=35", GraphicsModes::available, 35, ""},
        ParameterCase{"fps_0_and_no_graphics_without_question_mark", "fps=0&no-graphics", GraphicsModes::absent, 0, ""},
        ParameterCase{"fps_among_other_parameters", "?utm_source=x&fps=1000&ref=a%20b", GraphicsModes::available, 1000, ""},
        ParameterCase{"fps_percent_encoded", "?fps=%32%35", GraphicsModes::available, 25, ""},
        ParameterCase{"fps_above_1000", "?fps=1001", GraphicsModes::available, 70, "invalid value '1001" + bad_fps},
        ParameterCase{"fps_negative", "?fps=-1", GraphicsModes::available, 70, "invalid value '-1" + bad_fps},
        ParameterCase{"fps_empty", "?fps=", GraphicsModes::available, 70, "invalid value '" + bad_fps},
        ParameterCase{"fps_a_word", "?fps=fast", GraphicsModes::available, 70, "invalid value 'fast" + bad_fps},
        ParameterCase{"fps_with_trailing_letter", "?fps=7x", GraphicsModes::available, 70, "invalid value '7x" + bad_fps}),
    [](const ::testing::TestParamInfo<ParameterCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zorblane
