// SPDX-License-Identifier: GPL-2.0-or-later
// Working out what the terminal can do from its answers, its environment and its kind's row.
#include "display/terminal/probe/terminal_features.h"

#include <algorithm>

#include "display/terminal/probe/terminal_kind.h"
#include "display/terminal/text/locale_characters.h"

namespace zorblane {
namespace {

bool contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

// What TERM's entry says comes first. A multiplexer passes on 256 colours whatever its entry
// claims (GNU screen's `screen` says 8) but may drop 24-bit colour (GNU screen 4 does), so the
// outer terminal's variables, which it keeps, do not count there.
struct Decided {
    ColourDepth colours;
    const char* why;
};

Decided colour_depth(const TerminalAnswers& answers, const TerminalEnvironment& environment,
                     const TerminalTraits& traits, bool kitty_graphics) {
    const std::string& term = environment.term;
    // terminology, whatever its entry says, shows 24-bit colours at 256.
    if (traits.colours == ColourClaim::shows_256)
        return {ColourDepth::indexed256, "it shows a 24-bit colour as the nearest of its 256"};
    if (environment.terminfo.direct || contains(term, "-direct"))
        return {ColourDepth::direct, "TERM's terminfo entry says RGB or Tc"};
    if (traits.colours == ColourClaim::passes_256)
        return {ColourDepth::indexed256, "inside tmux or GNU screen, which pass on 256"};
    // Inside dvtm, vim or neovim what is read back and the outer terminal's variables say
    // nothing of what the program around shows.
    if (traits.colours == ColourClaim::bright_as_bold)
        return {ColourDepth::ansi8,
                "Emacs's term shows the terminal outside's bright colours only through bold"};
    if (traits.colours == ColourClaim::own_term) {
        if (environment.terminfo.colours >= 256 || contains(term, "256color"))
            return {ColourDepth::indexed256, "a terminal inside a program, whose TERM says 256"};
        if (environment.terminfo.colours == 8)
            return {ColourDepth::ansi8, "a terminal inside a program, whose TERM says 8"};
        return {ColourDepth::ansi16,
                "a terminal inside a program, whose TERM says no more than 16"};
    }
    // mlterm takes a 24-bit colour for the nearest of its 256 and says so when asked.
    if (answers.colour_read_back == ColourReadBack::indexed)
        return {ColourDepth::indexed256, "a 24-bit colour was read back as one of 256"};
    if (environment.colorterm == "truecolor" || environment.colorterm == "24bit")
        return {ColourDepth::direct, "COLORTERM says so"};
    if (answers.colour_read_back == ColourReadBack::direct)
        return {ColourDepth::direct, "a 24-bit colour was read back as set"};
    // XTERM_VERSION tells no kind (see identify_terminal) but is xterm's or its children's.
    if (traits.colours == ColourClaim::exact_24_bit || !environment.xterm_version.empty())
        return {ColourDepth::direct, "a terminal known to show 24-bit colour exactly"};
    if (kitty_graphics) return {ColourDepth::direct, "it shows kitty graphics"};
    if (environment.terminfo.colours >= 256 || contains(term, "256color"))
        return {ColourDepth::indexed256, "TERM's terminfo entry says 256 colours"};
    // An entry of 8 has no SGR 90-97 (xterm's 8-colour mode shows 97 as white).
    if (environment.terminfo.colours == 8)
        return {ColourDepth::ansi8, "TERM's terminfo entry says 8 colours"};
    return {ColourDepth::ansi16, "nothing says more than 16 colours"};
}

}  // namespace

CellMeasure measure_cell(const TerminalAnswers& answers, const TerminalSize& size,
                         const CellEvidence& evidence) {
    // A cell size from a confused terminal must not blow up the picture's pixel sizes.
    auto plausible = [](int width, int height) {
        return width > 0 && height > 0 && width <= max_cell_pixels && height <= max_cell_pixels;
    };
    if (answers.cell_width && answers.cell_height &&
        plausible(*answers.cell_width, *answers.cell_height))
        return {{*answers.cell_width, *answers.cell_height}, CellSource::cell_answer};
    if (size.columns > 0 && size.rows > 0) {
        if (answers.text_area_width && answers.text_area_height) {
            const CellPixels cell{*answers.text_area_width / size.columns,
                                  *answers.text_area_height / size.rows};
            if (plausible(cell.width, cell.height)) return {cell, CellSource::text_area_answer};
        }
        const CellPixels cell{size.pixel_width / size.columns, size.pixel_height / size.rows};
        const bool fake = cell.width == evidence.fake_window_size.width &&
                          cell.height == evidence.fake_window_size.height;
        if (plausible(cell.width, cell.height) && !fake) return {cell, CellSource::window_size};
    }
    if (evidence.window_steps) {
        if (const std::optional<WindowSteps> steps = evidence.window_steps();
            steps && plausible(steps->width, steps->height))
            return {{steps->width, steps->height}, CellSource::window_steps};
    }
    if (plausible(evidence.default_font.width, evidence.default_font.height))
        return {evidence.default_font, CellSource::default_font};
    return {};
}

CellEvidence cell_evidence(const TerminalAnswers& answers, const TerminalEnvironment& environment) {
    const TerminalTraits& traits = traits_of(identify_terminal(answers, environment));
    CellEvidence evidence{traits.cell.fake_window_size, {}, traits.cell.default_font};
    const std::optional<unsigned long> window = window_number(environment.window_id);
    if (window && !environment.display.empty() && environment.tmux.empty() &&
        environment.sty.empty() && traits.kind != TerminalKind::tmux &&
        traits.kind != TerminalKind::gnu_screen) {
        evidence.window_steps = [display = environment.display, number = *window] {
            return ask_window_steps(display, number, window_steps_wait);
        };
    }
    return evidence;
}

TerminalFeatures features_from(const TerminalAnswers& answers,
                               const TerminalEnvironment& environment) {
    const TerminalTraits& traits = traits_of(identify_terminal(answers, environment));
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
    features.unpainted_sixels = traits.unpainted_sixels;
    features.utf8 = environment.codeset.empty() || is_utf8_codeset(environment.codeset) ||
                    traits.characters == Characters::utf8_only;
    features.utf8_refused = features.utf8 && traits.characters != Characters::utf8_only &&
                            answers.cursor_row && answers.tested_row &&
                            *answers.tested_row == *answers.cursor_row && answers.cursor_column &&
                            answers.tested_column.value_or(0) - *answers.cursor_column == 2;
    if (features.utf8_refused) features.utf8 = false;
    features.symbols = features.utf8 ? traits.symbols.symbols : SymbolSet::spaces;
    features.symbols_reason = features.utf8_refused ? "the terminal does not decode UTF-8"
                              : features.utf8       ? traits.symbols.why
                                                    : "the locale is not UTF-8";
    const Decided colours = colour_depth(answers, environment, traits, features.kitty_graphics);
    features.colours = colours.colours;
    features.colours_reason = colours.why;
    features.picture_colours = std::min(features.colours, traits.picture_colours);
    features.picture_rate = traits.picture_rate;
    return features;
}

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

}  // namespace zorblane
