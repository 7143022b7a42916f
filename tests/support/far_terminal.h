// SPDX-License-Identifier: GPL-2.0-or-later
// A terminal at the far end of a link, scripted: it answers the queries that arrive, in order
// and at the moment they arrive, with what xterm 379 (plain, or as a VT340 with sixels) or kitty
// 0.26.5 send; it types what a user would (5 at the prompt once the answers are in, Escape after
// some seconds of animation, or Ctrl+C to a player) and counts what arrives where the user sits.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/far_link.h"

namespace zorblane::testing {

enum class FarEmulator {
    xterm_vt340,  // xterm -ti vt340: sixels, its largest image 1000 x 1000
    xterm,        // no sixels, and none of the window sizes in pixels (its default)
    kitty,        // kitty graphics, its keyboard protocol, synchronized output
};
std::string name_of(FarEmulator emulator);
// The TERM the emulator sets, which ssh passes on.
std::string term_of(FarEmulator emulator);

enum class FarScript {
    demo,    // 5 at the SPEED prompt, Escape after the animation's time; done at the farewell
    player,  // nothing to answer but its queries; Ctrl+C after the animation's time
};

struct FarTerminalSetup {
    FarEmulator emulator = FarEmulator::xterm_vt340;
    FarScript script = FarScript::demo;
    int columns = 80, rows = 25;  // cells of 8 x 16 pixels
    // How long the animation runs before the key that ends it.
    std::chrono::milliseconds animation{1500};
    // How long after the prompt, and after its last answer has reached the program, it waits
    // before typing 5: a program that took something in an answer for a digit has started by
    // then.
    std::chrono::milliseconds settle{300};
};

// What arrived at the far end, and when.
struct FarArrivals {
    using TimePoint = LinkClock::time_point;
    // Each picture frame's end (the device attributes query written after it on the alternate
    // screen), and each picture complete (a sixel image, a kitty image or frame edit).
    std::vector<TimePoint> frames, images;
    int sixel_images = 0, kitty_images = 0;
    std::size_t bytes = 0;
    // BEL bytes before the animation (the prompt beeps at a key it does not take), and in all.
    int bells_before_animation = 0, bells = 0;
    // The alternate screen came up before 5 was typed: something the terminal sent was taken for
    // a digit. The farewell or the normal screen came back before Escape: something was taken
    // for Escape.
    bool started_by_itself = false, ended_by_itself = false;
    std::optional<TimePoint> prompt, animation_start, end_key, farewell, last_byte;
    // The text written outside the alternate screen, control sequences left out.
    std::string text;

    // The animation's first part, left out of its figures: a far link's first round trips, in
    // which the pacing finds the link's rate.
    std::chrono::milliseconds warm_up{0};
    // Over the animation, from the alternate screen's arrival (and the warm-up) to the key that
    // ends it, counting frame ends (or, for a player, whole pictures).
    double frames_per_second(FarScript script = FarScript::demo) const;
    std::chrono::milliseconds largest_gap(FarScript script = FarScript::demo) const;
    // Gaps longer than 1.5 times the animation's mean frame period: frames that come in bunches.
    int long_gaps(FarScript script = FarScript::demo) const;
    // From the key that ends the animation to the farewell's arrival (for a player: its last
    // byte's); -1 ms when either is missing.
    std::chrono::milliseconds end_to_farewell(FarScript script = FarScript::demo) const;
};

class FarTerminal : public FarEnd {
  public:
    explicit FarTerminal(const FarTerminalSetup& setup);
    std::string arrive(std::string_view bytes, LinkClock::time_point now) override;
    std::string type(LinkClock::time_point now, LinkClock::time_point all_in) override;
    bool done() const override;
    const FarArrivals& arrivals() const { return arrivals_; }

  private:
    enum class State { ground, escape, control_sequence, control_string, string_escape };
    void take(char byte, LinkClock::time_point now, std::string& answers);
    void ground_byte(char byte, LinkClock::time_point now);
    void control_sequence(LinkClock::time_point now, std::string& answers);
    void control_string(LinkClock::time_point now, std::string& answers);
    void kitty_graphics(std::string_view keys, std::string& answers);

    FarTerminalSetup setup_;
    FarArrivals arrivals_;
    State state_ = State::ground;
    std::string sequence_;     // a control sequence's parameters and intermediates so far
    char string_kind_ = 0;     // P, _, ], ^ or X
    std::string string_head_;  // the first bytes of a control string
    std::string recent_;       // the last characters of text, for words split over arrivals
    bool alternate_screen_ = false;
    bool digit_typed_ = false;
    std::vector<int> keyboard_flags_;  // kitty's stack; the top is the current flags
};

}  // namespace zorblane::testing
