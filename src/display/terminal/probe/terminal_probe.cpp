// SPDX-License-Identifier: GPL-2.0-or-later
// Asking the terminal what it can do.
#include "display/terminal/probe/terminal_probe.h"

#include <algorithm>

#include "display/terminal/input/terminal_answers.h"
#include "display/terminal/link/link_estimate.h"
#include "display/terminal/probe/terminal_kind.h"
#include "display/terminal/text/locale_characters.h"
#include "display/terminal/text/terminal_sequences.h"
#include "display/terminal/tmux/tmux_pane.h"

namespace zorblane {
namespace {

bool has(const std::optional<std::vector<int>>& values, int value) {
    return values && std::find(values->begin(), values->end(), value) != values->end();
}

// The graphics query, and a frame edit of a test image with an answer asked for, then deleted:
// Konsole takes kitty images but ignores frame edits.
std::string kitty_graphics_queries() {
    const std::string query = std::to_string(kitty_query_image);
    const std::string test = std::to_string(kitty_frame_edit_image);
    return "\x1b_Gi=" + query + ",s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\" + "\x1b_Ga=t,q=2,i=" + test +
           ",s=1,v=1,t=d,f=24;AAAA\x1b\\" + "\x1b_Ga=f,i=" + test +
           ",r=1,s=1,v=1,t=d,f=24;AAAA\x1b\\" + "\x1b_Ga=d,d=I,q=2,i=" + test + "\x1b\\";
}

}  // namespace

std::string terminal_queries(const TerminalEnvironment& environment) {
    std::string queries =
        "\x1b[?u"        // kitty keyboard flags
        "\x1b[?2026$p";  // synchronized output
    queries += sequences::cell_size_query;
    queries += sequences::text_area_query;
    // Only the environment is known yet: a terminal whose variables or TERM name one that takes
    // kitty graphics is asked at once, so that its start-up takes one round.
    const TerminalTraits& traits = traits_of(identify_terminal(environment));
    if (traits.queries == Queries::all) {
        queries += "\x1b[>0q";  // the terminal's name and version (XTVERSION)
        queries += "\x1b[>c";   // secondary device attributes: the kind of terminal, its version
        // A 24-bit colour set and read back (DECRQSS): a terminal that keeps it says so.
        queries += "\x1b[38;2;1;2;3m\x1bP$qm\x1b\\\x1b[0m";
        if (traits.kitty_graphics == KittyGraphicsQuery::asked) queries += kitty_graphics_queries();
    }
    // Where the cursor stands: the lines above it are the user's, kept in the scrollback.
    queries += sequences::cursor_position_query;
    // Where the locale says UTF-8, whether the terminal decodes it: a test character of two bytes
    // (a cent sign, one cell wide in every width table) moves the cursor one cell where it does,
    // two where each byte is a character of its own (Eterm, xiterm+thai); then the cursor goes
    // back and the character is erased.
    if (environment.codeset.empty() || is_utf8_codeset(environment.codeset)) {
        queries += sequences::save_cursor;
        queries += "\xc2\xa2";
        queries += sequences::cursor_position_query;
        queries += sequences::restore_cursor;
        queries += sequences::erase_to_line_end;
    }
    // A terminal that never answers it would keep the answer awaited, and the keys with it.
    if (traits.device_attributes == DeviceAttributes::answered)
        queries += sequences::device_attributes_query;
    return queries;
}

int cursor_reports_asked(std::string_view queries) {
    int reports = 0;
    for (std::size_t at = queries.find(sequences::cursor_position_query);
         at != std::string_view::npos; at = queries.find(sequences::cursor_position_query, at + 1))
        ++reports;
    return reports;
}

std::string follow_up_queries(const TerminalAnswers& answers,
                              const TerminalEnvironment& environment) {
    std::string queries;
    // A terminal the first round's answers (its XTVERSION name) show to take kitty graphics is
    // asked now, unless its environment had it asked already or was sent plain queries alone.
    const TerminalTraits& before = traits_of(identify_terminal(environment));
    const TerminalTraits& after = traits_of(identify_terminal(answers, environment));
    if (before.queries == Queries::all && before.kitty_graphics == KittyGraphicsQuery::not_asked &&
        after.kitty_graphics == KittyGraphicsQuery::asked)
        queries += kitty_graphics_queries();
    // st and terminology take XTSMGRAPHICS for scrolling, kitty logs it as an error: asked only
    // of terminals that offer sixels.
    if (has(answers.device_attributes, 4)) queries += "\x1b[?2;4;0S";
    if (!queries.empty()) queries += sequences::device_attributes_query;
    return queries;
}

namespace {

using Clock = ProbeChannel::Clock;

// The rounds of queries, each ending with the device attributes query, which every terminal
// answers in order: a round is complete once that answer is in.
class ProbeRounds {
  public:
    ProbeRounds(ProbeChannel& channel, KeyDecoder& decoder)
        : channel_(channel), decoder_(decoder) {}

