// SPDX-License-Identifier: GPL-2.0-or-later
// Asking the terminal what it can do.
#include "display/terminal/terminal_features.h"

#include <algorithm>
#include <cstdlib>

namespace zorblane {
namespace {

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

// Terminals known by name (or by the variables they set), which draw 24-bit colour and the
// 2 x 3 block symbols.
bool known_modern_terminal(const TerminalEnvironment& environment) {
    const std::string& term = environment.term;
    const bool kitty = contains(term, "kitty") || !environment.kitty_window_id.empty();
    const bool wezterm = environment.term_program == "WezTerm" || contains(term, "wezterm");
    const bool foot = term == "foot" || contains(term, "foot-");
    return kitty || wezterm || foot;
}

// What TERM's entry says comes first. A multiplexer passes on 256 colours whatever its entry
// claims (GNU screen's `screen` says 8) but may drop 24-bit colour (GNU screen 4 does), so the
// outer terminal's variables, which it keeps, do not count there.
ColourDepth colour_depth(const TerminalEnvironment& environment, bool kitty_graphics) {
    const std::string& term = environment.term;
    if (environment.terminfo.direct || contains(term, "-direct")) return ColourDepth::direct;
    if (environment.multiplexer()) return ColourDepth::indexed256;
    if (environment.colorterm == "truecolor" || environment.colorterm == "24bit" ||
        known_modern_terminal(environment) || !environment.vte_version.empty() ||
        !environment.xterm_version.empty() || kitty_graphics)
        return ColourDepth::direct;
    if (environment.terminfo.colours >= 256 || contains(term, "256color"))
        return ColourDepth::indexed256;
    return ColourDepth::ansi16;
}

}  // namespace

TerminalEnvironment TerminalEnvironment::from_process() {
    TerminalEnvironment environment{
        variable("TERM"),        variable("COLORTERM"),     variable("TERM_PROGRAM"),
        variable("VTE_VERSION"), variable("XTERM_VERSION"), variable("KITTY_WINDOW_ID"),
        variable("TMUX"),        variable("STY"),           {}};
    environment.terminfo = terminfo_colours(environment.term);
    return environment;
}

bool TerminalEnvironment::multiplexer() const {
    return !tmux.empty() || !sty.empty() || term.starts_with("screen") || term.starts_with("tmux");
}

std::string terminal_queries(const TerminalEnvironment& environment) {
    std::string queries =
        "\x1b[?u"        // kitty keyboard flags
        "\x1b[?2026$p"   // synchronized output
        "\x1b[16t"       // cell size in pixels
        "\x1b[14t"       // text area size in pixels
        "\x1b[?2;4;0S";  // the largest sixel image shown (XTSMGRAPHICS)
    // The Linux console shows an APC's contents as text instead of ignoring them; tmux takes one
    // for the pane's title and GNU screen for its hard status, and neither shows kitty graphics.
    if (environment.term != "linux" && !environment.multiplexer()) {
        queries += "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
        queries += "\x1b[>0q";  // the terminal's name and version (XTVERSION)
    }
    return queries + "\x1b[c";
}

TerminalFeatures features_from(const TerminalAnswers& answers,
                               const TerminalEnvironment& environment) {
    TerminalFeatures features;
    features.answered = answers.device_attributes.has_value();
    if (answers.device_attributes) {
        const auto& attributes = *answers.device_attributes;
        features.sixels = std::find(attributes.begin(), attributes.end(), 4) != attributes.end();
    }
    features.kitty_graphics = answers.kitty_graphics.value_or(false);
    features.kitty_keyboard = answers.kitty_keyboard_flags.has_value();
    features.synchronized_output =
        answers.synchronized_output == 1 || answers.synchronized_output == 2;
    // A cell size from a confused terminal must not blow up the picture's pixel sizes.
    auto plausible = [](const std::optional<int>& pixels) {
        return pixels && *pixels > 0 && *pixels <= max_cell_pixels;
    };
    if (plausible(answers.cell_width) && plausible(answers.cell_height)) {
        features.cell = {*answers.cell_width, *answers.cell_height};
    }
    // xterm shows no sixel image larger than its maxGraphicSize (1000 x 1000 by default).
    if (answers.sixel_width > 0 && answers.sixel_height > 0) {
        features.largest_sixel_image = {*answers.sixel_width, *answers.sixel_height};
    }
    // xterm lays a sixel image over an earlier one of the same place and size, keeping it where
    // the new one paints nothing (mlterm clears it; others are not known to keep it).
    if (answers.version && answers.version->rfind("XTerm(", 0) == 0)
        features.unpainted_sixels = UnpaintedSixels::kept;
    features.sextant_font = known_modern_terminal(environment);
    features.colours = colour_depth(environment, features.kitty_graphics);
    return features;
}

TerminalFeatures probe_terminal(TerminalSession& session, KeyDecoder& decoder,
                                const TerminalEnvironment& environment,
                                std::chrono::milliseconds timeout) {
    if (session.input_is_terminal() && session.output_is_terminal() &&
        session.write(terminal_queries(environment)) == WriteResult::written) {
        const auto deadline = KeyDecoder::Clock::now() + timeout;
        while (!decoder.answers().device_attributes) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - KeyDecoder::Clock::now());
            if (left.count() <= 0) break;
            std::string bytes;
            const ReadResult result = session.read(bytes, static_cast<int>(left.count()));
            if (result == ReadResult::ended) break;
            decoder.feed(bytes, KeyDecoder::Clock::now());
        }
    }
    return features_from(decoder.answers(), environment);
}

}  // namespace zorblane
