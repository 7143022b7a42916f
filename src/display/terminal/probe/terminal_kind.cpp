// SPDX-License-Identifier: GPL-2.0-or-later
// Telling the terminal's kind from its answers and variables, and what each kind does.
#include "display/terminal/probe/terminal_kind.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <vector>

namespace zorblane {
namespace {

// Why no picture goes through tmux's passthrough to the terminal outside.
constexpr const char* sixels_go_through = nullptr;
constexpr const char* images_stay =
    ": its images stay under tmux's redraws, and tmux passes nothing from a pane it does not "
    "show, so one could not be taken away";
constexpr const char* only_to_xterm =
    ": sixels go through only to xterm, which takes them away where tmux redraws";

// The pictures a second a kind is sent, for those that cannot take one a refresh.
constexpr int any_rate = 0;

// What is known of the cell of a kind that does not answer its size, measured in screenshots.
constexpr CellKnowledge no_cell_known{};
// qterminal 1.2's default font: its WINDOWID is 0 and its window has no resize steps.
constexpr CellKnowledge qterminal_font{{10, 21}, {}};
// pangoterm's default font, which its window's resize steps say too.
constexpr CellKnowledge pangoterm_font{{8, 15}, {}};
// vim's libvterm gives the kernel 5 x 10 pixels a cell whatever the terminal outside draws.
constexpr CellKnowledge vim_fake_cells{{}, {5, 10}};

// Why the block symbols are those.
constexpr const char* every_font = "the block symbols every Unicode font has";
constexpr const char* drawn_themselves = "kitty, foot and WezTerm draw them themselves";
constexpr const char* drawn_by_vte = "VTE 0.70 and later draws them itself";
constexpr const char* gaps_in_st = "st's quadrants leave gaps between cells";
constexpr const char* gaps_in_qterminal = "qterminal's block symbols leave gaps between rows";
constexpr const char* outside_unknown =
    "inside tmux or GNU screen: the terminal outside is unknown";
constexpr const char* split_characters =
    "Emacs's term shows a character split between its reads as bytes: ASCII alone";
constexpr const char* outside_draws =
    "the block symbols every Unicode font has, in the terminal outside";

using enum TerminalKind;
using enum Queries;
using enum KittyGraphicsQuery;
using enum UnpaintedSixels;
using enum ColourClaim;
using enum ColourDepth;
using enum SymbolSet;
using enum Characters;
using enum DeviceAttributes;

// The kinds' table: one row a kind, or a few where a version changes what it does (VTE's
// since, 3600 for 0.36; newest first). Read a row as: the kind is sent all the start-up queries or
// the plain ones; asked about kitty graphics or not; keeps or clears what a sixel image leaves
// unpainted; inside tmux, as the terminal outside, gets sixels through the passthrough or not,
// and why; says this of colours; gets the block-symbol picture in at most these colours; draws
// these block symbols best, and why; decodes UTF-8 alone or what the locale says; answers the
// device attributes or not; takes the picture at any rate or at most this many a second. The
// reasons are those --terminal-report shows.
//
// The rules that are not about the kind come around the table in a fixed order
// (terminal_features.cpp and terminal_probe.cpp): TERM's terminfo entry saying RGB comes before any
// row; a multiplexer's 256 before the answers and COLORTERM; a terminal's exact 24-bit after them;
// a locale that is not UTF-8 before the symbols, unless the row decodes UTF-8 alone.
//
// To add a terminal: a TerminalKind, what tells it in identify_terminal (by_name for its
// XTVERSION name, by_attributes, by_term or by_variables, as reliable as it is), a row here and
// a terminal of it in terminal_kind_test.cpp's row_fixtures.
// clang-format off
constexpr TerminalTraits table[] = {
    // kind         since name                 sent   kitty      sixels   tmux passthrough
    //                    colours       picture     symbols, why                  characters
    //                                                                      attributes  rate
    {unknown,       0,    "unknown",           all,   not_asked, cleared, only_to_xterm,
                          none,         direct,     {quadrants, every_font},      locale, answered, any_rate, no_cell_known},
    {xterm,         0,    "XTerm",             all,   not_asked, kept,    sixels_go_through,
                          exact_24_bit, direct,     {quadrants, every_font},      locale, answered, any_rate, no_cell_known},
    {kitty,         0,    "kitty",             all,   asked,     cleared, images_stay,
                          exact_24_bit, direct,     {sextants, drawn_themselves}, utf8_only, answered, any_rate, no_cell_known},
    {wezterm,       0,    "WezTerm",           all,   asked,     cleared, only_to_xterm,
                          exact_24_bit, direct,     {sextants, drawn_themselves}, utf8_only, answered, any_rate, no_cell_known},
    {foot,          0,    "foot",              all,   not_asked, cleared, only_to_xterm,
                          exact_24_bit, direct,     {sextants, drawn_themselves}, utf8_only, answered, any_rate, no_cell_known},
    // Takes kitty images but ignores frame edits, which its answers show.
    {konsole,       0,    "Konsole",           all,   asked,     cleared, only_to_xterm,
                          exact_24_bit, direct,     {quadrants, every_font},      locale, answered, any_rate, no_cell_known},
    {ghostty,       0,    "ghostty",           all,   asked,     cleared, only_to_xterm,
                          none,         direct,     {quadrants, every_font},      locale, answered, any_rate, no_cell_known},
    // Prints an APC's contents: not asked about kitty graphics though it names itself.
    {terminology,   0,    "terminology",       all,   not_asked, cleared, only_to_xterm,
                          shows_256,    indexed256,     {quadrants, every_font},      locale, answered, any_rate, no_cell_known},
    {vte,           7000, "VTE",               all,   not_asked, cleared, only_to_xterm,
                          exact_24_bit, direct,     {sextants, drawn_by_vte},     locale, answered, any_rate, no_cell_known},
    {vte,           3600, "VTE",               all,   not_asked, cleared, only_to_xterm,
                          exact_24_bit, direct,     {quadrants, every_font},      locale, answered, any_rate, no_cell_known},
    {vte,           0,    "VTE",               all,   not_asked, cleared, only_to_xterm,
                          none,         direct,     {quadrants, every_font},      locale, answered, any_rate, no_cell_known},
    // Keeps a few slots for 24-bit colours and reuses them, recolouring cells drawn before, as
    // the picture's red pulses.
    {rxvt_unicode,  0,    "rxvt-unicode",      all,   not_asked, cleared, only_to_xterm,
                          exact_24_bit, indexed256, {quadrants, every_font},      locale, answered, any_rate, no_cell_known},
    // Its quadrants leave gaps between cells with its usual fonts; its halves tile.
    {st,            0,    "st",                all,   not_asked, cleared, only_to_xterm,
                          exact_24_bit, direct,     {halves, gaps_in_st},         locale, answered, any_rate, no_cell_known},
    {zutty,         0,    "zutty",             all,   not_asked, cleared, only_to_xterm,
                          exact_24_bit, direct,     {quadrants, every_font},      locale, answered, any_rate, no_cell_known},
    // Says nothing of itself but its secondary device attributes, and shows 24-bit exactly.
    {pterm,         0,    "pterm",             all,   not_asked, cleared, only_to_xterm,
                          exact_24_bit, direct,     {quadrants, every_font},      locale, answered, any_rate, no_cell_known},
    // Says nothing of itself but its device attributes, Konsole's old secondary ones; its fonts'
    // block symbols leave a pixel or two between rows, where its halves tile.
    {qterminal,     0,    "qterminal",         all,   not_asked, cleared, only_to_xterm,
                          none,         direct,     {halves, gaps_in_qterminal},  locale, answered, any_rate, qterminal_font},
    // libvterm's own terminal: says nothing of itself but libvterm's secondary device
    // attributes, nor of its cell but through its window's resize steps.
    {pangoterm,     0,    "pangoterm",         all,   not_asked, cleared, only_to_xterm,
                          none,         direct,     {quadrants, every_font},      locale, answered, any_rate, pangoterm_font},
    // Shows a DCS's contents as text; its q sets the keyboard lights.
    {linux_console, 0,    "the Linux console", plain, not_asked, cleared, only_to_xterm,
                          none,         direct,     {quadrants, every_font},      locale, answered, any_rate, no_cell_known},
    // Answers for itself as a VT220 and keeps the screen itself, passing on 24-bit colours as
    // they were set; its server and client refuse any locale but UTF-8.
    {mosh,          0,    "mosh",              all,   not_asked, cleared, only_to_xterm,
                          exact_24_bit, direct,     {quadrants, every_font},      utf8_only, answered, any_rate, no_cell_known},
    // Answer for themselves, which says nothing of the terminal outside; tmux would keep the
    // kitty graphics query as the pane's title, GNU screen as its hard status.
    {tmux,          0,    "tmux",              plain, not_asked, cleared, only_to_xterm,
                          passes_256,   direct,     {quadrants, outside_unknown}, locale, answered, any_rate, no_cell_known},
    {gnu_screen,    0,    "GNU screen",        plain, not_asked, cleared, only_to_xterm,
                          passes_256,   direct,     {quadrants, outside_unknown}, locale, answered, any_rate, no_cell_known},
    // Shows a DCS's contents as text and answers no device attributes; its cursor reports count
    // from 0. Passes on the colours of its TERM (dvtm-256color where the terminal outside has
    // 256), no 24-bit ones.
    {dvtm,          0,    "dvtm",              plain, not_asked, cleared, only_to_xterm,
                          own_term,     direct,     {quadrants, outside_draws},   locale, unanswered, any_rate, no_cell_known},
    // Emacs 28's term shows neither 256 nor 24-bit colours (each a reset to it) and SGR 90-97 as
    // faces of its own, which on a tty are the nearest of the terminal outside's 256: its bright
    // blue (blue1) the cube's pure blue beside its blue (blue2), the pyramid's two blues one. Bold
    // it passes on as bold, with 30-37 as the terminal's own eight, which xterm (boldColors)
    // shows bright; a bright background is a bold foreground reversed. It answers the cursor
    // reports alone and swallows a DCS.
    // Shows a character split between two of its reads as its bytes ("\226\200"), which a
    // picture of block symbols, written faster than it reads, always has; it takes about 3 % of
    // a core for each picture a second, so it gets 10 (28 % measured) rather than 70 (all of it).
    {emacs_term,    0,    "Emacs term",        plain, not_asked, cleared, only_to_xterm,
                          bright_as_bold, direct,     {spaces, split_characters},   locale, unanswered, 10, no_cell_known},
    // libvterm underneath, which reads a 24-bit colour back as set whatever the program around
    // it then shows: vim draws them at the terminal outside's colours, which its TERM says
    // (xterm where it has 8), neovim without termguicolors at 256.
    {emacs_vterm,   0,    "Emacs vterm",       all,   not_asked, cleared, only_to_xterm,
                          own_term,     direct,     {quadrants, outside_draws},   locale, answered, any_rate, no_cell_known},
    {vim,           0,    "vim",               all,   not_asked, cleared, only_to_xterm,
                          own_term,     direct,     {quadrants, outside_draws},   locale, answered, any_rate, vim_fake_cells},
    {neovim,        0,    "neovim",            all,   not_asked, cleared, only_to_xterm,
                          own_term,     direct,     {quadrants, outside_draws},   locale, answered, any_rate, no_cell_known},
};
// clang-format on

bool contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

// The secondary device attributes' kind and version, or -1: VTE says 65 and its version as
// 7006 for 0.70.6, rxvt-unicode 85.
int secondary(const TerminalAnswers& answers, std::size_t index) {
    if (!answers.secondary_attributes || answers.secondary_attributes->size() <= index) return -1;
    return (*answers.secondary_attributes)[index];
}

// VTE_VERSION's leading digits; 0 for none, a sign or more digits than an int holds.
int version_number_of(const std::string& text) {
    int number = 0;
    if (std::from_chars(text.data(), text.data() + text.size(), number).ec != std::errc()) return 0;
    return number;
}

TerminalIdentity vte_of(int version, const char* known_by) {
    version = std::max(version, 0);
    const std::string text = std::to_string(version / 10000) + "." +
                             std::to_string(version / 100 % 100) + "." +
                             std::to_string(version % 100);
    return {TerminalKind::vte, text, version, known_by};
}

// The terminals inside programs that say so: dvtm and Emacs's term by their TERM, the others
// by a variable they set, which whatever runs inside them inherits, so not under a multiplexer's
// TERM (tmux started from vim's terminal). vim names its libvterm when asked, neovim does not:
// another name answered is another terminal inside it.
std::optional<TerminalIdentity> by_host(const TerminalAnswers& answers,
                                        const TerminalEnvironment& environment) {
    const std::string& term = environment.term;
    if (term.starts_with("dvtm")) return TerminalIdentity{dvtm, "", 0, "TERM"};
    const std::string& emacs = environment.inside_emacs;
    const std::string emacs_version = emacs.substr(0, emacs.find(','));
    if (term.starts_with("eterm")) return TerminalIdentity{emacs_term, emacs_version, 0, "TERM"};
    if (term.starts_with("tmux") || term.starts_with("screen")) return std::nullopt;
    const std::string name = xtversion_name(answers);
    const bool libvterm = name == "libvterm";
    if (name.empty() || libvterm) {
        if (libvterm && !environment.vim_terminal.empty())
            return TerminalIdentity{vim, environment.vim_terminal, 0, "VIM_TERMINAL"};
        if (!environment.nvim.empty()) return TerminalIdentity{neovim, "", 0, "NVIM"};
        if (!environment.vim_terminal.empty())
            return TerminalIdentity{vim, environment.vim_terminal, 0, "VIM_TERMINAL"};
    }
    if (emacs == "vterm" || emacs.ends_with(",vterm"))
        return TerminalIdentity{emacs_vterm, "", 0, "INSIDE_EMACS"};
    if (contains(emacs, ",term:"))
        return TerminalIdentity{emacs_term, emacs_version, 0, "INSIDE_EMACS"};
    return std::nullopt;
}

// tmux and GNU screen set TERM=tmux* or screen* and keep the outer terminal's variables, which
// say nothing of what the multiplexer passes on.
std::optional<TerminalIdentity> by_multiplexer(const TerminalEnvironment& environment) {
    // GNU screen inside tmux is what the program talks to.
    if (!environment.sty.empty()) return TerminalIdentity{gnu_screen, "", 0, "STY"};
    if (!environment.tmux.empty()) return TerminalIdentity{tmux, "", 0, "TMUX"};
    if (environment.term.starts_with("tmux")) return TerminalIdentity{tmux, "", 0, "TERM"};
    if (environment.term.starts_with("screen")) return TerminalIdentity{gnu_screen, "", 0, "TERM"};
    return std::nullopt;
}

std::optional<TerminalIdentity> by_name(const TerminalAnswers& answers) {
    const std::string name = xtversion_name(answers);
    constexpr struct {
        const char* name;
        TerminalKind kind;
    } names[] = {
        {"XTerm", xterm},     {"kitty", kitty},     {"WezTerm", wezterm},        {"foot", foot},
        {"Konsole", konsole}, {"ghostty", ghostty}, {"terminology", terminology}};
    for (const auto& known : names) {
        if (name != known.name) continue;
        // What follows the name: "(0.26.5)" or " 22.12.3".
        std::string version = answers.version->substr(name.size());
        if (!version.empty()) version.erase(0, 1);
        if (version.ends_with(')')) version.pop_back();
        return TerminalIdentity{known.kind, version, 0, "XTVERSION"};
    }
    return std::nullopt;
}

std::optional<TerminalIdentity> by_attributes(const TerminalAnswers& answers) {
    if (secondary(answers, 0) == 65)
        return vte_of(secondary(answers, 1), "secondary device attributes");
    if (secondary(answers, 0) == 85)
        return TerminalIdentity{rxvt_unicode, "", 0, "secondary device attributes"};
    if (answers.secondary_attributes == std::vector<int>{0, 136, 0})
        return TerminalIdentity{pterm, "", 0, "secondary device attributes"};
    // qtermwidget answers as Konsole did before it said its name.
    if (answers.secondary_attributes == std::vector<int>{0, 115, 0} &&
        answers.device_attributes == std::vector<int>{2} && !answers.version)
        return TerminalIdentity{qterminal, "", 0, "device attributes"};
    // libvterm's, without the XTVERSION answer of later versions; neovim's too, told before.
    if (answers.secondary_attributes == std::vector<int>{0, 100, 0} && !answers.version)
        return TerminalIdentity{pangoterm, "", 0, "secondary device attributes"};
    // zutty says nothing of itself but these two answers.
    if (answers.secondary_attributes == std::vector<int>{64, 0, 0} &&
        answers.device_attributes == std::vector<int>{1, 9, 15, 21, 22} && !answers.version)
        return TerminalIdentity{zutty, "", 0, "device attributes"};
    // mosh's server answers for itself, the same whatever terminal its client runs in, and sets
    // no variable of its own: a VT220 of firmware 10 with no extension at all.
    if (answers.secondary_attributes == std::vector<int>{1, 10, 0} &&
        answers.device_attributes == std::vector<int>{} && !answers.version)
        return TerminalIdentity{mosh, "", 0, "device attributes"};
    return std::nullopt;
}

std::optional<TerminalIdentity> by_term(const std::string& term) {
    if (contains(term, "kitty")) return TerminalIdentity{kitty, "", 0, "TERM"};
    if (contains(term, "wezterm")) return TerminalIdentity{wezterm, "", 0, "TERM"};
    if (term == "foot" || contains(term, "foot-")) return TerminalIdentity{foot, "", 0, "TERM"};
    if (term.starts_with("rxvt-unicode")) return TerminalIdentity{rxvt_unicode, "", 0, "TERM"};
    if (term == "st" || term.starts_with("st-")) return TerminalIdentity{st, "", 0, "TERM"};
    if (term == "linux") return TerminalIdentity{linux_console, "", 0, "TERM"};
    return std::nullopt;
}

// XTERM_VERSION tells no kind: xterm's sixel rule must not reach a terminal started from it
// that does not answer its name. It counts for colours alone, in the rules.
std::optional<TerminalIdentity> by_variables(const TerminalEnvironment& environment) {
    if (!environment.kitty_window_id.empty())
        return TerminalIdentity{kitty, "", 0, "KITTY_WINDOW_ID"};
    if (environment.term_program == "WezTerm")
        return TerminalIdentity{wezterm, "", 0, "TERM_PROGRAM"};
    if (!environment.vte_version.empty())
        return vte_of(version_number_of(environment.vte_version), "VTE_VERSION");
    if (!environment.konsole_version.empty())
        return TerminalIdentity{konsole, "", 0, "KONSOLE_VERSION"};
    return std::nullopt;
}

}  // namespace

std::string xtversion_name(const TerminalAnswers& answers) {
    if (!answers.version) return "";
    const std::string& version = *answers.version;
    return version.substr(0, version.find_first_of("( "));
}

TerminalIdentity identify_terminal(const TerminalAnswers& answers,
                                   const TerminalEnvironment& environment) {
    for (auto found :
         {by_host(answers, environment), by_multiplexer(environment), by_name(answers),
          by_attributes(answers), by_term(environment.term), by_variables(environment)}) {
        if (found) return *found;
    }
    return {};
}

TerminalIdentity identify_terminal(const TerminalEnvironment& environment) {
    return identify_terminal(TerminalAnswers{}, environment);
}

std::span<const TerminalTraits> terminal_table() {
    return table;
}

const TerminalTraits& traits_of(const TerminalIdentity& identity) {
    for (const TerminalTraits& row : table) {
        if (row.kind == identity.kind && identity.version_number >= row.since) return row;
    }
    return table[0];
}

std::string describe(const TerminalIdentity& identity) {
    const std::string name = traits_of(identity).name;
    return identity.version.empty() ? name : name + " " + identity.version;
}

}  // namespace zorblane
