// SPDX-License-Identifier: GPL-2.0-or-later
// The headless display: shows nothing, takes keys from standard input and writes console output
// to standard output. Paced only when asked to be; unpaced it presents changing screens at once,
// but a screen that did not change since the last present waits for a key (the prompt idles
// instead of spinning), at most a moment at a time so that a signal is never missed. A terminal as
// standard input is put into raw mode and given back at the end and on the signals that end the
// program.
#pragma once

#include <optional>

#include "display/common/frame_pacer.h"
#include "display/common/stdin_keys.h"
#include "display/common/terminal_session.h"
#include "screen/display.h"
#include "screen/screen_snapshot.h"

namespace zorblane {

// Where console output (the error report) goes: standard error when standard output carries a
// recording.
enum class ConsoleDestination { standard_output, standard_error };

class HeadlessDisplay : public Display {
  public:
    // frames_per_second 0: presents return at once.
    explicit HeadlessDisplay(int frames_per_second,
                             ConsoleDestination console = ConsoleDestination::standard_output);

    GraphicsModes graphics_modes() const override { return GraphicsModes::available; }
    Redirection redirection() const override;
    void present(const ScreenView& screen, Presentation presentation) override;
    KeyPoll poll_key() override { return keys_.poll(); }
    void beep() override {}
    void console_output(std::string_view text) override;
    void pause(std::chrono::milliseconds duration) override;
    // Even from a terminal its keys come through standard input, and no person can close it.
    KeySupply key_supply() const override { return KeySupply::all_piped; }

  private:
    std::optional<TerminalSession> session_;  // when standard input is a terminal
    FramePacer pacer_;
    ConsoleDestination console_;
    std::optional<ScreenSnapshot> last_;  // unpaced: the screen presented last
    StdinKeys keys_;
};

}  // namespace zorblane
