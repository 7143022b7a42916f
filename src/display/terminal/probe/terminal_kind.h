// SPDX-License-Identifier: GPL-2.0-or-later
// Which terminal the program talks to, worked out once from its answers and its environment, and
// the table of what each kind is asked and is known to do.
#pragma once

#include <span>
#include <string>

#include "display/terminal/input/terminal_answers.h"
#include "display/terminal/picture/sixel_picture.h"
#include "display/terminal/picture/symbol_picture.h"
#include "display/terminal/probe/terminal_environment.h"
#include "display/terminal/text/terminal_cells.h"

namespace zorblane {

// The terminals the rules tell apart; any other is unknown. tmux and GNU screen stand between the
// program and the terminal outside, which they hide.
enum class TerminalKind {
    unknown,
    xterm,
    kitty,
    wezterm,
    foot,
    konsole,
    ghostty,
    terminology,
    vte,
    rxvt_unicode,
    st,
    zutty,
    pterm,      // PuTTY's
    qterminal,  // and other terminals of qtermwidget (LXQt's)
    pangoterm,  // libvterm's own
    linux_console,
    mosh,
    tmux,
    gnu_screen,
    // Terminals inside programs, which show what they draw through the terminal outside and
    // keep its variables.
    dvtm,
    emacs_term,   // Emacs's term and ansi-term
    emacs_vterm,  // Emacs's vterm
    vim,
    neovim,
};

struct TerminalIdentity {
    TerminalKind kind = TerminalKind::unknown;
    std::string version;        // as the terminal said it ("379", "0.26.5", VTE's "0.70.6"), or ""
    int version_number = 0;     // VTE's, 7006 for 0.70.6, which rows hold from; else 0
    const char* known_by = "";  // the answer or variable that told the kind ("XTVERSION", "TERM")
};

// The kind from the answers and the environment, whichever tells it first: a terminal inside a
// program (dvtm, Emacs, vim, neovim) by its TERM or its variable, then a multiplexer's
// variables or TERM (the program talks to it, whatever answers came through it), the terminal's
// XTVERSION name, its secondary device attributes, a TERM that names it, then the variables
// terminals set. Answers come before the variables because those are inherited by any terminal
// started from a shell of another; TERM before them because each terminal sets its own.
TerminalIdentity identify_terminal(const TerminalAnswers& answers,
                                   const TerminalEnvironment& environment);
// Before any answer has come: the first round's queries depend on it.
TerminalIdentity identify_terminal(const TerminalEnvironment& environment);

// The name in the XTVERSION answer ("kitty" of "kitty(0.26.5)", "Konsole" of "Konsole 22.12.3"),
// or "" when there was none.
std::string xtversion_name(const TerminalAnswers& answers);

// Which queries a terminal is sent: plain leaves out those that name the terminal or carry a
// control string (XTVERSION, secondary device attributes, the colour read back, kitty graphics).
enum class Queries { all, plain };
// Whether the kitty graphics query goes out: terminals that do not take it may print its body.
enum class KittyGraphicsQuery { not_asked, asked };
// What a kind says of colours whatever its terminfo entry: a multiplexer passes on 256 (ahead of
// any answer, which is its own), a terminal known to show 24-bit colour exactly shows them (after
// the answers and COLORTERM, which say it outright).
// A terminal inside a program shows what its own TERM says, whatever it reads back and the outer
// terminal's variables; Emacs's term, which shows SGR 90-97 as its own faces (its bright blue as
// pure a blue as its blue), the terminal outside's bright ones through bold (bright_as_bold).
// terminology shows a 24-bit colour as the nearest of its 256, whatever says otherwise.
enum class ColourClaim { none, passes_256, exact_24_bit, own_term, bright_as_bold, shows_256 };
// Whether the terminal decodes UTF-8 whatever the locale says.
enum class Characters { locale, utf8_only };
// Whether the terminal answers the device attributes query, which ends every round of queries;
// where it does not (dvtm, Emacs), the round ends with the last cursor report and the picture is
// not paced by answers.
enum class DeviceAttributes { answered, unanswered };

// What is known of a kind's cell where it does not answer its size.
struct CellKnowledge {
    CellPixels default_font;      // its default font's cell; 0 x 0 where not known
    CellPixels fake_window_size;  // the pixels it gives the kernel whatever its font, if any
};

struct SymbolChoice {
    SymbolSet symbols;
    const char* why;
};

// One row of the table: what a kind (from a version on) is asked and is known to do.
struct TerminalTraits {
    TerminalKind kind;
    int since;  // the version number the row holds from; the kind's rows run from the newest
    const char* name;
    Queries queries;
    KittyGraphicsQuery kitty_graphics;
    UnpaintedSixels unpainted_sixels;  // what it does with a sixel image's unpainted parts
    // Inside tmux, when it is the terminal outside: why no picture goes through the passthrough
    // to it, to follow "NAME outside"; null where sixels do, if it offers them.
    const char* through_tmux;
    ColourClaim colours;
    ColourDepth picture_colours;  // the most the block-symbol picture is sent
    SymbolChoice symbols;
    Characters characters;
    DeviceAttributes device_attributes;
    // The most pictures a second it is sent, where it cannot take one each refresh; 0: any.
    int picture_rate;
    CellKnowledge cell;
};

// The table, every kind in it.
std::span<const TerminalTraits> terminal_table();
// The identity's row: its kind's, the newest its version reaches.
const TerminalTraits& traits_of(const TerminalIdentity& identity);

// The kind found and its version, for the terminal report: "XTerm 379", "VTE 0.70.6".
std::string describe(const TerminalIdentity& identity);

}  // namespace zorblane
