// SPDX-License-Identifier: GPL-2.0-or-later
// Handing every present to the recorders beside the display shown, with the run's times, and
// ending the input when a recording fails or an ending signal is held.
#include "display/recording/recording_display.h"

#include <algorithm>

#include "display/common/ending_signals.h"

namespace zorblane {

RecordingDisplay::RecordingDisplay(Display& shown, std::vector<std::unique_ptr<Recorder>> recorders,
                                   RecordingClock clock, int frames_per_second)
    : shown_(shown),
      clock_(clock),
      frames_per_second_(frames_per_second > 0 ? frames_per_second : vga_refresh_rate) {
    for (auto& recorder : recorders) recordings_.push_back({std::move(recorder)});
}

double RecordingDisplay::now() {
    if (clock_ == RecordingClock::nominal)
        return static_cast<double>(presents_) / frames_per_second_;
    const auto time = std::chrono::steady_clock::now();
    if (presents_ == 0) start_ = time;
    return std::chrono::duration<double>(time - start_).count();
}

void RecordingDisplay::present(const ScreenView& screen, Presentation presentation) {
    shown_.present(screen, presentation);
    double seconds = now();
    // The final screen follows the last frame at once, but stays up: it is shown at least one
    // frame later, so that no recording merges it away.
    if (presentation == Presentation::final_screen && presents_ > 0) {
        seconds = std::max(seconds, last_seconds_ + 1.0 / frames_per_second_);
    }
    last_seconds_ = seconds;
    ++presents_;
    for (Recording& recording : recordings_) {
        if (recording.failed) continue;
        try {
            if (presentation == Presentation::final_screen) {
                recording.recorder->finish(screen, seconds);
            } else {
                recording.recorder->record(screen, seconds);
            }
        } catch (const RecordingError& error) {
            recording.failed = true;
            errors_.push_back(error.what());
        }
    }
}

KeyPoll RecordingDisplay::poll_key() {
    if (!errors_.empty() || HeldEndingSignals::received() != 0) return {"", InputState::ended};
    return shown_.poll_key();
}

}  // namespace zorblane
