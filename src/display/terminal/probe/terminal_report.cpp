// SPDX-License-Identifier: GPL-2.0-or-later
// Reporting what the terminal answered and what is made of it.
#include "display/terminal/probe/terminal_report.h"

#include <cstdio>

#include "display/terminal/input/key_decoder.h"
#include "display/terminal/picture/picture_protocols.h"
#include "display/terminal/probe/link_measurement.h"
#include "display/terminal/probe/terminal_kind.h"
#include "display/terminal/probe/terminal_probe.h"
#include "display/terminal/text/terminal_sequences.h"

namespace zorblane {
namespace {

// Control characters made visible: ESC as \e, the rest as \xNN.
std::string visible(const std::string& bytes) {
    // Builds a copy that prints on one line and sends the terminal no control bytes: ESC [ 0 c
    // comes out as \e[0c, and a newline as \x0A.
    std::string text;
    for (const char byte : bytes) {
        // Where char is signed, a byte such as 0xC2 would be negative: it would pass the test for
        // codes below 0x20 and print as a sign-extended \xFFFFFFC2. The cast keeps it at 194,
        // printed as \xC2.
        const auto code = static_cast<unsigned char>(byte);
        if (code == 0x1B) {
            text += "\\e";
        } else if (code == '\\') {
            // A backslash that came from the terminal is doubled, so the two characters \e in an
            // answer can't be mistaken for an escaped ESC.
            text += "\\\\";
        } else if (code < 0x20 || code >= 0x7F) {
            // An escape is four characters and the terminating null, since code is at most 0xFF;
            // the buffer has room for them.
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", code);
            text += hex;
        } else {
            text += byte;
        }
    }
    return text;
}

// Keeps apart an answer that never came ("no answer") and one that came without values ("(none)").
// The values 4, 6 and 22 become "4;6;22".
std::string numbers(const std::optional<std::vector<int>>& values) {
    if (!values) return "no answer";
    std::string text;
    for (const int value : *values) {
        // The text is empty only before the first number, so the separator goes between numbers
        // and never in front or at the end.
        if (!text.empty()) text += ';';
        text += std::to_string(value);
    }
    return text.empty() ? "(none)" : text;
}

// The switch has no default label, so a compiler that checks switches over enums can point out an
// enumerator added later. Until it gets its own case, such a value is reported as 16 colours.
const char* name_of(ColourDepth colours) {
    switch (colours) {
        case ColourDepth::direct:
            return "24-bit";
        case ColourDepth::indexed256:
            return "256 (the cube and the greys, 16-255)";
        case ColourDepth::ansi8:
            return "8 (the terminal's own, the bright ones as bold)";
        case ColourDepth::ansi16:
            break;
    }
    return "16 (the terminal's own)";
}

const char* name_of(SymbolSet symbols) {
    switch (symbols) {
        case SymbolSet::sextants:
            return "sextants (2 x 3)";
        case SymbolSet::halves:
            return "halves (1 x 2)";
        case SymbolSet::spaces:
            return "coloured spaces";
        case SymbolSet::quadrants:
            break;
    }
    return "quadrants (2 x 2)";
}

std::string dimensions(PixelSize size) {
    return std::to_string(size.width) + " x " + std::to_string(size.height);
}

void line(std::string& out, const std::string& label, const std::string& value) {
    out += "  " + label + ": " + value + "\n";
}

// Returns " NAME=value" with its leading space, or nothing for an empty value, so calls can be
// strung together without separators. An unset variable and one set to nothing look alike here.
std::string variable(const char* name, const std::string& value) {
    if (value.empty()) return "";
    std::string text = " ";
    text += name;
    text += '=';
    text += value;
    return text;
}

const char* cell_source_name(CellSource source) {
    switch (source) {
        case CellSource::cell_answer:
            return "the terminal's cell size";
        case CellSource::text_area_answer:
            return "the terminal's text area over its cells";
        case CellSource::window_size:
            return "the window size";
        case CellSource::unknown:
            break;
    }
    return "unknown";
}

// Converts to fractional milliseconds before formatting, so short round trips on a local terminal
// don't collapse to zero: 350 microseconds prints as "0.3 ms" or "0.4 ms", not "0 ms".
std::string milliseconds(std::chrono::steady_clock::duration duration) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f ms",
                  std::chrono::duration<double, std::milli>(duration).count());
    return text;
}