    // Sends a round and waits up to wait for its answer; false when it did not come in time
    // (it is awaited by the decoder a while longer, so that it never becomes keys). A round
    // without the device attributes query ends with its last cursor report.
    //
    // Answers come in order, so a terminal whose cursor reports are in but whose device
    // attributes answer is not a round trip after them answers no device attributes (Eterm): it
    // is not waited for further. Nor, once the round is over, is any answer awaited of a
    // terminal that has been silent through it (nor from one answering all but the device
    // attributes): the first silence is the answer, and a lone Escape is not held back for it.
    bool ask(std::string_view queries, Clock::duration wait,
             DeviceAttributes ends_with = DeviceAttributes::answered) {
        const Clock::time_point start = channel_.now();
        if (!channel_.write(queries)) return false;
        const bool attributes = ends_with == DeviceAttributes::answered;
        if (attributes) {
            ++rounds_;
            decoder_.await_answer(start + std::max<Clock::duration>(wait, late_answer_window));
        }
        const bool reports_asked = decoder_.answers().cursor_position_due > 0;
        std::optional<Clock::time_point> reports_in;
        bool heard = false;
        Clock::time_point last_heard = start;
        Clock::time_point deadline = start + wait;
        // An answer split over reads (a slow link) is completed, not turned into keys.
        decoder_.hold_sequences_until(deadline);
        auto complete = [&] {
            return attributes ? decoder_.answers().device_attributes_answers >= rounds_
                              : decoder_.answers().cursor_position_due == 0;
        };
        const Clock::time_point limit = deadline;
        while (!complete()) {
            if (attributes && reports_asked && !reports_in &&
                decoder_.answers().cursor_position_due == 0)
                reports_in = channel_.now();
            // Bytes still coming after the reports (a relay passing them a byte at a time) may
            // be the answer on its way.
            if (reports_in) {
                deadline = std::min(
                    limit, std::max(*reports_in, last_heard) + round_wait(*reports_in - start));
                decoder_.hold_sequences_until(deadline);
            }
            if (channel_.now() >= deadline) {
                if (attributes && (!heard || reports_in)) decoder_.give_up_answers(channel_.now());
                return false;
            }
            std::string bytes;
            if (!channel_.read(bytes, deadline)) return false;
            if (!bytes.empty()) {
                heard = true;
                last_heard = channel_.now();
            }
            decoder_.feed(bytes, channel_.now());
        }
        round_trip_ = channel_.now() - start;
        return true;
    }
    // How long the last round answered took.
    Clock::duration round_trip() const { return round_trip_; }
    int rounds() const { return rounds_; }

