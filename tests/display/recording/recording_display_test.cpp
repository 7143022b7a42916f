// SPDX-License-Identifier: GPL-2.0-or-later
// The recording display between the program and the display it shows the run on: a scripted
// display with answers of its own, none of them the defaults, wrapped without recorders, so that
// an answer the wrapper gave in its place would show.
#include "display/recording/recording_display.h"

#include <gtest/gtest.h>

#include "support/scripted_display.h"

namespace zorblane {
namespace {

class WindowLikeDisplay : public testing::ScriptedDisplay {
  public:
    WindowLikeDisplay() : ScriptedDisplay({}) {}

    KeySupply key_supply() const override { return KeySupply::all_piped; }
    ShownIn shown_in() const override { return ShownIn::own_window; }
    void hold_final_screen(const std::function<bool()>& give_up) override {
        gave_up_when_asked = give_up();
    }
    std::vector<std::string> notes() const override { return {"lost the display"}; }

    std::optional<bool> gave_up_when_asked;  // set once the final screen was held
};

TEST(RecordingDisplay, LeavesTheProgramsQuestionsToTheDisplayItShowsOn) {
    WindowLikeDisplay shown;
    RecordingDisplay recording(shown, {}, RecordingClock::nominal, 70);
    const Display& asked = recording;
    EXPECT_EQ(asked.key_supply(), KeySupply::all_piped);
    EXPECT_EQ(asked.shown_in(), ShownIn::own_window);
    EXPECT_EQ(asked.notes(), std::vector<std::string>{"lost the display"});

    recording.hold_final_screen([] { return true; });
    EXPECT_EQ(shown.gave_up_when_asked, true) << "held with the caller's own give_up";
}

}  // namespace
}  // namespace zorblane
