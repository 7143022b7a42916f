// SPDX-License-Identifier: GPL-2.0-or-later
// The page's address parameters.
#include "display/web/page_parameters.h"

#include <gtest/gtest.h>

namespace zorblane {
namespace {

struct ParameterCase {
    const char* query;
    GraphicsModes graphics;
    int frames_per_second;
    std::string error;
};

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
        ParameterCase{"", GraphicsModes::available, 70, ""},
        ParameterCase{"?", GraphicsModes::available, 70, ""},
        ParameterCase{"?no-graphics", GraphicsModes::absent, 70, ""},
        ParameterCase{"?fps=35", GraphicsModes::available, 35, ""},
        ParameterCase{"fps=0&no-graphics", GraphicsModes::absent, 0, ""},
        ParameterCase{"?utm_source=x&fps=1000&ref=a%20b", GraphicsModes::available, 1000, ""},
        ParameterCase{"?fps=%32%35", GraphicsModes::available, 25, ""},
        ParameterCase{"?fps=1001", GraphicsModes::available, 70, "invalid value '1001" + bad_fps},
        ParameterCase{"?fps=-1", GraphicsModes::available, 70, "invalid value '-1" + bad_fps},
        ParameterCase{"?fps=", GraphicsModes::available, 70, "invalid value '" + bad_fps},
        ParameterCase{"?fps=fast", GraphicsModes::available, 70, "invalid value 'fast" + bad_fps},
        ParameterCase{"?fps=7x", GraphicsModes::available, 70, "invalid value '7x" + bad_fps}));

}  // namespace
}  // namespace zorblane
