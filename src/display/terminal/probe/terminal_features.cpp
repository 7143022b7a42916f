// SPDX-License-Identifier: GPL-2.0-or-later
// Asking the terminal what it can do.
#include "display/terminal/probe/terminal_features.h"

#include <algorithm>
#include <cstdlib>

namespace zorblane {
namespace {

constexpr std::chrono::milliseconds tmux_answer_wait{100};

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

bool has(const std::optional<std::vector<int>>& values, int value) {
    return values && std::find(values->begin(), values->end(), value) != values->end();
}

// The terminal's name from its XTVERSION answer ("kitty(0.26.5)", "Konsole 22.12.3"), or "".
std::string version_name(const TerminalAnswers& answers) {
    if (!answers.version) return "";
    const std::string& version = *answers.version;
    return version.substr(0, version.find_first_of("( "));
}

// The secondary device attributes' kind and version, or -1: VTE says 65 and its version as
// 7006 for 0.70.6, rxvt-unicode 85.
int secondary(const TerminalAnswers& answers, std::size_t index) {
    if (!answers.secondary_attributes || answers.secondary_attributes->size() <= index) return -1;
    return (*answers.secondary_attributes)[index];
}

bool vte_at_least(const TerminalAnswers& answers, const TerminalEnvironment& environment,
                  int version) {
    if (!environment.vte_version.empty())
        return std::atoi(environment.vte_version.c_str()) >= version;
    return secondary(answers, 0) == 65 && secondary(answers, 1) >= version;
}

// Terminals known by name (or by the variables they set, or by their XTVERSION answer), which
// draw 24-bit colour and the 2 x 3 block symbols.
bool known_modern_terminal(const TerminalAnswers& answers, const TerminalEnvironment& environment) {
    const std::string& term = environment.term;
    const std::string name = version_name(answers);
    const bool kitty =
        contains(term, "kitty") || !environment.kitty_window_id.empty() || name == "kitty";
    const bool wezterm =
        environment.term_program == "WezTerm" || contains(term, "wezterm") || name == "WezTerm";
    const bool foot = term == "foot" || contains(term, "foot-") || name == "foot";
    return kitty || wezterm || foot;
}

// st's quadrants leave gaps between cells with its usual fonts; its halves tile.
bool suckless_terminal(const TerminalEnvironment& environment) {
    return environment.term == "st" || environment.term.starts_with("st-");
}

bool rxvt_unicode(const TerminalAnswers& answers, const TerminalEnvironment& environment) {
    return secondary(answers, 0) == 85 || environment.term.starts_with("rxvt-unicode");
}

// Terminals that show 24-bit colour exactly, though their terminfo and environment may not say
// so: by their answers (the rendition read back, their name) or their TERM.
bool known_direct_colour(const TerminalAnswers& answers, const TerminalEnvironment& environment) {
    if (answers.colour_read_back == ColourReadBack::direct) return true;
    const std::string name = version_name(answers);
    if (name == "XTerm" || name == "Konsole" || name == "WezTerm" || name == "kitty" ||
        name == "foot")
        return true;
    if (rxvt_unicode(answers, environment)) return true;
    // zutty says nothing of itself but these two answers.
    if (answers.secondary_attributes == std::vector<int>{64, 0, 0} &&
        answers.device_attributes == std::vector<int>{1, 9, 15, 21, 22} && !answers.version)
        return true;
    if (vte_at_least(answers, environment, 3600)) return true;
    return suckless_terminal(environment) || !environment.konsole_version.empty();
}

// What TERM's entry says comes first. A multiplexer passes on 256 colours whatever its entry
// claims (GNU screen's `screen` says 8) but may drop 24-bit colour (GNU screen 4 does), so the
// outer terminal's variables, which it keeps, do not count there.
struct Decided {
    ColourDepth colours;
    const char* why;
};

Decided colour_depth(const TerminalAnswers& answers, const TerminalEnvironment& environment,
                     bool kitty_graphics) {
    const std::string& term = environment.term;
    if (environment.terminfo.direct || contains(term, "-direct"))
        return {ColourDepth::direct, "TERM's terminfo entry says RGB or Tc"};
    if (environment.multiplexer())
        return {ColourDepth::indexed256, "inside tmux or GNU screen, which pass on 256"};
    // mlterm takes a 24-bit colour for the nearest of its 256 and says so when asked.
    if (answers.colour_read_back == ColourReadBack::indexed)
        return {ColourDepth::indexed256, "a 24-bit colour was read back as one of 256"};
    if (environment.colorterm == "truecolor" || environment.colorterm == "24bit")
        return {ColourDepth::direct, "COLORTERM says so"};
    if (answers.colour_read_back == ColourReadBack::direct)
        return {ColourDepth::direct, "a 24-bit colour was read back as set"};
    if (known_modern_terminal(answers, environment) || !environment.xterm_version.empty() ||
        known_direct_colour(answers, environment))
        return {ColourDepth::direct, "a terminal known to show 24-bit colour exactly"};
    if (kitty_graphics) return {ColourDepth::direct, "it shows kitty graphics"};
    if (environment.terminfo.colours >= 256 || contains(term, "256color"))
        return {ColourDepth::indexed256, "TERM's terminfo entry says 256 colours"};
    return {ColourDepth::ansi16, "nothing says more than 16 colours"};
}

struct DecidedSymbols {
    SymbolSet symbols;
    const char* why;
};

DecidedSymbols best_symbols(const TerminalAnswers& answers,
                            const TerminalEnvironment& environment) {
    if (environment.multiplexer())
        return {SymbolSet::quadrants, "inside tmux or GNU screen: the terminal outside is unknown"};
    if (known_modern_terminal(answers, environment))
        return {SymbolSet::sextants, "kitty, foot and WezTerm draw them themselves"};
    if (vte_at_least(answers, environment, 7000))
        return {SymbolSet::sextants, "VTE 0.70 and later draws them itself"};
    if (suckless_terminal(environment))
        return {SymbolSet::halves, "st's quadrants leave gaps between cells"};
    return {SymbolSet::quadrants, "the block symbols every Unicode font has"};
}

}  // namespace

TerminalEnvironment TerminalEnvironment::from_process(TmuxQuestion tmux_question) {
    TerminalEnvironment environment{variable("TERM"),
                                    variable("COLORTERM"),
                                    variable("TERM_PROGRAM"),
                                    variable("VTE_VERSION"),
                                    variable("XTERM_VERSION"),
                                    variable("KITTY_WINDOW_ID"),
                                    variable("TMUX"),
                                    variable("STY"),
                                    variable("KONSOLE_VERSION"),
                                    LocaleCharacters::process_codeset(),
                                    {},
                                    std::nullopt};
    environment.terminfo = terminfo_colours(environment.term);
    // tmux answers in a few milliseconds; GNU screen inside tmux would keep the passthrough.
    if (tmux_question == TmuxQuestion::asked && !environment.tmux.empty() &&
        environment.sty.empty())
        environment.tmux_pane = ask_tmux_pane(tmux_answer_wait);
    return environment;
}

bool TerminalEnvironment::multiplexer() const {
    return !tmux.empty() || !sty.empty() || term.starts_with("screen") || term.starts_with("tmux");
}

// Terminals whose variables say they take kitty graphics: asked in the first round already, so
// that their start-up takes one round.
bool kitty_graphics_by_name(const TerminalEnvironment& environment) {
    return !environment.kitty_window_id.empty() || contains(environment.term, "kitty") ||
           environment.term_program == "WezTerm" || !environment.konsole_version.empty();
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

std::string terminal_queries(const TerminalEnvironment& environment) {
    std::string queries =
        "\x1b[?u"       // kitty keyboard flags
        "\x1b[?2026$p"  // synchronized output
        "\x1b[16t"      // cell size in pixels
        "\x1b[14t";     // text area size in pixels
    // The Linux console takes a DCS's contents as text, its q sets the keyboard lights; tmux
    // and GNU screen answer for themselves, which says nothing of the terminal outside.
    if (environment.term != "linux" && !environment.multiplexer()) {
        queries += "\x1b[>0q";  // the terminal's name and version (XTVERSION)
        queries += "\x1b[>c";   // secondary device attributes: the kind of terminal, its version
        // A 24-bit colour set and read back (DECRQSS): a terminal that keeps it says so.
        queries += "\x1b[38;2;1;2;3m\x1bP$qm\x1b\\\x1b[0m";
        if (kitty_graphics_by_name(environment)) queries += kitty_graphics_queries();
    }
    // Where the cursor stands: the lines above it are the user's, kept in the scrollback.
    return queries + "\x1b[6n\x1b[c";
}

std::string follow_up_queries(const TerminalAnswers& answers,
                              const TerminalEnvironment& environment) {
    std::string queries;
    // rxvt-unicode, terminology and zutty print an APC's contents; tmux would keep it as the
    // pane's title, GNU screen as its hard status. Only a terminal whose XTVERSION names one that
    // takes kitty graphics is asked here (terminology names itself too); one known by its
    // variables was asked in the first round.
    const std::string name = version_name(answers);
    const bool kitty_by_version =
        name == "kitty" || name == "WezTerm" || name == "Konsole" || name == "ghostty";
    if (kitty_by_version && !kitty_graphics_by_name(environment) && environment.term != "linux" &&
        !environment.multiplexer())
        queries += kitty_graphics_queries();
    // st and terminology take XTSMGRAPHICS for scrolling, kitty logs it as an error: asked only
    // of terminals that offer sixels.
    if (has(answers.device_attributes, 4)) queries += "\x1b[?2;4;0S";
    return queries.empty() ? queries : queries + "\x1b[c";
}

CellMeasure measure_cell(const TerminalAnswers& answers, const TerminalSize& size) {
    // A cell size from a confused terminal must not blow up the picture's pixel sizes.
    auto plausible = [](int width, int height) {
        return width > 0 && height > 0 && width <= max_cell_pixels && height <= max_cell_pixels;
    };
    if (answers.cell_width && answers.cell_height &&
        plausible(*answers.cell_width, *answers.cell_height))
        return {{*answers.cell_width, *answers.cell_height}, CellSource::cell_answer};
    if (size.columns <= 0 || size.rows <= 0) return {};
    if (answers.text_area_width && answers.text_area_height) {
        const CellPixels cell{*answers.text_area_width / size.columns,
                              *answers.text_area_height / size.rows};
        if (plausible(cell.width, cell.height)) return {cell, CellSource::text_area_answer};
    }
    const CellPixels cell{size.pixel_width / size.columns, size.pixel_height / size.rows};
    if (plausible(cell.width, cell.height)) return {cell, CellSource::window_size};
    return {};
}

TerminalFeatures features_from(const TerminalAnswers& answers,
                               const TerminalEnvironment& environment) {
    TerminalFeatures features;
    features.answered = answers.device_attributes.has_value();
    if (answers.cursor_row && answers.cursor_column && *answers.cursor_row > 0 &&
        *answers.cursor_column > 0) {
        features.cursor_row = *answers.cursor_row;
        features.cursor_column = *answers.cursor_column;
    }
    if (answers.device_attributes) {
        const auto& attributes = *answers.device_attributes;
        features.sixels = std::find(attributes.begin(), attributes.end(), 4) != attributes.end();
    }
    features.kitty_graphics = answers.kitty_graphics.value_or(false);
    features.kitty_frame_edits =
        features.kitty_graphics && answers.kitty_frame_edits.value_or(false);
    features.kitty_keyboard = answers.kitty_keyboard_flags.has_value();
    features.synchronized_output =
        answers.synchronized_output == 1 || answers.synchronized_output == 2;
    if (const CellMeasure measured = measure_cell(answers, {});
        measured.source == CellSource::cell_answer)
        features.cell = measured.cell;
    // xterm shows no sixel image larger than its maxGraphicSize (1000 x 1000 by default).
    if (answers.sixel_width > 0 && answers.sixel_height > 0) {
        features.largest_sixel_image = {*answers.sixel_width, *answers.sixel_height};
    }
    // xterm lays a sixel image over an earlier one of the same place and size, keeping it where
    // the new one paints nothing (mlterm clears it; others are not known to keep it).
    if (answers.version && answers.version->rfind("XTerm(", 0) == 0)
        features.unpainted_sixels = UnpaintedSixels::kept;
    features.utf8 = environment.codeset.empty() || is_utf8_codeset(environment.codeset) ||
                    known_modern_terminal(answers, environment);
    const DecidedSymbols symbols = best_symbols(answers, environment);
    features.symbols = features.utf8 ? symbols.symbols : SymbolSet::spaces;
    features.symbols_reason = features.utf8 ? symbols.why : "the locale is not UTF-8";
    const Decided colours = colour_depth(answers, environment, features.kitty_graphics);
    features.colours = colours.colours;
    features.colours_reason = colours.why;
    features.picture_colours = features.colours;
    if (features.colours == ColourDepth::direct && rxvt_unicode(answers, environment))
        features.picture_colours = ColourDepth::indexed256;
    return features;
}

namespace {

// Inside tmux with passthrough allowed, the terminal outside is asked its name and device
// attributes through the passthrough; its answers come back to the pane as typed keys (tmux 3.3
// takes them for keys once it has its own answers), which is why only the pane that gets the
// keys, the active one, asks. Sixels go through only to xterm: tmux's redraws of the pane (its
// window left, its text screen back) write cells over the picture, and xterm takes a sixel
// image away where cells are written. kitty keeps an image under new cells, and tmux 3.3 drops
// the passthrough of a pane it does not show, so an image left there could not be deleted.
template <typename AwaitRound>
void ask_through_tmux(ProbeChannel& channel, const TmuxPane& pane, int rounds,
                      AwaitRound& await_round, TerminalFeatures& features,
                      const KeyDecoder& decoder) {
    if (!pane.pictures || !pane.active) {
        features.tmux_reason = pane.pictures ? "the pane is not the active one" : pane.why;
        return;
    }
    if (!channel.write(tmux_passthrough("\x1b[>0q\x1b[c")) || !await_round(++rounds)) {
        features.tmux_reason = "the terminal outside did not answer through the passthrough";
        return;
    }
    const TerminalAnswers& outside = decoder.answers();
    const std::string name = version_name(outside);
    const std::string named = name.empty() ? "the terminal outside" : name + " outside";
    if (name == "kitty") {
        features.tmux_reason = named +
                               ": its images stay under tmux's redraws, and tmux passes nothing "
                               "from a pane it does not show, so one could not be taken away";
        return;
    }
    if (name != "XTerm") {
        features.tmux_reason = named +
                               ": sixels go through only to xterm, which takes them "
                               "away where tmux redraws";
        return;
    }
    if (!has(outside.device_attributes, 4)) {
        features.tmux_reason = named + " offers no sixels";
        return;
    }
    if (channel.write(tmux_passthrough("\x1b[?2;4;0S\x1b[c"))) await_round(++rounds);
    if (outside.sixel_width > 0 && outside.sixel_height > 0)
        features.largest_sixel_image = {*outside.sixel_width, *outside.sixel_height};
    features.sixels = true;
    // Whole images: a redraw by tmux may have taken any part of the last one away.
    features.unpainted_sixels = UnpaintedSixels::cleared;
    features.passthrough = pane;
    features.tmux_reason = "sixels through the passthrough to " + named + "; " + pane.why;
}

}  // namespace

TerminalFeatures probe_terminal(ProbeChannel& channel, KeyDecoder& decoder,
                                const TerminalEnvironment& environment,
                                std::chrono::milliseconds timeout) {
    const auto deadline = channel.now() + timeout;
    // An answer split over reads (a slow link) is completed, not turned into keys.
    decoder.hold_sequences_until(deadline);
    // Reads answers until the round's device attributes are in; false when none came in time.
    auto await_round = [&](int round) {
        while (decoder.answers().device_attributes_answers < round) {
            if (channel.now() >= deadline) return false;
            std::string bytes;
            if (!channel.read(bytes, deadline)) return false;
            decoder.feed(bytes, channel.now());
        }
        return true;
    };
    decoder.expect_cursor_position();
    int rounds = 0;
    if (channel.write(terminal_queries(environment)) && await_round(++rounds)) {
        const std::string more = follow_up_queries(decoder.answers(), environment);
        if (!more.empty() && channel.write(more)) await_round(++rounds);
    }
    decoder.expect_cursor_position(false);  // a later Shift+F3 is a key
    // What tmux answered for itself; the terminal outside is asked next.
    const TerminalAnswers own = decoder.answers();
    TerminalFeatures features = features_from(own, environment);
    if (environment.tmux_pane && own.device_attributes_answers == rounds)
        ask_through_tmux(channel, *environment.tmux_pane, rounds, await_round, features, decoder);
    else if (environment.tmux_pane)
        features.tmux_reason = "tmux did not answer in time";
    else if (!environment.tmux.empty() && environment.sty.empty())
        features.tmux_reason = "tmux could not be asked where the pane is";
    return features;
}

namespace {

class SessionChannel : public ProbeChannel {
  public:
    SessionChannel(TerminalSession& session, std::string* answered)
        : session_(session), answered_(answered) {}
    bool write(std::string_view bytes) override {
        return session_.write(bytes) == WriteResult::written;
    }
    bool read(std::string& into, Clock::time_point deadline) override {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        const std::size_t before = into.size();
        const bool open =
            session_.read(into, static_cast<int>(std::max<long long>(left.count(), 0) + 1)) !=
            ReadResult::ended;
        if (answered_) answered_->append(into, before);
        return open;
    }
    Clock::time_point now() const override { return Clock::now(); }

  private:
    TerminalSession& session_;
    std::string* answered_;
};

}  // namespace

TerminalGraphics best_graphics(const TerminalFeatures& features, std::string* why) {
    auto chosen = [why](TerminalGraphics graphics, const char* reason) {
        if (why) *why = reason;
        return graphics;
    };
    if (features.kitty_graphics && features.kitty_frame_edits)
        return chosen(TerminalGraphics::kitty, "it answered the graphics query and a frame edit");
    if (features.sixels) {
        return chosen(TerminalGraphics::sixel,
                      features.kitty_graphics
                          ? "its device attributes offer sixels; it ignores kitty frame edits"
                          : "its device attributes offer sixels");
    }
    if (features.kitty_graphics)
        return chosen(TerminalGraphics::kitty,
                      "it answered the graphics query (whole images: it "
                      "ignores frame edits)");
    return chosen(TerminalGraphics::symbols, "it answered to no graphics");
}

TerminalFeatures probe_terminal(TerminalSession& session, KeyDecoder& decoder,
                                const TerminalEnvironment& environment,
                                std::chrono::milliseconds timeout, std::string* answered) {
    if (!session.input_is_terminal() || !session.output_is_terminal())
        return features_from(decoder.answers(), environment);
    SessionChannel channel(session, answered);
    return probe_terminal(channel, decoder, environment, timeout);
}

}  // namespace zorblane