// Decimal kilobytes, rounded to whole ones: 65536 bytes print as "66 KB". The delivery rate below
// is in decimal megabytes too, so the two figures can be compared.
std::string kilobytes(double bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f KB", bytes / 1000);
    return text;
}

// The round trip, the rate the link delivers at and the frames in flight the picture is paced
// by.
void describe_link(std::string& out, const TerminalFeatures& features,
                   const std::optional<PicturePacing>& link) {
    // Comes before the test of the round trip, which returns early: the cap on pictures holds
    // whether or not the picture is paced by answers. A rate of 0 means no cap and prints nothing.
    if (features.picture_rate > 0)
        line(out, "pictures",
             "at most " + std::to_string(features.picture_rate) +
                 " a second (the terminal draws slowly)");
    // Unset when the first round was not completed in time, or when the terminal is of a kind that
    // answers no device attributes. The rate and the frames in flight are skipped with it, as both
    // depend on a round trip.
    if (!features.round_trip) {
        line(out, "round trip", "not measured (no answer): the picture is not paced");
        return;
    }
    line(out, "round trip",
         milliseconds(*features.round_trip) +
             (features.passthrough ? " (to the terminal outside tmux)" : ""));
    // A link that was not measured counts as a rate of 0 and takes the branch below. Past that
    // branch link is therefore known to be set, which the use of link->found_window() relies on.
    const double rate = link ? link->link().delivery_rate() : 0;
    if (rate <= 0) {
        line(out, "delivery rate", "not measured");
        line(out, "frames in flight",
             "one, or any that add up to " + kilobytes(PicturePacing::first_window) +
                 ", until the rate is measured");
        return;
    }
    char text[64];
    // The rate is in bytes a second: 2500000 prints as "2.50 MB/s".
    std::snprintf(text, sizeof text, "%.2f MB/s", rate / 1e6);
    line(out, "delivery rate", std::string(text) + " (at least: measured over a second)");
    // Once the pacing has found the rate; while it looks for it, the window is larger.
    const auto allowance = std::chrono::milliseconds(PicturePacing::queue_allowance);
    line(out, "frames in flight",
         "as many as fit in " + kilobytes(static_cast<double>(link->found_window())) +
             " (what the link delivers in its round trip and " + milliseconds(allowance) + ")");
}

}  // namespace

