// SPDX-License-Identifier: GPL-2.0-or-later
// Wraps a display so that every present is also recorded, by one recorder or several. Times come
// from the run's clock, or for a display that does not pace, from the nominal frame rate: each
// changed screen then lasts one frame, and a screen that stands still (the prompt waiting for a
// key) as long as it really stood, so that a second at the prompt is a second in the recording.
// It also ends a run by itself at a limit of time or frames, with or without recorders. When a
// recording fails, or an ending signal is held (common/ending_signals.h), the input ends, so the
// demo stops as at the end of input, and the recordings are still finished; the one-line errors
// are kept for the caller to report once the display has given the terminal back.
// Each recording is made on a thread of its own (recording_thread.h). A paced run's screens that
// find a recording's queue full are left out of it, never the run held up, and counted: the
// notes say how many. A still screen is handed over again only now and then (a stream's reader
// then sees it go on), so that the recorders do nothing while nothing changes.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "display/recording/recorder.h"
#include "display/recording/recording_thread.h"
#include "screen/display.h"
#include "screen/screen_snapshot.h"

namespace zorblane {

enum class RecordingClock { wall, nominal };

// Where a run ends by itself, as if Escape were pressed: after so many seconds by the run's
// clock, or so many frames of the animation. At the prompt, where Escape only beeps, the run
// then ends as at the end of input.
// With a limit, keys that run out (a pipe's end) can leave the run going until the limit, so that
// `printf 5 | zorblane --seconds=10` records ten seconds; a closed window or a lost terminal
// still ends it.
enum class KeysEnd { run, nothing_before_the_limit };

struct RunLimit {
    std::optional<double> seconds;
    std::optional<long> frames;
    KeysEnd keys_end = KeysEnd::run;
};

// How often a screen that stands still is handed to the recordings again.
inline constexpr double still_screen_seconds = 0.25;
// How many screens may wait for a recording, in seconds of the run's rate.
inline constexpr int queued_seconds = 2;

class RecordingDisplay : public Display {
  public:
    RecordingDisplay(Display& shown, std::vector<std::unique_ptr<Recorder>> recorders,
                     RecordingClock clock, int frames_per_second, RunLimit limit = {});

    GraphicsModes graphics_modes() const override { return shown_.graphics_modes(); }
    Redirection redirection() const override { return shown_.redirection(); }
    void present(const ScreenView& screen, Presentation presentation) override;
    KeyPoll poll_key() override;
    void beep() override { shown_.beep(); }
    void console_output(std::string_view text) override { shown_.console_output(text); }
    void pause(std::chrono::milliseconds duration) override { shown_.pause(duration); }
    // The program's questions are the shown display's to answer: the recording changes nothing
    // of where the run is shown, where its keys come from or what there is to tell afterwards.
    KeySupply key_supply() const override { return shown_.key_supply(); }
    ShownIn shown_in() const override { return shown_.shown_in(); }
    void hold_final_screen(const std::function<bool()>& give_up) override {
        shown_.hold_final_screen(give_up);
    }
    // The shown display's notes, and a line for each recording that left screens out.
    std::vector<std::string> notes() const override;

    const std::vector<std::string>& errors() const { return errors_; }

  private:
    Display& shown_;
    struct Recording {
        std::string name;
        std::unique_ptr<RecordingThread> thread;
        bool failed = false;
        long screens = 0;  // changed screens handed over or left out
        long left_out = 0;
    };
    void note_failures();

    std::vector<Recording> recordings_;
    std::vector<std::string> errors_;
    RecordingClock clock_;
    int frames_per_second_;
    long presents_ = 0;
    long animation_frames_ = 0;
    RunLimit limit_;
    enum class Ending { running, escape_due, escape_given } ending_ = Ending::running;
    double last_seconds_ = 0;
    std::chrono::steady_clock::time_point start_{}, last_present_{};
    std::optional<ScreenSnapshot> last_screen_;  // the nominal clock's, to tell a still screen
    std::optional<ScreenSnapshot> last_handed_;  // the last screen the recordings were given
    double last_handed_seconds_ = 0;
};

}  // namespace zorblane