  private:
    ProbeChannel& channel_;
    KeyDecoder& decoder_;
    int rounds_ = 0;
    Clock::duration round_trip_{};
};

// Inside tmux with passthrough allowed, the terminal outside is asked its name and device
// attributes through the passthrough; its answers come back to the pane as typed keys (tmux 3.3
// takes them for keys once it has its own answers), which is why only the pane that gets the
// keys, the active one, asks. Sixels go through only to xterm: tmux's redraws of the pane (its
// window left, its text screen back) write cells over the picture, and xterm takes a sixel
// image away where cells are written. kitty keeps an image under new cells, and tmux 3.3 drops
// the passthrough of a pane it does not show, so an image left there could not be deleted.
// tmux answers its own queries at once, but the terminal outside may be far (tmux over ssh): its
// first round is waited for as long as a first round, and measures the round trip the picture
// is paced by.
void ask_through_tmux(ProbeRounds& rounds, const TmuxPane& pane, Clock::duration limit,
                      TerminalFeatures& features, KeyDecoder& decoder) {
    if (!pane.pictures || !pane.active) {
        features.tmux_reason = pane.pictures ? "the pane is not the active one" : pane.why;
        return;
    }
    if (!rounds.ask(tmux_passthrough("\x1b[>0q" + std::string(sequences::device_attributes_query)),
                    limit)) {
        features.tmux_reason = "the terminal outside did not answer through the passthrough";
        return;
    }
    const Clock::duration outside_round_trip = rounds.round_trip();
    const TerminalAnswers& outside = decoder.answers();
    const std::string name = xtversion_name(outside);
    const std::string named = name.empty() ? "the terminal outside" : name + " outside";
    // Told by its answers alone: the variables inside tmux are the outer terminal's at the time
    // tmux started, not necessarily this client's.
    if (const char* refused = traits_of(identify_terminal(outside, {})).through_tmux) {
        features.tmux_reason = named + refused;
        return;
    }
    if (!has(outside.device_attributes, 4)) {
        features.tmux_reason = named + " offers no sixels";
        return;
    }
    rounds.ask(tmux_passthrough("\x1b[?2;4;0S" + std::string(sequences::device_attributes_query)),
               round_wait(outside_round_trip));
    if (outside.sixel_width > 0 && outside.sixel_height > 0)
        features.largest_sixel_image = {*outside.sixel_width, *outside.sixel_height};
    features.sixels = true;
    // Whole images: a redraw by tmux may have taken any part of the last one away.
    features.unpainted_sixels = UnpaintedSixels::cleared;
    features.passthrough = pane;
    features.round_trip = outside_round_trip;
    features.tmux_reason = "sixels through the passthrough to " + named + "; " + pane.why;
}

}  // namespace

bool SessionChannel::write(std::string_view bytes) {
    return session_.write(bytes) == WriteResult::written;
}

bool SessionChannel::read(std::string& into, Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    const std::size_t before = into.size();
    const bool open =
        session_.read(into, static_cast<int>(std::max<long long>(left.count(), 0) + 1)) !=
        ReadResult::ended;
    if (answered_) answered_->append(into, before);
    return open;
}

TerminalFeatures probe_terminal(ProbeChannel& channel, KeyDecoder& decoder,
                                const TerminalEnvironment& environment,
                                std::chrono::milliseconds limit) {
    // A late cursor position report is no Shift+F3, nor its digits keys.
    const std::string queries = terminal_queries(environment);
    decoder.expect_cursor_positions_until(cursor_reports_asked(queries),
                                          channel.now() + late_answer_window);
    ProbeRounds rounds(channel, decoder);
    std::optional<Clock::duration> round_trip;
    const DeviceAttributes attributes = traits_of(identify_terminal(environment)).device_attributes;
    if (rounds.ask(queries, limit, attributes)) {
        // Without the device attributes answer nothing paces the picture.
        if (attributes == DeviceAttributes::answered) round_trip = rounds.round_trip();
        const std::string more = follow_up_queries(decoder.answers(), environment);
        if (!more.empty() && round_trip) rounds.ask(more, round_wait(*round_trip));
    }
    // What tmux answered for itself; the terminal outside is asked next.
    const TerminalAnswers own = decoder.answers();
    TerminalFeatures features = features_from(own, environment);
    features.round_trip = round_trip;
    if (environment.tmux_pane && own.device_attributes_answers == rounds.rounds())
        ask_through_tmux(rounds, *environment.tmux_pane, limit, features, decoder);
    else if (environment.tmux_pane)
        features.tmux_reason = "tmux did not answer in time";
    else if (!environment.tmux.empty() && environment.sty.empty())
        features.tmux_reason = "tmux could not be asked where the pane is";
    return features;
}

TerminalFeatures probe_terminal(TerminalSession& session, KeyDecoder& decoder,
                                const TerminalEnvironment& environment,
                                std::chrono::milliseconds limit, std::string* answered) {
    if (!session.input_is_terminal() || !session.output_is_terminal())
        return features_from(decoder.answers(), environment);
    SessionChannel channel(session, answered);
    return probe_terminal(channel, decoder, environment, limit);
}

}  // namespace zorblane