// Sends and reads nothing: the whole report comes from the probe and the options, so a probe
// filled in by hand can be described as well. The options overrule what was found, but only in the
// local copy of the features.
std::string describe_terminal(const TerminalProbe& probe, const TerminalOptions& options) {
    const TerminalEnvironment& environment = probe.environment;
    const TerminalAnswers& answers = probe.answers;
    // The probe's own features are preferred because they hold what features_from was not given
    // here: the round trip measured and the outcome of asking through tmux. Working them out from
    // the answers is for a probe without them.
    TerminalFeatures features = probe.features.value_or(features_from(answers, environment));
    // As the display does: from the answers, else from the window's size.
    const CellMeasure cell = measure_cell(answers, probe.size);
    // With no source for a measurement, the cell that the features already hold is kept rather
    // than overwritten.
    if (cell.source != CellSource::unknown) features.cell = cell.cell;
    std::string out;

    out += "environment:\n";
    line(out, "TERM",
         (environment.term.empty() ? std::string("(not set)") : environment.term) + ", terminfo: " +
             (environment.terminfo.colours < 0
                  ? std::string("no colours")
                  : std::to_string(environment.terminfo.colours) + " colours") +
             (environment.terminfo.direct ? ", RGB" : ""));
    const std::string variables =
        variable("COLORTERM", environment.colorterm) +
        variable("TERM_PROGRAM", environment.term_program) +
        variable("VTE_VERSION", environment.vte_version) +
        variable("XTERM_VERSION", environment.xterm_version) +
        variable("KITTY_WINDOW_ID", environment.kitty_window_id) +
        variable("KONSOLE_VERSION", environment.konsole_version) +
        variable("INSIDE_EMACS", environment.inside_emacs) + variable("NVIM", environment.nvim) +
        variable("VIM_TERMINAL", environment.vim_terminal) + variable("TMUX", environment.tmux) +
        variable("STY", environment.sty);
    // Each variable brings a leading space, so the first character is dropped. The empty case is
    // tested first and prints "(none)".
    line(out, "variables", variables.empty() ? "(none)" : variables.substr(1));
    // An empty codeset stands for UTF-8, the same reading terminal_queries makes when it decides
    // to send the two-byte test character.
    line(out, "locale's characters", environment.codeset.empty() ? "UTF-8" : environment.codeset);
    line(out, "size",
         std::to_string(probe.size.columns) + " x " + std::to_string(probe.size.rows) + " cells" +
             (probe.size.pixel_width > 0 ? ", " + std::to_string(probe.size.pixel_width) + " x " +
                                               std::to_string(probe.size.pixel_height) + " pixels"
                                         : std::string()));

    out += "answers:\n";
    if (!probe.terminal) {
        line(out, "(none)", "standard input and output are not both a terminal: nothing was asked");
    } else {
        line(out, "as sent", probe.answered.empty() ? "(nothing)" : visible(probe.answered));
        line(out, "device attributes (after the class)", numbers(answers.device_attributes));
        line(out, "secondary device attributes", numbers(answers.secondary_attributes));
        line(out, "name and version (XTVERSION)", answers.version.value_or("no answer"));
        // Four outcomes: no answer at all, the colour kept as set, the colour turned into an
        // indexed one, and an answer that shows neither.
        const char* read_back = !answers.colour_read_back                             ? "no answer"
                                : *answers.colour_read_back == ColourReadBack::direct ? "as set"
                                : *answers.colour_read_back == ColourReadBack::indexed
                                    ? "as one of 256"
                                    : "not said";
        line(out, "24-bit colour read back", read_back);
        // The optional has three states: the first test asks whether an answer came, the second,
        // with the star, what it said. Frame edits count as unanswered unless their own answer
        // said yes.
        line(out, "kitty graphics",
             !answers.kitty_graphics ? "no answer (or not asked)"
             : *answers.kitty_graphics
                 ? (answers.kitty_frame_edits.value_or(false) ? "OK, frame edits OK"
                                                              : "OK, frame edits unanswered")
                 : "refused");
        line(out, "synchronized output",
             answers.synchronized_output ? std::to_string(*answers.synchronized_output)
                                         : std::string("no answer"));
        line(out, "cursor",
             answers.cursor_row ? "row " + std::to_string(*answers.cursor_row) + ", column " +
                                      std::to_string(answers.cursor_column.value_or(0))
                                : std::string("no answer"));
    }

    out += "chosen:\n";
    const TerminalIdentity terminal = identify_terminal(answers, environment);
    // known_by is a C string that is "" when nothing told the kind; testing its first character
    // leaves out the empty parentheses.
    line(out, "terminal",
         describe(terminal) +
             (*terminal.known_by ? std::string(" (") + terminal.known_by + ")" : std::string()));
    std::string why;
    TerminalGraphics graphics = best_graphics(features, &why);
    // A protocol asked for by option replaces the best one even where the terminal did not offer
    // it. It is set before the sixel limits are looked at, so a forced sixel picture goes through
    // the same size check.
    if (options.graphics != TerminalGraphics::automatic) {
        graphics = options.graphics;
        why = "--terminal-graphics";
    }
    // Sixels as the display lays them out: within the largest image the terminal shows, or,
    // where that is smaller than a cell, block symbols instead.
    std::string largest = "not said";
    if (features.largest_sixel_image.width > 0) {
        largest = dimensions(features.largest_sixel_image) + " pixels";
        if (graphics == TerminalGraphics::sixel) {
            // This picture object is made only to be asked for its margins, which carry the
            // largest image into the layout.
            const PictureMargins margins =
                SixelPicture(features.unpainted_sixels, features.largest_sixel_image).margins();
            const PictureLayout layout =
                lay_out_picture(probe.size.columns, probe.size.rows, features.cell, margins);
            // The same layout again with the size limit cleared. Comparing the two tells whether
            // the limit, and not the window, is what holds the picture's size down.
            PictureMargins unlimited = margins;
            unlimited.largest = {};
            const PictureLayout room =
                lay_out_picture(probe.size.columns, probe.size.rows, features.cell, unlimited);
            // Even the layout made under the limit is too large, so the choice falls back to
            // symbols. This changes graphics and why, which the picture and symbols lines below
            // print, so it has to be settled before them.
            if (!fits_within(layout, features.largest_sixel_image)) {
                graphics = TerminalGraphics::symbols;
                why = "the largest sixel image is smaller than a cell";
                largest += ", smaller than a cell: block symbols instead";
            } else if (!(layout == room)) {
                largest += ", the picture kept to " +
                           dimensions({layout.pixel_width, layout.pixel_height}) + " of " +
                           dimensions({room.pixel_width, room.pixel_height}) + " pixels";
            }
        }
    }
    std::string picture = std::string(picture_protocol(graphics).report_name) + " (" + why + ")";
    if (graphics == TerminalGraphics::kitty)
        picture += features.kitty_frame_edits ? ", frame edits" : ", whole images";
    line(out, "picture", picture);
    if (!features.tmux_reason.empty()) line(out, "through tmux", features.tmux_reason);
    // The set of symbols matters only for a block-symbol picture, including one that replaced
    // sixels above.
    if (graphics == TerminalGraphics::symbols) {
        const SymbolSet symbols = options.symbols.value_or(features.symbols);
        line(out, "symbols",
             name_of(symbols) + std::string(" (") +
                 (options.symbols ? "--terminal-symbols" : features.symbols_reason) + ")");
    }
    if (options.colours) {
        // The option sets both depths, so the line below then has no separate part for the
        // picture. Without it they can differ, as in "24-bit (...), the picture's 16 (the
        // terminal's own)".
        features.colours = features.picture_colours = *options.colours;
        features.colours_reason = "--terminal-colours";
    }
    line(out, "colours",
         name_of(features.colours) + std::string(" (") + features.colours_reason + ")" +
             (features.picture_colours != features.colours
                  ? std::string(", the picture's ") + name_of(features.picture_colours)
                  : ""));
    line(out, "characters",
         features.utf8           ? "UTF-8"
         : features.utf8_refused ? "ASCII (the locale says UTF-8, but the terminal showed a "
                                   "character of two bytes as two)"
                                 : "the locale's (" + environment.codeset + ")");
    line(out, "cell",
         features.cell.width > 0
             ? std::to_string(features.cell.width) + " x " + std::to_string(features.cell.height) +
                   " pixels (" + cell_source_name(cell.source) + ")"
             : std::string("unknown, taken as twice as tall as wide"));
    line(out, "largest sixel image", largest);
    line(out, "synchronized output", features.synchronized_output ? "used" : "not used");
    describe_link(out, features, probe.link);
    line(out, "keys", features.kitty_keyboard ? "kitty keyboard protocol" : "legacy encoding");
    return out;
}

