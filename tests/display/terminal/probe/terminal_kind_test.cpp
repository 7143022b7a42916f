// SPDX-License-Identifier: GPL-2.0-or-later
// Telling the terminal's kind: a table of terminals as they answer or as their variables say,
// contradictions among them included, and a walk over the kinds' table that gives each row a
// terminal of its own and works out from the row what the probe must choose for it.
#include "display/terminal/probe/terminal_kind.h"

#include <gtest/gtest.h>

#include "display/terminal/probe/terminal_features.h"
#include "display/terminal/probe/terminal_probe.h"

namespace zorblane {
namespace {

// Device attributes go with the name because a terminal that reports its version answers those
// too. The 4 among them offers sixels, which matters for kinds that are told by an exact list.
TerminalAnswers named(std::string version) {
    TerminalAnswers answers;
    answers.version = std::move(version);
    answers.device_attributes = std::vector<int>{1, 4};
    return answers;
}

// The same attributes as above, with numbers in place of a name. Functions below that need another
// list overwrite it after this call.
TerminalAnswers secondary(std::vector<int> values) {
    TerminalAnswers answers;
    answers.secondary_attributes = std::move(values);
    answers.device_attributes = std::vector<int>{1, 4};
    return answers;
}

// zutty says nothing of itself but these two answers.
TerminalAnswers zutty_answers() {
    TerminalAnswers answers = secondary({64, 0, 0});
    // Replaces the list that secondary() filled in; with 1 and 4 left there the pair would no
    // longer be zutty's.
    answers.device_attributes = std::vector<int>{1, 9, 15, 21, 22};
    return answers;
}

// qterminal 1.2 (qtermwidget) as it answered on Debian 12: ESC[?1;2c and ESC[>0;115;0c, no
// XTVERSION, no colour read back, no cell size; no variable of its own (WINDOWID=0).
TerminalAnswers qterminal_answers() {
    TerminalAnswers answers = secondary({0, 115, 0});
    // The reply ESC[?1;2c is held as 2 alone: its first number is not part of the list.
    answers.device_attributes = std::vector<int>{2};
    return answers;
}

// mosh 1.4.0's server, whatever terminal its client runs in: ESC[?62c and ESC[>1;10;0c, no
// XTVERSION, no colour read back, no cell size.
TerminalAnswers mosh_answers() {
    TerminalAnswers answers = secondary({1, 10, 0});
    // By the same rule ESC[?62c leaves an empty list. That is still an answer, and it differs from
    // the 1 and 4 of secondary(), which would make this terminal unknown.
    answers.device_attributes = std::vector<int>{};
    return answers;
}

// Every other variable keeps its default, so TERM is the only clue.
TerminalEnvironment term(std::string value) {
    TerminalEnvironment environment;
    environment.term = std::move(value);
    return environment;
}

// TERM as it comes over ssh, and a variable the terminal, or one it was started from, set.
TerminalEnvironment with(std::string TerminalEnvironment::*variable, std::string value,
                         std::string term_value = "xterm-256color") {
    // The member pointer picks the one variable to set, so a row names it without a helper for
    // each. TERM defaults to a value that many terminals use and that by itself tells no kind.
    TerminalEnvironment environment = term(std::move(term_value));
    environment.*variable = std::move(value);
    return environment;
}

// The environment with one more variable set.
TerminalEnvironment also(TerminalEnvironment environment,
                         std::string TerminalEnvironment::*variable, std::string value) {
    // Works on its own copy and returns it, so calls can be nested around with() to stack the
    // variables of several hosts.
    environment.*variable = std::move(value);
    return environment;
}

// A terminal inside a program started from xterm: it keeps xterm's variables, which speak of
// xterm's colours and not of what the program shows.
TerminalEnvironment inside(std::string term_value, std::string TerminalEnvironment::*variable,
                           std::string value, int terminfo_colours) {
    // The host's own variable goes in first, then xterm's two on top as a distraction. COLORTERM
    // promises 24-bit colour, so a result above the given terminfo count shows that the inherited
    // variables were believed.
    TerminalEnvironment environment = with(variable, std::move(value), std::move(term_value));
    environment.xterm_version = "XTerm(379)";
    environment.colorterm = "truecolor";
    environment.terminfo.colours = terminfo_colours;
    return environment;
}

// libvterm, under vim and neovim, as they answered in xterm: a 24-bit colour read back as set,
// vim's name (neovim's XTVERSION goes unanswered), no cell size.
TerminalAnswers libvterm_answers(bool named) {
    // Here named is a flag and hides the function of that name, so the version is set by hand
    // below. The flag is what separates vim, which gives a name, from neovim and pangoterm, which
    // do not.
    TerminalAnswers answers = secondary({0, 100, 0});
    answers.device_attributes = std::vector<int>{2};
    answers.colour_read_back = ColourReadBack::direct;
    if (named) answers.version = "libvterm(0.3)";
    return answers;
}

// A terminal that reports the cursor's position and answers nothing else, not even device
// attributes, so its kind must come from the environment. It serves the fixtures of dvtm and
// Emacs's term.
TerminalAnswers cursor_reports_alone() {
    TerminalAnswers answers;
    answers.cursor_row = 1;
    answers.cursor_column = 8;
    return answers;
}

// The single clues come first and the contradictions later. Together the rows fix an order: a
// multiplexer's variable beats a name that came through it, a name or known attributes beat an
// inherited variable, and a telling TERM beats such a variable too. A new rule has to leave all of
// these rows standing.
TEST(TerminalKind, IsToldByTheAnswersTermOrTheVariablesWhicheverSaysFirst) {
    using enum TerminalKind;
    using Environment = TerminalEnvironment;
    const struct {
        const char* name;
        TerminalAnswers answers;
        TerminalEnvironment environment;
        TerminalKind kind;
        // Empty where the clue carries no version, as with TERM. VTE's number is unpacked: 7006
        // becomes 0.70.6 and 6800 becomes 0.68.0.
        const char* version;
        // Which clue decided, empty for an unknown kind. It catches a row that reaches the right
        // kind by the wrong clue, as when both a name and a variable point to it.
        const char* known_by;
    } cases[] = {
        {"xterm by its name", named("XTerm(379)"), term("xterm"), xterm, "379", "XTVERSION"},
        {"kitty by its name", named("kitty(0.26.5)"), term("xterm"), kitty, "0.26.5", "XTVERSION"},
        {"kitty by its TERM", {}, term("xterm-kitty"), kitty, "", "TERM"},
        {"kitty by its window",
         {},
         with(&Environment::kitty_window_id, "1"),
         kitty,
         "",
         "KITTY_WINDOW_ID"},
        {"WezTerm by its name", named("WezTerm 20230712-072601-f4abf8fd"), term("xterm"), wezterm,
         "20230712-072601-f4abf8fd", "XTVERSION"},
        {"WezTerm by TERM_PROGRAM",
         {},
         with(&Environment::term_program, "WezTerm"),
         wezterm,
         "",
         "TERM_PROGRAM"},
        {"WezTerm by its TERM", {}, term("wezterm"), wezterm, "", "TERM"},
        {"foot by its name", named("foot(1.13.1)"), term("xterm"), foot, "1.13.1", "XTVERSION"},
        {"foot by its TERM", {}, term("foot"), foot, "", "TERM"},
        {"foot by its other TERM", {}, term("foot-extra"), foot, "", "TERM"},
        {"Konsole by its name", named("Konsole 22.12.3"), term("xterm"), konsole, "22.12.3",
         "XTVERSION"},
        {"Konsole by KONSOLE_VERSION",
         {},
         with(&Environment::konsole_version, "221203"),
         konsole,
         "",
         "KONSOLE_VERSION"},
        {"ghostty by its name", named("ghostty 1.0.1"), term("xterm"), ghostty, "1.0.1",
         "XTVERSION"},
        {"terminology by its name", named("terminology 1.13.0"), term("xterm"), terminology,
         "1.13.0", "XTVERSION"},
        {"VTE by its attributes", secondary({65, 7006, 1}), term("xterm"), vte, "0.70.6",
         "secondary device attributes"},
        {"VTE by VTE_VERSION",
         {},
         with(&Environment::vte_version, "6800"),
         vte,
         "0.68.0",
         "VTE_VERSION"},
        {"rxvt-unicode by its attributes", secondary({85, 95, 0}), term("xterm"), rxvt_unicode, "",
         "secondary device attributes"},
        {"rxvt-unicode by its TERM", {}, term("rxvt-unicode-256color"), rxvt_unicode, "", "TERM"},
        {"st by its TERM", {}, term("st-256color"), st, "", "TERM"},
        {"zutty by its two attributes", zutty_answers(), term("xterm"), zutty, "",
         "device attributes"},
        {"pterm by its attributes", secondary({0, 136, 0}), term("xterm"), pterm, "",
         "secondary device attributes"},
        // libvterm 0.1's secondary attributes, no name: neovim's too, which NVIM tells first.
        {"pangoterm by libvterm's attributes without a name", libvterm_answers(false),
         term("xterm"), pangoterm, "", "secondary device attributes"},
        {"qterminal by its two attributes", qterminal_answers(), term("xterm-256color"), qterminal,
         "", "device attributes"},
        {"the Linux console by its TERM", {}, term("linux"), linux_console, "", "TERM"},
        {"mosh by its two attributes", mosh_answers(), term("xterm-256color"), mosh, "",
         "device attributes"},
        {"tmux by TMUX",
         {},
         with(&Environment::tmux, "/tmp/tmux-0/default,99,0"),
         tmux,
         "",
         "TMUX"},
        {"tmux by its TERM", {}, term("tmux-256color"), tmux, "", "TERM"},
        {"GNU screen by STY", {}, with(&Environment::sty, "1.pts-0.host"), gnu_screen, "", "STY"},
        {"GNU screen by its TERM", {}, term("screen.xterm-256color"), gnu_screen, "", "TERM"},
        {"alacritty, whose attributes tell nothing", secondary({0, 1700, 1}),
         term("xterm-256color"), unknown, "", ""},
        {"nothing said at all", {}, {}, unknown, "", ""},
        {"a name no rule knows", named("mlterm(3.9.3)"), term("xterm"), unknown, "", ""},
        // Terminals started from xterm inherit it, and xterm's sixel rule must not reach them.
        {"XTERM_VERSION alone",
         {},
         with(&Environment::xterm_version, "XTerm(379)"),
         unknown,
         "",
         ""},
        {"dvtm by its TERM", {}, term("dvtm-256color"), dvtm, "", "TERM"},
        {"Emacs's term by its TERM", {}, term("eterm-color"), emacs_term, "", "TERM"},
        {"Emacs's term by INSIDE_EMACS",
         {},
         with(&Environment::inside_emacs, "28.2,term:0.96", "xterm"),
         emacs_term,
         "28.2",
         "INSIDE_EMACS"},
        {"Emacs's vterm by INSIDE_EMACS",
         {},
         with(&Environment::inside_emacs, "vterm"),
         emacs_vterm,
         "",
         "INSIDE_EMACS"},
        {"vim by its variable and libvterm's name", libvterm_answers(true),
         with(&Environment::vim_terminal, "900", "xterm"), vim, "900", "VIM_TERMINAL"},
        {"neovim by NVIM", libvterm_answers(false), with(&Environment::nvim, "/tmp/nvimhJM1kZ/0"),
         neovim, "", "NVIM"},
        // Emacs's shell mode runs no terminal at all (TERM=dumb).
        {"Emacs's shell mode",
         {},
         with(&Environment::inside_emacs, "28.2,comint", "dumb"),
         unknown,
         "",
         ""},
        // Whatever runs inside a host inherits its variable; the innermost says itself.
        {"vim inside tmux", libvterm_answers(true),
         also(with(&Environment::vim_terminal, "900", "xterm"), &Environment::tmux,
              "/tmp/tmux-0/default,99,0"),
         vim, "900", "VIM_TERMINAL"},
        {"tmux inside vim, by tmux's TERM",
         {},
         also(with(&Environment::vim_terminal, "900", "screen"), &Environment::tmux,
              "/tmp/tmux-0/default,99,0"),
         tmux,
         "",
         "TMUX"},
        {"kitty started from vim's terminal, by its name", named("kitty(0.26.5)"),
         with(&Environment::vim_terminal, "900", "xterm-kitty"), kitty, "0.26.5", "XTVERSION"},
        {"neovim inside vim, which names no libvterm", libvterm_answers(false),
         also(with(&Environment::vim_terminal, "900"), &Environment::nvim, "/tmp/nvimhJM1kZ/0"),
         neovim, "", "NVIM"},
        {"dvtm inside Emacs's term",
         {},
         with(&Environment::inside_emacs, "28.2,term:0.96", "dvtm"),
         dvtm,
         "",
         "TERM"},
        // What follows is contradictory, as when one terminal is started from another's shell.
        {"a multiplexer over the answers that came through it", named("kitty(0.26.5)"),
         with(&Environment::tmux, "/tmp/tmux-0/default,99,0"), tmux, "", "TMUX"},
        {"GNU screen inside tmux",
         {},
         [] {
             // Both multiplexers have left their variable and STY must win, although TMUX is set
             // too. The lambda is called on the spot because the helper sets one variable at a
             // time.
             Environment environment = with(&Environment::tmux, "/tmp/tmux-0/default,99,0");
             environment.sty = "1.pts-0.host";
             return environment;
         }(),
         gnu_screen,
         "",
         "STY"},
        {"xterm started from kitty", named("XTerm(379)"),
         with(&Environment::kitty_window_id, "1", "xterm"), xterm, "379", "XTVERSION"},
        {"VTE started from kitty", secondary({65, 7600, 1}),
         with(&Environment::kitty_window_id, "1"), vte, "0.76.0", "secondary device attributes"},
        {"st started from VTE",
         {},
         with(&Environment::vte_version, "7600", "st-256color"),
         st,
         "",
         "TERM"},
        {"zutty's attributes with a name said are another terminal's",
         [] {
             // The attributes match zutty's in full and only the name is added. Since no rule
             // knows that name, the kind is unknown: a name rules out a match by attributes even
             // when it leads nowhere.
             TerminalAnswers answers = zutty_answers();
             answers.version = "mlterm(3.9.3)";
             return answers;
         }(),
         term("xterm"), unknown, "", ""},
        {"qterminal's attributes with Konsole's name said are Konsole's",
         [] {
             // The same conflict with a name that is known, so the name decides and also brings
             // the version.
             TerminalAnswers answers = qterminal_answers();
             answers.version = "Konsole 22.12.3";
             return answers;
         }(),
         term("xterm-256color"), konsole, "22.12.3", "XTVERSION"},
        // A VT220 that offers sixels, or names itself, is not mosh's server.
        {"mosh's secondary attributes with sixels offered", secondary({1, 10, 0}), term("xterm"),
         unknown, "", ""},
        {"mosh's attributes with a name said",
         [] {
             // A third such pair, for mosh, whose attributes count only while no name comes with
             // them.
             TerminalAnswers answers = mosh_answers();
             answers.version = "XTerm(379)";
             return answers;
         }(),
         term("xterm"), xterm, "379", "XTVERSION"},
    };
    for (const auto& test : cases) {
        const TerminalIdentity identity = identify_terminal(test.answers, test.environment);
        // The description goes into the message so that a failure shows which terminal was found
        // and not just a number for its kind.
        EXPECT_EQ(identity.kind, test.kind) << test.name << ": " << describe(identity);
        EXPECT_EQ(identity.version, test.version) << test.name;
        // known_by is a C string, so the text has to be compared; EXPECT_EQ would compare the two
        // addresses.
        EXPECT_STREQ(identity.known_by, test.known_by) << test.name;
    }
    // The overload without answers serves the time before the terminal has replied, when TERM and
    // the variables are all there is.
    EXPECT_EQ(identify_terminal(term("xterm-kitty")).kind, TerminalKind::kitty)
        << "the environment alone, before any answer";
}

// The variable still shows that the terminal is VTE; only the number is discarded. The values are
// one too long for 64 bits, a negative one, one that starts with a letter, and 2147483648, one
// more than a 32-bit int holds. Version 0 then counts as the oldest, so no newer feature is
// assumed.
TEST(TerminalKind, TakesAVteVersionBeyondAnyNumberAsVersionZero) {
    for (const char* version : {"99999999999999999999", "-7600", "x7600", "2147483648"}) {
        const TerminalIdentity identity =
            identify_terminal(with(&TerminalEnvironment::vte_version, version));
        EXPECT_EQ(identity.kind, TerminalKind::vte) << version;
        EXPECT_EQ(identity.version_number, 0) << version;
        EXPECT_EQ(identity.version, "0.0.0") << version;
    }
}

// The version follows the name when there is one; the Linux console has none and must not end in a
// stray space. The name is the one for display, which can differ from the terminal's own spelling.
TEST(TerminalKind, IsDescribedByItsNameAndVersion) {
    EXPECT_EQ(describe(identify_terminal(named("XTerm(379)"), term("xterm"))), "XTerm 379");
    EXPECT_EQ(describe(identify_terminal(secondary({65, 7006, 1}), term("xterm"))), "VTE 0.70.6");
    EXPECT_EQ(describe(identify_terminal(term("linux"))), "the Linux console");
    EXPECT_EQ(describe(identify_terminal(term("dumb"))), "unknown");
}

// One terminal for each row of the table, as it answers over ssh (TERM=xterm) where it names
// itself, with nothing else in its environment that speaks of colours.
struct RowFixture {
    // Only labels failures; a fixture finds its row through the answers and the environment, never
    // through this name.
    const char* name;
    TerminalAnswers answers;
    TerminalEnvironment environment;
};

std::vector<RowFixture> row_fixtures() {
    return {
        {"alacritty", secondary({0, 1700, 1}), term("xterm")},
        {"xterm", named("XTerm(379)"), term("xterm")},
        {"kitty", named("kitty(0.26.5)"), term("xterm")},
        {"WezTerm", named("WezTerm 20230712-072601-f4abf8fd"), term("xterm")},
        {"foot", named("foot(1.13.1)"), term("xterm")},
        {"Konsole", named("Konsole 22.12.3"), term("xterm")},
        {"ghostty", named("ghostty 1.0.1"), term("xterm")},
        {"terminology", named("terminology 1.13.0"), term("xterm")},
        {"VTE 0.70", secondary({65, 7006, 1}), term("xterm")},
        {"VTE 0.68", secondary({65, 6800, 1}), term("xterm")},
        {"VTE 0.34", secondary({65, 3400, 1}), term("xterm")},
        {"rxvt-unicode", secondary({85, 95, 0}), term("xterm")},
        {"st", {}, term("st")},
        {"zutty", zutty_answers(), term("xterm")},
        {"qterminal", qterminal_answers(), term("xterm")},
        {"pterm", secondary({0, 136, 0}), term("xterm")},
        // Without its colour read back, which would speak for 24-bit colours.
        {"pangoterm", secondary({0, 100, 0}), term("xterm")},
        {"the Linux console", {}, term("linux")},
        {"mosh", mosh_answers(), term("xterm")},
        {"tmux", {}, with(&TerminalEnvironment::tmux, "/tmp/tmux-0/default,99,0", "tmux")},
        {"GNU screen", {}, with(&TerminalEnvironment::sty, "1.pts-0.host", "screen")},
        // The hosts below were started from xterm: its variables are there, and do not count.
        {"dvtm", cursor_reports_alone(), inside("dvtm", &TerminalEnvironment::term_program, "", 8)},
        {"Emacs's term", cursor_reports_alone(),
         inside("eterm-color", &TerminalEnvironment::inside_emacs, "28.2,term:0.96", 8)},
        {"Emacs's vterm", libvterm_answers(false),
         inside("xterm-256color", &TerminalEnvironment::inside_emacs, "vterm", 256)},
        {"vim", libvterm_answers(true),
         inside("xterm", &TerminalEnvironment::vim_terminal, "900", 8)},
        {"neovim", libvterm_answers(false),
         inside("xterm-256color", &TerminalEnvironment::nvim, "/tmp/nvimhJM1kZ/0", 256)},
    };
}

// Counts the places where part begins, moving on by one character after each find, so overlapping
// ones count too. The walk below needs the number and not just a yes, to notice a query sent
// twice.
std::size_t count(const std::string& text, const char* part) {
    std::size_t found = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++found;
    return found;
}

// The expectations are worked out from the row itself, so changing a claim in the table changes
// what is expected; what is tested is that the probe follows the table. The table's own facts
// about terminals are checked by the other tests with fixed values.
TEST(TerminalKind, TableRowsAreWhatTheProbeChoosesForTheirTerminals) {
    const std::vector<RowFixture> fixtures = row_fixtures();
    for (const TerminalTraits& row : terminal_table()) {
        // Rows of one kind share a name, so the first version a row applies to is added to tell
        // them apart in a failure.
        const std::string label = std::string(row.name) + " from " + std::to_string(row.since);
        const RowFixture* fixture = nullptr;
        for (const RowFixture& candidate : fixtures) {
            // Compares addresses and not contents, so traits_of must return a reference into the
            // table itself; a copy would match no row. With several matches the last fixture is
            // used.
            if (&traits_of(identify_terminal(candidate.answers, candidate.environment)) == &row)
                fixture = &candidate;
        }
        // A fatal check, since fixture is dereferenced right after it; the rows that follow are
        // then not visited.
        ASSERT_NE(fixture, nullptr) << "no terminal of the row " << label;
        SCOPED_TRACE(fixture->name);
        const TerminalFeatures features = features_from(fixture->answers, fixture->environment);

        // No terminfo, no COLORTERM, no colour read back, no kitty image answered: the row's
        // claim alone speaks.
        switch (row.colours) {
            // The reason is compared along with the depth, since 256 colours can also come from
            // TERM or the terminfo and would then prove nothing about this claim.
            case ColourClaim::passes_256:
                EXPECT_EQ(features.colours, ColourDepth::indexed256);
                EXPECT_EQ(features.colours_reason, "inside tmux or GNU screen, which pass on 256");
                break;
            case ColourClaim::exact_24_bit:
                EXPECT_EQ(features.colours, ColourDepth::direct);
                EXPECT_EQ(features.colours_reason,
                          "a terminal known to show 24-bit colour exactly");
                break;
            // No claim and a bare TERM of xterm leave the default of 16 colours.
            case ColourClaim::none:
                EXPECT_EQ(features.colours, ColourDepth::ansi16);
                break;
            case ColourClaim::own_term: {
                // The count from inside() decides: 8 for dvtm gives eight colours, 256 for neovim
                // gives 256, and any other number below 256 gives 16. The xterm variables set
                // there would have said 24-bit.
                const int colours = fixture->environment.terminfo.colours;
                EXPECT_EQ(features.colours, colours >= 256 ? ColourDepth::indexed256
                                            : colours == 8 ? ColourDepth::ansi8
                                                           : ColourDepth::ansi16)
                    << features.colours_reason;
                // Only the beginning is compared, as the rest of the reason is free to vary.
                EXPECT_TRUE(features.colours_reason.starts_with("a terminal inside a program"));
                break;
            }
            case ColourClaim::shows_256:
                EXPECT_EQ(features.colours, ColourDepth::indexed256) << features.colours_reason;
                break;
            case ColourClaim::bright_as_bold:
                EXPECT_EQ(features.colours, ColourDepth::ansi8) << features.colours_reason;
                break;
        }
        // The row's picture depth is a limit on 24-bit colour only: rxvt-unicode drops from direct
        // to 256 for pictures, while a terminal already at 256 or fewer keeps its depth for both.
        const ColourDepth picture =
            features.colours == ColourDepth::direct ? row.picture_colours : features.colours;
        EXPECT_EQ(features.picture_colours, picture);
        EXPECT_EQ(features.symbols, row.symbols.symbols);
        EXPECT_EQ(features.symbols_reason, row.symbols.why);
        EXPECT_EQ(features.unpainted_sixels, row.unpainted_sixels);
        EXPECT_EQ(features.picture_rate, row.picture_rate);

        // The same terminal in another locale; the codeset is changed in a copy because the
        // unchanged environment is used again for the queries below.
        TerminalEnvironment latin1 = fixture->environment;
        latin1.codeset = "ISO-8859-1";
        const TerminalFeatures in_latin1 = features_from(fixture->answers, latin1);
        // A terminal that understands nothing but UTF-8 must get it whatever the locale says, and
        // keeps its symbols. For the others the locale is obeyed, and spaces are all that is left
        // to draw with.
        const bool utf8_only = row.characters == Characters::utf8_only;
        EXPECT_EQ(in_latin1.utf8, utf8_only);
        EXPECT_EQ(in_latin1.symbols, utf8_only ? row.symbols.symbols : SymbolSet::spaces);

        // Asked about kitty graphics once, in whichever round first knows it takes them.
        const std::string first = terminal_queries(fixture->environment);
        // Joins both rounds, because a terminal told by its environment can be asked at once while
        // one told by its answers has to wait for the second round. Looking at one round alone
        // would miss either a missing query or a repeated one.
        const std::string asked = first + follow_up_queries(fixture->answers, fixture->environment);
        EXPECT_EQ(count(asked, "a=q,"), row.kitty_graphics == KittyGraphicsQuery::asked ? 1 : 0);
        // Some terminals would show a query they do not understand as text. Those with plain
        // queries are spared the version query, and the next line checks that they get no device
        // control string, which begins with ESC P.
        EXPECT_EQ(first.find("\x1b[>0q") == std::string::npos, row.queries == Queries::plain);
        EXPECT_EQ(first.find("\x1bP") == std::string::npos, row.queries == Queries::plain);
        // Device attributes come last because replies arrive in the order of the queries, so this
        // one marks the end of the round. A terminal that does not answer it must not have a round
        // ending in it.
        EXPECT_EQ(first.ends_with("\x1b[c"), row.device_attributes == DeviceAttributes::answered);
    }
}

TEST(TerminalKind, IsAMultiplexerByItsVariablesOrItsTermAlone) {
    const struct {
        const char* name;
        // An empty string stands for a variable that is not set, as in a shell reached over ssh,
        // where TERM is all that came along.
        std::string term, tmux, sty;
        bool multiplexer;
    } cases[] = {
        {"tmux's variable", "xterm-256color", "/tmp/tmux-0/default,99,0", "", true},
        {"GNU screen's variable", "xterm-256color", "", "1.pts-0.host", true},
        {"tmux's TERM, over ssh", "tmux-256color", "", "", true},
        {"GNU screen's TERM, over ssh", "screen.xterm-256color", "", "", true},
        {"a terminal's TERM", "xterm-256color", "", "", false},
        {"st, whose TERM starts with an s", "st-256color", "", "", false},
    };
    for (const auto& test : cases) {
        // A fresh environment for each row, with nothing but these three variables and no answers.
        TerminalEnvironment environment;
        environment.term = test.term;
        environment.tmux = test.tmux;
        environment.sty = test.sty;
        const TerminalKind kind = identify_terminal(environment).kind;
        // Accepts either multiplexer, since the column only says whether there is one; which of
        // the two it is belongs to the large table above.
        EXPECT_EQ(kind == TerminalKind::tmux || kind == TerminalKind::gnu_screen, test.multiplexer)
            << test.name;
    }
}

}  // namespace
}  // namespace zorblane
