// SPDX-License-Identifier: GPL-2.0-or-later
// The pace of the map-state questions on a made-up clock: asked at once at the start and after a
// sign of change, then no more than twice a second while viewable and once while not.
#include "display/window/viewable_checks.h"

#include <gtest/gtest.h>

namespace zorblane {
namespace {

using namespace std::chrono_literals;
using Clock = ViewableChecks::Clock;

TEST(ViewableChecks, AsksAtOnceFirstThenEveryHalfSecondWhileViewableAndEverySecondWhileNot) {
    const Clock::time_point start{};
    const struct {
        const char* name;
        Viewability answer;
        Clock::duration quiet, due;
    } cases[] = {
        {"viewable", Viewability::viewable, 499ms, 500ms},
        {"unviewable", Viewability::unviewable, 999ms, 1000ms},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        ViewableChecks checks;
        EXPECT_TRUE(checks.due(start));
        EXPECT_EQ(checks.viewability(), Viewability::viewable) << "seen until told otherwise";
        checks.answered(start, test.answer);
        EXPECT_EQ(checks.viewability(), test.answer);
        EXPECT_FALSE(checks.due(start + test.quiet));
        EXPECT_TRUE(checks.due(start + test.due));
    }
}

TEST(ViewableChecks, AsksAgainAtOnceAfterASignOfChangeAndTakesAVisibilityEventAsViewable) {
    const Clock::time_point start{};
    ViewableChecks checks;
    checks.answered(start, Viewability::unviewable);
    checks.may_have_changed();
    EXPECT_TRUE(checks.due(start + 1ms));
    EXPECT_EQ(checks.viewability(), Viewability::unviewable) << "until the answer comes";

    checks.answered(start, Viewability::unviewable);
    checks.seen_viewable();
    EXPECT_EQ(checks.viewability(), Viewability::viewable);
}

}  // namespace
}  // namespace zorblane
