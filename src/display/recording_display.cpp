// Recording alongside a display.
#include "display/recording_display.h"

#include <cstdio>

namespace zorblane {

void RecordingDisplay::present(const ScreenView& screen, Presentation presentation) {
    // After a failure the recorder is left alone, while the shown display still gets each screen.
    if (!failed_) {
        try {
            recorder_->record(screen);
            if (presentation == Presentation::final_screen) recorder_->finish();
        } catch (const RecordingError& error) {
            failed_ = true;
            std::fprintf(stderr, "zorblane: %s; recording stopped\n", error.what());
        }
    }
    shown_.present(screen, presentation);
}

KeyPoll RecordingDisplay::poll_key() {
    // Answers without polling the shown display, so keys still waiting there go unread.
    if (failed_) return {"", InputState::ended};
    return shown_.poll_key();
}

}  // namespace zorblane
