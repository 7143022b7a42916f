// SPDX-License-Identifier: GPL-2.0-or-later
// Handing every present to the recordings' threads beside the display shown, with the run's
// times, and ending the input when a recording fails or an ending signal is held.
#include "display/recording/recording_display.h"

#include <algorithm>

#include "display/common/ending_signals.h"

namespace zorblane {

// The frame rate falls back to vga_refresh_rate when not positive, so the divisions by
// frames_per_second_ in present never meet a zero.
RecordingDisplay::RecordingDisplay(Display& shown, std::vector<std::unique_ptr<Recorder>> recorders,
                                   RecordingClock clock, int frames_per_second, RunLimit limit)
    : shown_(shown),
      clock_(clock),
      frames_per_second_(frames_per_second > 0 ? frames_per_second : vga_refresh_rate),
      limit_(limit) {
    // At 70 frames per second this gives each recording a queue of 2 * 70 = 140 screens.
    const auto capacity = static_cast<std::size_t>(queued_seconds * frames_per_second_);
    for (auto& recorder : recorders) {
        // The name is read before the recorder moves into its thread, as notes() needs it later.
        std::string name = recorder->name();
        recordings_.push_back(
            {std::move(name), std::make_unique<RecordingThread>(std::move(recorder), capacity)});
    }
}

void RecordingDisplay::present(const ScreenView& screen, Presentation presentation) {
    shown_.present(screen, presentation);
    // Read only after the shown display returns, so whatever time it spent presenting is counted.
    const auto now = std::chrono::steady_clock::now();
    if (presents_ == 0) start_ = now;
    double seconds = std::chrono::duration<double>(now - start_).count();
    // At 70 frames per second a changed screen adds 1/70 s. An unchanged one adds the real time
    // since the last present, say 0.5 s, but never less than 1/70 s, so times keep rising.
    if (clock_ == RecordingClock::nominal) {
        const bool still = last_screen_ && same_picture(last_screen_->view(), screen);
        const double frame = 1.0 / frames_per_second_;
        const double real = std::chrono::duration<double>(now - last_present_).count();
        seconds = presents_ == 0 ? 0 : last_seconds_ + (still ? std::max(frame, real) : frame);
        if (!still) {
            if (!last_screen_) last_screen_.emplace();
            last_screen_->assign(screen);
        }
    }
    last_present_ = now;
    // The final screen follows the last frame at once, but stays up: it is shown at least one
    // frame later, so that no recording merges it away.
    if (presentation == Presentation::final_screen && presents_ > 0) {
        seconds = std::max(seconds, last_seconds_ + 1.0 / frames_per_second_);
    }
    last_seconds_ = seconds;
    ++presents_;
    if (!is_text_mode(screen.mode)) ++animation_frames_;
    // The limit acts once: leaving running here means later presents cannot ask for a second
    // Escape. Only screens outside text mode count towards the frame limit.
    if (ending_ == Ending::running && ((limit_.seconds && seconds >= *limit_.seconds) ||
                                       (limit_.frames && animation_frames_ >= *limit_.frames))) {
        ending_ = Ending::escape_due;
    }
    // The final screen goes to every recording, even if unchanged or already failed, and skips the
    // still-screen test below.
    if (presentation == Presentation::final_screen) {
        for (Recording& recording : recordings_) recording.thread->finish(screen, seconds);
        note_failures();
        return;
    }
    const bool still = last_handed_ && same_picture(last_handed_->view(), screen);
    // With a screen handed over at 10.0 s, the same picture at 10.1 s is skipped and at 10.25 s
    // handed over again.
    if (still && seconds - last_handed_seconds_ < still_screen_seconds) return;
    // Paced, the run's clock goes on whatever the recordings do; at the nominal rate their
    // frames are the clock, so none may be left out.
    const WhenFull when_full = clock_ == RecordingClock::wall ? WhenFull::drop : WhenFull::wait;
    bool handed = false;
    for (Recording& recording : recordings_) {
        if (recording.failed) continue;
        const bool taken = recording.thread->record(screen, seconds, when_full);
        handed = handed || taken;
        // Repeats of a still screen are not counted, so one refused by a full queue is no loss to
        // report.
        if (still) continue;
        ++recording.screens;
        // A refusal by a thread that has failed is told by its error, not as a screen left out.
        if (!taken && !recording.thread->failed()) ++recording.left_out;
    }
    // A still screen that no recording took leaves the time alone, so the next present offers it
    // again at once.
    if (!still || handed) {
        if (!last_handed_) last_handed_.emplace();
        last_handed_->assign(screen);
        last_handed_seconds_ = seconds;
    }
    note_failures();
}

// Called from both present and poll_key, as a thread can fail between them; the failed flag keeps
// each error from being added twice.
void RecordingDisplay::note_failures() {
    for (Recording& recording : recordings_) {
        if (recording.failed || !recording.thread->failed()) continue;
        recording.failed = true;
        errors_.push_back(recording.thread->error());
    }
}

std::vector<std::string> RecordingDisplay::notes() const {
    std::vector<std::string> notes = shown_.notes();
    for (const Recording& recording : recordings_) {
        if (recording.left_out == 0) continue;
        notes.push_back(recording.name + " lacks " + std::to_string(recording.left_out) + " of " +
                        std::to_string(recording.screens) +
                        " screens: the machine was too busy to record them in time");
    }
    return notes;
}

KeyPoll RecordingDisplay::poll_key() {
    note_failures();
    // Tested before the limit's Escape and the shown display's keys, so a failure or held signal
    // ends the input whatever else is due.
    if (!errors_.empty() || HeldEndingSignals::received() != 0) return {"", InputState::ended};
    if (ending_ == Ending::escape_given) return {"", InputState::ended};
    // One poll returns Escape and the next reports the end of input, for places where Escape does
    // not end the run.
    if (ending_ == Ending::escape_due) {
        ending_ = Ending::escape_given;
        return {"\x1b", InputState::open};
    }
    KeyPoll polled = shown_.poll_key();
    const bool limited = limit_.seconds || limit_.frames;
    // Keys that ran out are reported as still open, which leaves the limit, a failure or a held
    // signal to end the run.
    if (polled.input == InputState::ended && limited &&
        limit_.keys_end == KeysEnd::nothing_before_the_limit) {
        polled.input = InputState::open;
    }
    return polled;
}

}  // namespace zorblane
