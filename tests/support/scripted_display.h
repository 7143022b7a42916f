// SPDX-License-Identifier: GPL-2.0-or-later
// A display for tests: keys come from a script, and every present, beep and console text is
// kept for inspection. When the script runs out the input ends, as redirected input does.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "screen/display.h"
#include "screen/screen_snapshot.h"

namespace zorblane::testing {

// Stands in for a real display by counting calls and keeping what a test wants to look at.
// poll_key hands out the script one key at a time from the front, and AfterScript decides what
// follows the last one. Pauses return at once, so a run takes no real time for them. on_present
// lets a test look at a screen while it is being presented.
class ScriptedDisplay : public Display {
  public:
    enum class AfterScript { input_ends, no_more_keys };

    explicit ScriptedDisplay(std::deque<std::string> keys,
                             Redirection redirection = Redirection::input_or_output,
                             AfterScript after = AfterScript::input_ends)
        : keys_(std::move(keys)), redirection_(redirection), after_(after) {}

    GraphicsModes graphics_modes() const override { return GraphicsModes::available; }
    Redirection redirection() const override { return redirection_; }
    void present(const ScreenView& screen, Presentation presentation) override {
        ++presents;
        // The count is raised first, so the first present is number 1. An unset on_present is
        // skipped, as calling an empty std::function throws.
        if (on_present) on_present(screen, presents);
        if (presentation == Presentation::final_screen) {
            final_screens.emplace_back(screen);
        }
    }
    KeyPoll poll_key() override {
        ++polls;
        if (keys_.empty()) {
            // With no_more_keys the input stays open and gives empty keys for as long as it is
            // polled.
            return {"", after_ == AfterScript::input_ends ? InputState::ended : InputState::open};
        }
        // Moved out first, because pop_front destroys the element.
        std::string key = std::move(keys_.front());
        keys_.pop_front();
        return {key, InputState::open};
    }
    void beep() override { ++beeps; }
    void console_output(std::string_view text) override { console += text; }
    void pause(std::chrono::milliseconds) override { ++pauses; }

    int presents = 0;
    int polls = 0;
    int beeps = 0;
    int pauses = 0;
    std::string console;
    std::vector<ScreenSnapshot> final_screens;
    std::function<void(const ScreenView&, int present_number)> on_present;

  private:
    std::deque<std::string> keys_;
    Redirection redirection_;
    AfterScript after_;
};

}  // namespace zorblane::testing
