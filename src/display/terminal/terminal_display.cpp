// SPDX-License-Identifier: GPL-2.0-or-later
// The demo in the terminal: the start-up questions, text on the normal screen, the picture on
// the alternate one, keys and the terminal given back as it was found.
#include "display/terminal/terminal_display.h"

#include <unistd.h>

#include <algorithm>
#include <new>
#include <thread>
#include <utility>

#include "display/common/screenshot.h"
#include "display/terminal/text/terminal_sequences.h"
#include "screen/pc_keys.h"

namespace zorblane {
namespace {

// The most of a terminal the program paints: a terminal that reports an absurd size (65535 x
// 65535) must not cost gigabytes. Beyond any real screen (a 4K screen with a 6-pixel font is
// 640 x 216 cells); the largest picture drawn is picture_layout's.
constexpr int max_columns = 1024, max_rows = 512;

}  // namespace

using namespace sequences;

TerminalDisplay::TerminalDisplay(const TerminalOptions& options, int input_fd, int output_fd)
    : session_(input_fd, output_fd),
      pacer_(options.frames_per_second),
      text_(ColourDepth::direct, characters_) {
    if (!session_.input_is_terminal()) byte_keys_.emplace(input_fd);
    const TerminalEnvironment environment = TerminalEnvironment::from_process(TmuxQuestion::asked);
    features_ = probe_terminal(session_, decoder_, environment, start_up_answer_limit);
    graphics_ = options.graphics == TerminalGraphics::automatic ? best_graphics(features_)
                                                                : options.graphics;
    if (features_.passthrough && graphics_ == TerminalGraphics::sixel)
        tmux_.emplace(*features_.passthrough);
    if (options.colours) features_.colours = features_.picture_colours = *options.colours;
    if (!features_.utf8)
        characters_ =
            LocaleCharacters(features_.utf8_refused ? "ANSI_X3.4-1968" : environment.codeset);
    text_ = TextScreen(features_.colours, characters_,
                       StartCursor{features_.cursor_row, features_.cursor_column});
    picture_setting_.symbols = options.symbols.value_or(features_.symbols);
    picture_setting_.colours = features_.picture_colours;
    picture_setting_.characters = &characters_;
    // Sixels through tmux are told the terminal outside's largest image, not tmux's.
    picture_setting_.largest_sixel_image = features_.largest_sixel_image;
    picture_setting_.unpainted_sixels = features_.unpainted_sixels;
    picture_setting_.kitty_updates =
        features_.kitty_frame_edits ? KittyUpdates::frame_edits : KittyUpdates::whole_images;
    open_picture();
    if (features_.answered && features_.round_trip) {
        LinkEstimate link;
        link.add_round_trip(*features_.round_trip, KeyDecoder::Clock::now());
        pacing_.emplace(decoder_.answers_awaited(), link);
    }
    push_modes();
    refresh_size();
    // The cell size comes from the terminal's answers if it gave them, asked again on every
    // resize; else from the window size's pixels.
    cell_ = CellSize(decoder_.answers(), session_.size().value_or(TerminalSize{}));
    session_.read_while_writing(
        [this](std::string_view bytes) { return take_input_while_writing(bytes); });
}

TerminalDisplay::~TerminalDisplay() {
    session_.read_while_writing({});
    // Out of memory, the answers and the picture's removal are let go: the session's restore
    // allocates nothing and still gives the terminal back.
    try {
        read_due_answers();
        if (picture_shown_ && !output_failed_) {
            std::string out;
            leave_picture(out);
            if (session_.write(out, TerminalSession::Clock::now() +
                                        TerminalSession::restore_deadline) == WriteResult::written)
                session_.set_alternate_screen(false);
        }
    } catch (const std::bad_alloc&) {
    }
    session_.restore();
}

void TerminalDisplay::push_modes() {
    if (features_.kitty_keyboard && !session_.kitty_keyboard_pushed()) {
        // Disambiguated keys: Escape needs no delay to be told apart.
        if (session_.write(push_kitty_keyboard) == WriteResult::written)
            session_.set_kitty_keyboard_pushed(true);
    }
}

void TerminalDisplay::take_answers() {
    if (pacing_)
        pacing_->take_answers(decoder_.answers().device_attributes_answers, decoder_.answer_time());
}

void TerminalDisplay::read_answers_until(KeyDecoder::Clock::time_point until) {
    if (!pacing_ || input_ended_ || output_failed_) return;
    for (take_answers(); pacing_->unanswered() > 0; take_answers()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::microseconds>(until - KeyDecoder::Clock::now());
        if (left.count() <= 0) return;
        std::string bytes;
        const ReadResult result = session_.read(bytes, static_cast<int>(left.count() / 1000 + 1));
        if (result == ReadResult::ended) return;
        decoder_.feed(bytes, KeyDecoder::Clock::now());
    }
}

void TerminalDisplay::read_due_answers() {
    read_answers_until(KeyDecoder::Clock::now() + std::chrono::seconds(1));
}

void TerminalDisplay::read_answer_soon() {
    // A near terminal answers within a millisecond: read then, the answer does not wait in the
    // input queue, where a shell would read it if the program were stopped (SIGSTOP cannot be
    // caught). A far one's answer is read with the keys.
    read_answers_until(KeyDecoder::Clock::now() + std::chrono::milliseconds(2));
}

KeyDecoder::Clock::duration TerminalDisplay::answer_deadline() const {
    if (pacing_) return pacing_->answer_deadline();
    return answer_lost_after(features_.round_trip.value_or(KeyDecoder::Clock::duration{}));
}

void TerminalDisplay::handle_job_control() {
    if (session_.stop_requested()) read_due_answers();
    if (session_.handle_job_control() != JobControl::resumed) return;
    // The terminal was given back on the stop (or, after a stop the program never saw, the shell
    // has drawn on it): everything is drawn anew and the modes pushed again.
    started_ = false;
    text_.invalidate();
    picture_shown_ = session_.alternate_screen();
    if (picture_shown_) start_picture();
    resumed_ = true;
    push_modes();
}

Redirection TerminalDisplay::redirection() const {
    return session_.input_is_terminal() && session_.output_is_terminal()
               ? Redirection::none
               : Redirection::input_or_output;
}

void TerminalDisplay::refresh_size() {
    const TerminalSize measured = session_.size().value_or(TerminalSize{});
    size_ = measured;
    size_.columns = std::min(measured.columns, max_columns);
    size_.rows = std::min(measured.rows, max_rows);
    const std::string_view query = cell_.resized(decoder_.answers(), measured);
    if (!query.empty() && session_.write(query) == WriteResult::written)
        decoder_.expect_answers_until(KeyDecoder::Clock::now() + answer_deadline());
}

void TerminalDisplay::send(std::string& out) {
    if (out.empty() || output_failed_) return;
    if (!features_.synchronized_output) {
        sent(session_.write(out));
        return;
    }
    out = std::string(begin_synchronized_update) + out + std::string(end_synchronized_update);
    session_.set_synchronized_update(true);
    sent(session_.write(out));
}

void TerminalDisplay::sent(WriteResult result) {
    switch (result) {
        case WriteResult::written:
            session_.set_alternate_screen(picture_shown_);
            session_.set_synchronized_update(false);
            break;
        case WriteResult::failed:
            output_failed_ = true;
            session_.set_synchronized_update(false);
            break;
        case WriteResult::cut_short:
            // The alternate screen and an update begun may or may not have gone out: the
            // restore ends both, as it would the update still open.
            redraw_ = true;
            break;
    }
}

void TerminalDisplay::take_keys(KeyDecoder::Clock::time_point now) {
    while (auto key = decoder_.next_key(now)) {
        // Ctrl+F5 and Shift+F12 take a screenshot; the demo never sees them. A terminal sends a
        // held key's repeats as presses, so only the pace tells them apart.
        if (takes_a_screenshot(*key)) {
            if (!last_view_.colours.empty() &&
                screenshot_pace_.allows(ScreenshotPace::Clock::now()))
                save_screen();
            continue;
        }
        if (keys_.type(std::move(*key)) == KeyboardBuffer::Typed::dropped) keys_dropped_ = true;
    }
}

WhileWriting TerminalDisplay::take_input_while_writing(std::string_view bytes) {
    const auto now = KeyDecoder::Clock::now();
    if (!bytes.empty()) decoder_.feed(bytes, now);
    take_keys(now);
    return keys_.size() > 0 ? WhileWriting::cut_short : WhileWriting::wait;
}

void TerminalDisplay::leave_picture(std::string& out) {
    picture_->remove(out);
    // Leaving puts back the colours of when the alternate screen was entered: reset after. The
    // session is told once the terminal has taken it.
    out += leave_alternate_screen;
    out += reset_colours;
    picture_shown_ = false;
}

void TerminalDisplay::present(const ScreenView& screen, Presentation presentation) {
    last_view_ = screen;
    handle_job_control();
    std::string out;
    if (std::exchange(redraw_, false)) {
        // After a write cut short: the cursor hidden again, the text drawn whole, the picture
        // cleared and drawn whole; the alternate screen, where leaving it was cut short, left.
        started_ = false;
        text_.invalidate();
        if (session_.alternate_screen()) picture_shown_ = true;
        if (picture_shown_ && !is_text_mode(screen.mode)) {
            out += reset_colours;
            out += clear_screen;
            start_picture();
        }
    }
    if (!started_) {
        out += hide_cursor;  // the program shows no cursor while it runs
        started_ = true;
    }
    const bool resumed = std::exchange(resumed_, false);
    const bool resized = session_.take_resized() || resumed;
    if (resized) {
        refresh_size();
        // A resize may have moved the pane, or left it where pictures cannot go (a second
        // client, a window larger than the terminal): block symbols until one puts it back.
        if (tmux_) move_tmux_picture(ask_tmux_pane(tmux_answer_wait));
    } else if (tmux_ && picture_shown_) {
        if (const std::optional<TmuxPane> moved = tmux_->watch(std::chrono::steady_clock::now())) {
            move_tmux_picture(moved);
            out += reset_colours;
            out += clear_screen;
            start_picture();
        }
    }
    const bool new_cell = cell_.take_answer(
        decoder_.answers(), [this] { return session_.size().value_or(TerminalSize{}); });
    if (new_cell || resized) {
        text_.invalidate();
        if (picture_shown_) {
            // Everything is laid out anew; the old picture must leave no trace.
            out += reset_colours;
            out += clear_screen;
            start_picture();
        }
    }
    if (is_text_mode(screen.mode)) {
        present_text(screen, presentation, out);
    } else {
        present_picture(screen, out);
    }
    if (picture_drawn_ && pacing_) {
        // Its answer marks the frame as shown. Through tmux's passthrough it is the terminal
        // outside's, which may be far, where tmux would answer at once; only the active pane
        // gets the outside's answers.
        if (tmux_ && tmux_->pane() && tmux_->active()) {
            out += tmux_passthrough(device_attributes_query);
        } else {
            out += device_attributes_query;
        }
        const auto now = KeyDecoder::Clock::now();
        decoder_.await_answer(now + pacing_->answer_deadline());
        pacing_->sent(out.size(), now);
    }
    send(out);
    if (std::exchange(picture_drawn_, false)) read_answer_soon();
    if (presentation != Presentation::frame) return;
    pacer_.wait();
    if (pacer_.frames_per_second() == 0) wait_while_still(screen);
}

void TerminalDisplay::wait_while_still(const ScreenView& screen) {
    // At most a quarter of a second at a time, so that a signal, a resize or a lone Escape's
    // timeout is seen soon; keys typed already mean no wait.
    constexpr int wait_milliseconds = 250;
    if (!still_ || !same_picture(still_->view(), screen)) {
        if (!still_) still_.emplace();
        still_->assign(screen);
        return;
    }
    if (byte_keys_) {
        if (!byte_keys_->key_waiting()) byte_keys_->wait(wait_milliseconds);
        return;
    }
    if (input_ended_ || keys_.size() > 0) return;
    std::string bytes;
    const ReadResult result = session_.read(bytes, wait_milliseconds);
    if (result == ReadResult::data) decoder_.feed(bytes, KeyDecoder::Clock::now());
    if (result == ReadResult::ended) input_ended_ = true;
}

void TerminalDisplay::present_text(const ScreenView& screen, Presentation presentation,
                                   std::string& out) {
    if (picture_shown_) leave_picture(out);
    text_.present(screen, presentation, size_.columns, size_.rows, out);
}

void TerminalDisplay::open_picture() {
    const PictureProtocol& protocol = picture_protocol(graphics_);
    if (!tmux_) {
        picture_ = protocol.open(picture_setting_);
    } else if (tmux_->pane()) {
        picture_ = std::make_unique<TmuxPicture>(protocol.open(picture_setting_), *tmux_->pane());
    } else {
        picture_ = picture_protocol(TerminalGraphics::symbols).open(picture_setting_);
    }
}

void TerminalDisplay::start_picture() {
    picture_->invalidate();
    layout_ = lay_out_picture(size_.columns, size_.rows, cell_.cell(), picture_->margins());
}

void TerminalDisplay::present_picture(const ScreenView& screen, std::string& out) {
    if (!picture_shown_) {
        // Entering saves the colours leaving puts back: the terminal's own, not the text's.
        out += reset_colours;
        out += enter_alternate_screen;
        out += hide_cursor;
        out += clear_screen;
        picture_shown_ = true;
        text_.invalidate();  // the mode switch cleared the text screen
        session_.set_alternate_screen(true);
        start_picture();
    }
    // Encoding kitty graphics or sixels can cost more than a frame's time on a big picture. The
    // demo keeps its pace; the picture then shows every second or third frame, so that drawing
    // takes at most half the time.
    const auto now = std::chrono::steady_clock::now();
    if ((picture_->cost() == DrawingCost::encoded_image || features_.picture_rate > 0) &&
        now < picture_due_)
        return;
    // The terminal has not shown the frames before: this one is dropped, not queued.
    if (pacing_) {
        // Answers waiting are read first, so that a fast terminal never loses a frame.
        std::string bytes;
        if (!input_ended_ && !byte_keys_ && session_.read(bytes) == ReadResult::data)
            decoder_.feed(bytes, KeyDecoder::Clock::now());
        take_answers();
        if (!pacing_->ready(now)) return;
    }
    picture_drawn_ = true;
    if (picture_->render(screen, layout_, size_.columns, out) == Rendering::impossible) {
        // Block symbols from here on.
        graphics_ = TerminalGraphics::symbols;
        tmux_.reset();
        open_picture();
        start_picture();
        picture_->render(screen, layout_, size_.columns, out);
    }
    picture_due_ = now + 2 * (std::chrono::steady_clock::now() - now);
    // A terminal that draws slowly gets the picture at its own rate, the demo keeping its pace:
    // the frames between are dropped. The demo presents before every key poll, so the last one
    // before a still screen is drawn once its slot has come.
    if (features_.picture_rate > 0) {
        const std::chrono::steady_clock::duration second = std::chrono::seconds(1);
        picture_due_ = std::max(picture_due_, now + second / features_.picture_rate);
    }
}

void TerminalDisplay::move_tmux_picture(const std::optional<TmuxPane>& pane) {
    // The pictures sent for the old place may have landed where the pane no longer is (a pane
    // opened beside it): once tmux has taken all of them (its answers to the frames are in),
    // it draws everything anew, which takes them away.
    read_due_answers();
    if (picture_shown_) redraw_tmux_client(tmux_answer_wait);
    tmux_->follow(pane);
    open_picture();
}

KeyPoll TerminalDisplay::poll_key() {
    if (output_failed_) return {"", InputState::ended};
    handle_job_control();
    if (byte_keys_) return byte_keys_->poll();
    if (!input_ended_) {
        std::string bytes;
        const ReadResult result = session_.read(bytes);
        if (result == ReadResult::data) decoder_.feed(bytes, KeyDecoder::Clock::now());
        if (result == ReadResult::ended) input_ended_ = true;
    }
    // Once the input has ended no more bytes can complete a sequence: settle what is held back.
    take_keys(KeyDecoder::Clock::now() +
              (input_ended_ ? KeyDecoder::sequence_timeout : std::chrono::milliseconds{0}));
    // Once for all the keys a full buffer dropped in one go (or while a write waited).
    if (std::exchange(keys_dropped_, false)) beep();
    if (auto key = keys_.take()) return {*key, InputState::open};
    if (input_ended_) return {"", InputState::ended};
    return {"", InputState::open};
}

void TerminalDisplay::save_screen() {
    const std::optional<std::filesystem::path> saved = save_screenshot(last_view_);
    std::error_code error;
    if (saved) {
        notes_.push_back("saved the screen as " +
                         std::filesystem::absolute(*saved, error).lexically_normal().string());
    } else {
        notes_.push_back("could not save the screen in " +
                         std::filesystem::current_path(error).string());
    }
}

void TerminalDisplay::beep() {
    if (!output_failed_) sent(session_.write("\a"));
}

void TerminalDisplay::pause(std::chrono::milliseconds duration) {
    std::this_thread::sleep_for(duration);
}

}  // namespace zorblane
