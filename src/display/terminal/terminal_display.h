// SPDX-License-Identifier: GPL-2.0-or-later
// The demo in the terminal it was started from. Text modes are shown as real text on the
// normal screen; the graphics modes as a picture on the alternate screen, through kitty
// graphics, sixels or block symbols, whichever the terminal offers best. Keys are read raw and
// decoded; the bell is BEL; the terminal is given back as it was found.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "display/common/frame_pacer.h"
#include "display/common/keyboard_buffer.h"
#include "display/common/screenshot.h"
#include "display/common/stdin_keys.h"
#include "display/common/terminal_session.h"
#include "display/terminal/input/key_decoder.h"
#include "display/terminal/link/picture_pacing.h"
#include "display/terminal/picture/picture_layout.h"
#include "display/terminal/picture/picture_protocols.h"
#include "display/terminal/picture/terminal_picture.h"
#include "display/terminal/probe/cell_size.h"
#include "display/terminal/probe/terminal_features.h"
#include "display/terminal/probe/terminal_options.h"
#include "display/terminal/probe/terminal_probe.h"
#include "display/terminal/text/locale_characters.h"
#include "display/terminal/text/text_screen.h"
#include "display/terminal/tmux/tmux_picture.h"
#include "screen/display.h"
#include "screen/screen_snapshot.h"

namespace zorblane {

class TerminalDisplay : public Display {
  public:
    explicit TerminalDisplay(const TerminalOptions& options, int input_fd = 0, int output_fd = 1);
    ~TerminalDisplay() override;

    GraphicsModes graphics_modes() const override { return GraphicsModes::available; }
    Redirection redirection() const override;
    void present(const ScreenView& screen, Presentation presentation) override;
    KeyPoll poll_key() override;
    void beep() override;
    void console_output(std::string_view) override {}  // the screen shows it
    void pause(std::chrono::milliseconds duration) override;

    // What happened that the picture could not say without being spoilt (the screenshots
    // saved, or not), for after the terminal has been given back.
    std::vector<std::string> notes() const override { return notes_; }

  private:
    void send(std::string& out);
    // What follows from a write: the alternate screen as the terminal now has it, or after a
    // write cut short (a terminal that stalled), everything drawn anew by the next present.
    void sent(WriteResult result);
    // Decodes the keys read into the keyboard buffer, screenshots taken at once.
    void take_keys(KeyDecoder::Clock::time_point now);
    // The input read while a write waits for a stalled terminal: keys, which cut it short.
    WhileWriting take_input_while_writing(std::string_view bytes);
    // The modes the program runs in (the kitty keyboard's disambiguated keys), pushed at start
    // and again after a stop.
    void push_modes();
    // Stops when asked to; after being continued draws everything anew.
    void handle_job_control();
    // Before the terminal goes back to the shell: the answers to the frames' queries are read,
    // so that none reaches the shell as typed text.
    void read_due_answers();
    void read_answers_until(KeyDecoder::Clock::time_point until);
    // The answers read so far, to the pacing.
    void take_answers();
    // How long after a query its answer may still come, by the link's round trip.
    KeyDecoder::Clock::duration answer_deadline() const;
    // Right after a frame: its answer, if it comes at once.
    void read_answer_soon();
    void refresh_size();
    void present_text(const ScreenView& screen, Presentation presentation, std::string& out);
    void present_picture(const ScreenView& screen, std::string& out);
    void leave_picture(std::string& out);
    // The picture to the pane's new place, or block symbols where it can no longer go through.
    void move_tmux_picture(const std::optional<TmuxPane>& pane);
    // The picture of the protocol chosen, through tmux where it goes there.
    void open_picture();
    // Everything the picture was drawn with is forgotten and it is laid out anew.
    void start_picture();
    void save_screen();
    // Unpaced, a screen that did not change waits a moment for a key instead of spinning.
    void wait_while_still(const ScreenView& screen);

    TerminalSession session_;
    KeyDecoder decoder_;
    KeyboardBuffer keys_;                 // typed keys waiting for the demo, as many as the PC kept
    std::optional<StdinKeys> byte_keys_;  // keys from a file or pipe: one byte a key
    TerminalFeatures features_;
    TerminalGraphics graphics_;  // the protocol chosen
    FramePacer pacer_;
    TerminalSize size_;
    CellSize cell_;

    std::vector<std::string> notes_;
    LocaleCharacters characters_;  // what the writers send characters as
    TextScreen text_;
    PictureSetting picture_setting_;
    std::unique_ptr<TerminalPicture> picture_;
    // Inside tmux with sixels through its passthrough: where they go, followed as the pane moves.
    std::optional<TmuxRoute> tmux_;
    PictureLayout layout_;
    std::chrono::steady_clock::time_point picture_due_{};  // no picture drawn before this
    ScreenView last_view_;  // valid from a present until the demo's next screen operation
    ScreenshotPace screenshot_pace_;
    std::optional<ScreenSnapshot> still_;  // unpaced: the screen presented last

    bool started_ = false;
    bool picture_shown_ = false;  // the alternate screen is up
    bool input_ended_ = false;
    bool resumed_ = false;  // continued after a stop: the next present redraws everything
    std::optional<PicturePacing> pacing_;  // for terminals that answer device attributes
    bool picture_drawn_ = false;           // the present under way draws a picture frame
    bool output_failed_ = false;
    bool redraw_ = false;        // a write was cut short: the screen holds part of a frame
    bool keys_dropped_ = false;  // the keyboard buffer was full: a beep is due
};

}  // namespace zorblane
