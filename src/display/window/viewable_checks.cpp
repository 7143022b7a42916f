// SPDX-License-Identifier: GPL-2.0-or-later
// The pace of the window's questions about its own map state.
#include "display/window/viewable_checks.h"

namespace zorblane {

namespace {

using namespace std::chrono_literals;
constexpr ViewableChecks::Clock::duration while_drawing = 500ms;
constexpr ViewableChecks::Clock::duration while_unviewable = 1s;

}  // namespace

bool ViewableChecks::due(Clock::time_point now) const {
    if (!asked_) return true;
    return now - asked_at_ >=
           (viewability_ == Viewability::viewable ? while_drawing : while_unviewable);
}

void ViewableChecks::answered(Clock::time_point now, Viewability answer) {
    asked_ = true;
    asked_at_ = now;
    viewability_ = answer;
}

}  // namespace zorblane
