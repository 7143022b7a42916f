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
#include "display/common/stdin_keys.h"
#include "display/common/terminal_session.h"
#include "display/terminal/input/key_decoder.h"
#include "display/terminal/picture/kitty_picture.h"
#include "display/terminal/picture/picture_layout.h"
#include "display/terminal/picture/picture_pacing.h"
#include "display/terminal/picture/sixel_picture.h"
#include "display/terminal/picture/symbol_picture.h"
#include "display/terminal/probe/terminal_options.h"
#include "display/terminal/probe/terminal_probe.h"
#include "display/terminal/text/cell_writer.h"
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
    const std::vector<std::string>& notes() const { return notes_; }

  private:
    void send(std::string& out);
    // The modes the program runs in (the kitty keyboard's disambiguated keys), pushed at start
    // and again after a stop.
    void push_modes();
    // Stops when asked to; after being continued draws everything anew.
    void handle_job_control();
    // Before the terminal goes back to the shell: the answers to the frames' queries are read,
    // so that none reaches the shell as typed text.
    void read_due_answers();
    void read_answers_until(KeyDecoder::Clock::time_point until);
    // Right after a frame: its answer, if it comes at once.
    void read_answer_soon();
    void refresh_size();
    // True once the terminal's answer gave a new cell size.
    bool take_cell_answer();
    void present_text(const ScreenView& screen, Presentation presentation, std::string& out);
    void present_picture(const ScreenView& screen, std::string& out);
    void leave_picture(std::string& out);
    void present_through_tmux(const ScreenView& screen, std::string& out);
    // Whether tmux's answer puts the picture where it is now (or, as now, nowhere).
    bool same_place(const TmuxPane& pane) const;
    // The picture to the pane's new place, or block symbols where it can no longer go through.
    void move_tmux_picture(const std::optional<TmuxPane>& pane);
    // Everything the picture was drawn with is forgotten and it is laid out anew.
    void start_picture();
    void save_screen();
    void keep_user_lines(std::string& out);
    void present_final_text_wrapped(const ScreenView& screen, std::string& out);
    // Unpaced, a screen that did not change waits a moment for a key instead of spinning.
    void wait_while_still(const ScreenView& screen);

    TerminalSession session_;
    KeyDecoder decoder_;
    KeyboardBuffer keys_;                 // typed keys waiting for the demo, as many as the PC kept
    std::optional<StdinKeys> byte_keys_;  // keys from a file or pipe: one byte a key
    TerminalFeatures features_;
    TerminalGraphics graphics_;
    SymbolSet symbols_;
    FramePacer pacer_;
    TerminalSize size_;

    std::vector<std::string> notes_;
    LocaleCharacters characters_;  // what the writers send characters as
    CellWriter text_writer_;
    CellWriter picture_writer_;
    SixelPicture sixels_;
    KittyPicture kitty_;
    PictureLayout layout_;
    std::chrono::steady_clock::time_point picture_due_{};  // no picture drawn before this
    ScreenView last_view_;  // valid from a present until the demo's next screen operation
    std::optional<ScreenSnapshot> still_;  // unpaced: the screen presented last

    bool started_ = false;
    bool text_shown_ = false;
    bool lines_kept_ = false;  // the user's lines have been scrolled into the scrollback     // the
                               // normal screen shows the text mode as last written
    bool picture_shown_ = false;  // the alternate screen is up
    bool input_ended_ = false;
    bool resumed_ = false;
    CellSource cell_source_ = CellSource::unknown;  // where the cell size comes from
    CellPixels cell_answer_;                        // the answer last taken
    int text_area_answers_taken_ = 0;               // text area answers already taken
    std::optional<PicturePacing> pacing_;           // for terminals that answer device attributes
    bool picture_drawn_ = false;  // the present under way draws a picture frame  // continued after
                                  // a stop: the next present redraws everything
    bool output_failed_ = false;
    bool tmux_sixels_ = false;  // sixels through tmux's passthrough while its pane can take them
    std::string tmux_client_;   // the client's terminal the terminal outside was asked through
    TmuxPaneWatch tmux_watch_;
    std::chrono::steady_clock::time_point next_tmux_watch_{};
};

}  // namespace zorblane