// Does all the talking to the terminal first, gathering the environment, size, answers, features
// and link in a TerminalProbe, and leaves the wording to describe_terminal. The environment is
// read before the probe because the first queries depend on it.
std::string report_terminal(const TerminalOptions& options) {
    TerminalProbe probe;
    probe.environment = TerminalEnvironment::from_process(TmuxQuestion::asked);
    {
        TerminalSession session(0, 1);
        probe.terminal = session.input_is_terminal() && session.output_is_terminal();
        // A size that can't be had becomes a default TerminalSize, so the report still goes on.
        probe.size = session.size().value_or(TerminalSize{});
        KeyDecoder decoder;
        // Called even where input or output is no terminal: it then asks nothing and returns
        // features worked out from empty answers. The features are thus set whenever the condition
        // below reads them.
        probe.features = probe_terminal(session, decoder, probe.environment, start_up_answer_limit,
                                        &probe.answered);
        // Read once the probe is over, so inside tmux these can include what the terminal outside
        // said through the passthrough. The features were worked out from a copy taken before
        // that, which is why they are kept separately.
        probe.answers = decoder.answers();
        if (probe.terminal && probe.features->answered && probe.features->round_trip) {
            // A second channel without the answered string: the replies to the measurement stay
            // out of the bytes shown as sent.
            SessionChannel channel(session);
            // With a passthrough, the query has to reach the terminal outside, whose round trip
            // the features hold. Sent plainly, it would be answered by tmux itself and the link
            // beyond tmux would go unmeasured.
            const std::string query = probe.features->passthrough
                                          ? tmux_passthrough(sequences::device_attributes_query)
                                          : std::string(sequences::device_attributes_query);
            probe.link = measure_link(channel, decoder, query, *probe.features->round_trip);
        }
        session.restore();
    }
    return describe_terminal(probe, options);
}

}  // namespace zorblane
