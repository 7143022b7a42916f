// SPDX-License-Identifier: GPL-2.0-or-later
// The start-up probe's rounds: which queries go to which terminal, from tables of environments
// and answers by hand, and tmux with the terminal outside played by a channel that answers each
// write at once.
#include "display/terminal/probe/terminal_probe.h"

#include <gtest/gtest.h>

#include "display/terminal/link/link_estimate.h"
#include "display/terminal/probe/terminal_kind.h"
#include "support/terminal_environments.h"

namespace zorblane {
namespace {

using testing::inside_multiplexer;
using testing::terminal_environment;

TEST(TerminalProbe, AsksTheLinuxConsoleAndMultiplexersNothingTheyWouldMisread) {
    const TerminalEnvironment linux_console = terminal_environment("linux");
    TerminalAnswers named;  // any terminal that says its name
    named.version = "XTerm(379)";
    named.device_attributes = std::vector<int>{1, 4};
    for (const std::string& queries :
         {terminal_queries(linux_console), follow_up_queries(named, linux_console)}) {
        EXPECT_EQ(queries.find("\x1b_G"), std::string::npos);
        EXPECT_EQ(queries.find("\x1b[>0q"), std::string::npos)
            << "the Linux console's q sets the keyboard lights";
        EXPECT_EQ(queries.find("\x1bP"), std::string::npos) << "it shows a DCS as text";
    }
    // tmux would keep the graphics query as the pane's title, GNU screen as its hard status.
    for (const TerminalEnvironment& multiplexer :
         {inside_multiplexer("screen", "/tmp/tmux-0/default,99,0", ""),
          inside_multiplexer("screen", "", "1.pts-0.host"), terminal_environment("tmux-256color"),
          terminal_environment("screen-256color")}) {
        for (const std::string& queries :
             {terminal_queries(multiplexer), follow_up_queries(named, multiplexer)}) {
            EXPECT_EQ(queries.find("\x1b_"), std::string::npos) << multiplexer.term;
            EXPECT_EQ(queries.find("\x1b[>0q"), std::string::npos) << multiplexer.term;
        }
    }
    EXPECT_NE(terminal_queries(terminal_environment("xterm")).find("\x1b[>0q"), std::string::npos);
    EXPECT_TRUE(terminal_queries(terminal_environment("xterm")).ends_with("\x1b[c"))
        << "device attributes come last";
}

// rxvt-unicode, terminology and zutty print the graphics query's body; st and terminology scroll
// on XTSMGRAPHICS, which kitty logs as an error. Each is asked only where the environment or the
// first round's answers show it is understood; one known by its environment is asked at once, so
// that its start-up takes one round.
TEST(TerminalProbe, SendTheQueriesSomeTerminalsMisreadOnlyWhereTheyAreUnderstood) {
    auto answered = [](std::optional<std::string> version, std::vector<int> attributes,
                       std::optional<std::vector<int>> secondary = std::nullopt) {
        TerminalAnswers answers;
        answers.version = std::move(version);
        answers.device_attributes = std::move(attributes);
        answers.secondary_attributes = std::move(secondary);
        return answers;
    };
    enum class Asked { no, yes };
    const struct {
        const char* name;
        TerminalEnvironment environment;
        TerminalAnswers answers;
        Asked kitty_at_once, kitty_after, largest_sixel_image;
    } cases[] = {
        {"nothing known yet",
         terminal_environment("xterm-256color"),
         {},
         Asked::no,
         Asked::no,
         Asked::no},
        {"rxvt-unicode, no name, no sixels", terminal_environment("rxvt-unicode-256color"),
         answered(std::nullopt, {1, 2}, std::vector<int>{85, 95, 0}), Asked::no, Asked::no,
         Asked::no},
        {"terminology, which names itself and prints an APC",
         terminal_environment("xterm-256color"),
         answered("terminology 1.13.0", {1, 9, 15, 18, 21, 22}), Asked::no, Asked::no, Asked::no},
        {"xterm, no kitty graphics to ask about", terminal_environment("xterm"),
         answered("XTerm(379)", {1, 2, 6}), Asked::no, Asked::no, Asked::no},
        {"xterm with sixels", terminal_environment("xterm"), answered("XTerm(379)", {1, 2, 4}),
         Asked::no, Asked::no, Asked::yes},
        {"Konsole by its name, with sixels", terminal_environment("xterm-256color"),
         answered("Konsole 22.12.3", {62, 1, 4}), Asked::no, Asked::yes, Asked::yes},
        {"kitty by its name alone", terminal_environment("xterm-256color"),
         answered("kitty(0.26.5)", {62}), Asked::no, Asked::yes, Asked::no},
        {"kitty by its TERM, no sixels", terminal_environment("xterm-kitty"),
         answered("kitty(0.26.5)", {62}), Asked::yes, Asked::no, Asked::no},
        {"WezTerm by TERM_PROGRAM", terminal_environment("xterm-256color", "", "WezTerm"),
         answered("WezTerm 20230712-072601-f4abf8fd", {65, 4, 6}), Asked::yes, Asked::no,
         Asked::yes},
        {"WezTerm by its TERM", terminal_environment("wezterm"),
         answered("WezTerm 20230712-072601-f4abf8fd", {65, 4, 6}), Asked::yes, Asked::no,
         Asked::yes},
    };
    auto asks_kitty_graphics = [](const std::string& queries) {
        return queries.find("\x1b_Gi=31,") != std::string::npos &&
               queries.find("a=f,i=32,") != std::string::npos &&       // a frame edit to answer
               queries.find("a=d,d=I,q=2,i=32") != std::string::npos;  // the test image removed
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const std::string first = terminal_queries(test.environment);
        EXPECT_EQ(asks_kitty_graphics(first), test.kitty_at_once == Asked::yes);
        if (test.kitty_at_once == Asked::no) {
            EXPECT_EQ(first.find("\x1b_G"), std::string::npos);
        }
        EXPECT_EQ(first.find("S"), std::string::npos);
        const std::string after = follow_up_queries(test.answers, test.environment);
        EXPECT_EQ(asks_kitty_graphics(after), test.kitty_after == Asked::yes);
        EXPECT_EQ(after.find("\x1b[?2;4;0S") != std::string::npos,
                  test.largest_sixel_image == Asked::yes);
        if (test.kitty_after == Asked::no && test.largest_sixel_image == Asked::no) {
            EXPECT_EQ(after, "");
        } else {
            EXPECT_TRUE(after.ends_with("\x1b[c"));
        }
    }
}

// xterm -ti vt340 a round trip away, on a clock of its own: each query in a write is answered in
// order, the answers arriving a round trip after the write; a terminal that answers the cursor
// reports alone (Eterm); or one that answers nothing.
class FarTerminal : public ProbeChannel {
  public:
    enum class Answering { as_xterm, cursor_reports, nothing };
    FarTerminal(Clock::duration round_trip, Answering answering)
        : round_trip_(round_trip), answering_(answering) {}
    bool write(std::string_view bytes) override {
        if (answering_ == Answering::nothing) return true;
        static const std::pair<std::string_view, std::string_view> replies[] = {
            {"\x1b[>0q", "\x1bP>|XTerm(379)\x1b\\"},
            {"\x1b[6n", "\x1b[5;1R"},
            {"\x1b[?2;4;0S", "\x1b[?2;0;1000;1000S"},
            {"\x1b[c", "\x1b[?63;1;2;4;6;9;15;22c"},
        };
        std::string answers;
        for (std::size_t at = 0; at < bytes.size(); ++at)
            for (const auto& [query, reply] : replies)
                if (bytes.substr(at).starts_with(query) &&
                    (answering_ == Answering::as_xterm || query == "\x1b[6n"))
                    answers += reply;
        pending_.push_back({now_ + round_trip_, answers});
        return true;
    }
    bool read(std::string& into, Clock::time_point deadline) override {
        if (pending_.empty() || pending_.front().first > deadline) {
            now_ = deadline;
            return true;
        }
        now_ = std::max(now_, pending_.front().first);
        into += pending_.front().second;
        pending_.erase(pending_.begin());
        return true;
    }
    Clock::time_point now() const override { return now_; }
    const Clock::time_point start = Clock::now();

  private:
    Clock::duration round_trip_;
    Answering answering_;
    std::vector<std::pair<Clock::time_point, std::string>> pending_;
    Clock::time_point now_ = start;
};

// Each round ends as soon as its device attributes answer is in, however far the terminal: a
// local one starts at once, one across the world gets its sixels, and the round trip measured
// is the link's. A terminal that answers nothing starts after the limit.
TEST(TerminalProbe, WaitsForEachRoundByTheLinksOwnRoundTrip) {
    using namespace std::chrono_literals;
    for (const auto round_trip : {0ms, 3ms, 150ms, 300ms, 800ms}) {
        SCOPED_TRACE(std::to_string(round_trip.count()) + " ms");
        FarTerminal terminal(round_trip, FarTerminal::Answering::as_xterm);
        KeyDecoder decoder;
        const TerminalFeatures features =
            probe_terminal(terminal, decoder, terminal_environment("xterm"), start_up_answer_limit);
        EXPECT_TRUE(features.sixels);
        EXPECT_EQ(features.largest_sixel_image.width, 1000) << "the second round's answer";
        EXPECT_EQ(features.cursor_row, 5);
        EXPECT_EQ(features.round_trip, ProbeChannel::Clock::duration(round_trip));
        EXPECT_EQ(terminal.now() - terminal.start, 2 * round_trip) << "two rounds, no more";
        EXPECT_EQ(decoder.next_key(terminal.now() + 1s), std::nullopt);
    }
    FarTerminal silent(0ms, FarTerminal::Answering::nothing);
    KeyDecoder decoder;
    const TerminalFeatures features =
        probe_terminal(silent, decoder, terminal_environment("xterm"), start_up_answer_limit);
    EXPECT_FALSE(features.answered);
    EXPECT_EQ(features.round_trip, std::nullopt);
    EXPECT_EQ(silent.now() - silent.start, ProbeChannel::Clock::duration(start_up_answer_limit));
}

// A terminal that answered the cursor reports but not the device attributes a round trip after
// them answers none (Eterm): it starts then, not after the limit. One silent to the whole first
// round waits the limit once: neither then has an answer awaited after the probe, so a lone
// Escape typed at the prompt is Escape after the usual delay, not once the late answers'
// window has passed.
TEST(TerminalProbe, WaitsOnceAtMostForATerminalThatAnswersNoDeviceAttributes) {
    using namespace std::chrono_literals;
    const struct {
        const char* name;
        FarTerminal::Answering answering;
        ProbeChannel::Clock::duration round_trip, start_up;
    } terminals[] = {
        {"cursor reports alone, near", FarTerminal::Answering::cursor_reports, 0ms,
         round_wait(0ms)},
        {"cursor reports alone, far", FarTerminal::Answering::cursor_reports, 150ms,
         150ms + round_wait(150ms)},
        {"silent", FarTerminal::Answering::nothing, 0ms, start_up_answer_limit},
    };
    for (const auto& tried : terminals) {
        SCOPED_TRACE(tried.name);
        FarTerminal terminal(tried.round_trip, tried.answering);
        KeyDecoder decoder;
        const TerminalFeatures features =
            probe_terminal(terminal, decoder, terminal_environment("xterm"), start_up_answer_limit);
        EXPECT_EQ(terminal.now() - terminal.start, tried.start_up);
        EXPECT_EQ(features.round_trip, std::nullopt);
        EXPECT_FALSE(decoder.answers_due(terminal.now()));
        const auto typed = terminal.now() + 10ms;
        decoder.feed("\x1b", typed);
        EXPECT_EQ(decoder.next_key(typed + KeyDecoder::escape_delay), "\x1b");
    }
}

// A terminal that answers every round at once with the same bytes.
class AnsweringTerminal : public ProbeChannel {
  public:
    explicit AnsweringTerminal(std::string answer) : answer_(std::move(answer)) {}
    bool write(std::string_view) override {
        pending_ += answer_;
        return true;
    }
    bool read(std::string& into, Clock::time_point deadline) override {
        if (pending_.empty()) now_ = deadline;
        into += std::exchange(pending_, "");
        return true;
    }
    Clock::time_point now() const override { return now_; }

  private:
    std::string answer_, pending_;
    Clock::time_point now_ = Clock::now();
};

// mosh 1.4.0's server as it answered in a real session: DA2, the cursor and DA1 alone, whatever
// the terminal its client runs in. It passes 24-bit colours on as set, though TERM there is
// xterm or xterm-256color, and takes nothing but UTF-8.
TEST(TerminalProbe, GivesMoshTheColoursItPassesOn) {
    for (const char* term : {"xterm", "xterm-256color"}) {
        SCOPED_TRACE(term);
        AnsweringTerminal mosh("\x1b[>1;10;0c\x1b[2;1R\x1b[?62c");
        KeyDecoder decoder;
        TerminalEnvironment environment = terminal_environment(term);
        environment.codeset = "ANSI_X3.4-1968";
        const TerminalFeatures features =
            probe_terminal(mosh, decoder, environment, std::chrono::milliseconds(150));
        EXPECT_EQ(identify_terminal(decoder.answers(), environment).kind, TerminalKind::mosh);
        EXPECT_EQ(features.colours, ColourDepth::direct) << features.colours_reason;
        EXPECT_EQ(features.picture_colours, ColourDepth::direct);
        EXPECT_TRUE(features.utf8);
        EXPECT_EQ(best_graphics(features), TerminalGraphics::symbols);
        EXPECT_EQ(features.cursor_row, 2);
    }
}

// dvtm and Emacs's term answer the cursor reports and never the device attributes: they are
// not sent that query, and start as soon as the last cursor report is in (dvtm's count from 0),
// not after the limit; with no answer to pace it by, the picture is not paced.
TEST(TerminalProbe, StartsInsideDvtmAndEmacsOnceTheCursorIsReported) {
    const struct {
        const char* name;
        const char* term;
        const char* reports;
    } hosts[] = {
        {"dvtm", "dvtm", "\x1b[0;3R\x1b[0;4R"},
        {"Emacs's term", "eterm-color", "\x1b[1;8R\x1b[1;9R"},
    };
    for (const auto& host : hosts) {
        SCOPED_TRACE(host.name);
        const TerminalEnvironment environment = terminal_environment(host.term);
        EXPECT_FALSE(terminal_queries(environment).ends_with("\x1b[c"));
        AnsweringTerminal terminal(host.reports);
        KeyDecoder decoder;
        const auto start = terminal.now();
        const TerminalFeatures features =
            probe_terminal(terminal, decoder, environment, start_up_answer_limit);
        EXPECT_EQ(terminal.now(), start) << "waited for an answer that never comes";
        EXPECT_FALSE(features.answered);
        EXPECT_EQ(features.round_trip, std::nullopt);
        EXPECT_TRUE(features.utf8);
    }
}

// tmux answering for itself, and the terminal outside answering what goes through the
// passthrough: each write gets the replies its queries call for, at once.
class TmuxAndTerminalOutside : public ProbeChannel {
  public:
    // The terminal outside's answers come a round trip after the write; tmux's at once.
    explicit TmuxAndTerminalOutside(std::string outside_name, std::string outside_attributes,
                                    Clock::duration outside_round_trip = {})
        : name_(std::move(outside_name)),
          attributes_(std::move(outside_attributes)),
          outside_round_trip_(outside_round_trip) {}
    bool write(std::string_view bytes) override {
        written_ += bytes;
        const Clock::time_point outside = now_ + outside_round_trip_;
        if (!bytes.starts_with("\x1bPtmux;")) {
            pending_.push_back({now_, "\x1b[1;1R\x1b[?1;2c"});  // tmux's cursor and attributes
        } else if (bytes.find("[>0q") != std::string_view::npos) {
            if (!name_.empty())
                pending_.push_back({outside, "\x1bP>|" + name_ + "\x1b\\" + attributes_});
        } else if (bytes.find("[?2;4;0S") != std::string_view::npos) {
            pending_.push_back({outside, "\x1b[?2;0;1000;1000S" + attributes_});
        }
        return true;
    }
    bool read(std::string& into, Clock::time_point deadline) override {
        if (pending_.empty() || pending_.front().first > deadline) {
            now_ = deadline;
        } else {
            now_ = std::max(now_, pending_.front().first);
            into += pending_.front().second;
            pending_.erase(pending_.begin());
        }
        return true;
    }
    Clock::time_point now() const override { return now_; }
    const std::string& written() const { return written_; }

  private:
    std::string name_, attributes_, written_;
    Clock::duration outside_round_trip_;
    std::vector<std::pair<Clock::time_point, std::string>> pending_;
    Clock::time_point now_ = Clock::now();
};

TerminalEnvironment in_tmux_pane(const char* answer) {
    TerminalEnvironment result =
        inside_multiplexer("tmux-256color", "/tmp/tmux-0/default,99,0", "");
    result.tmux_pane = read_tmux_pane(answer);
    return result;
}

constexpr const char* shown_pane = "1 1 1 1 0 on top 40 0 40 25 80 25 80 26 /dev/pts/1";

TEST(TerminalProbeInTmux, SendSixelsThroughThePassthroughToXtermAtThePanesPlace) {
    TmuxAndTerminalOutside terminals("XTerm(379)", "\x1b[?63;1;2;4;6;9;15;16;22;28c");
    KeyDecoder decoder;
    const TerminalFeatures features = probe_terminal(terminals, decoder, in_tmux_pane(shown_pane),
                                                     std::chrono::milliseconds(150));
    EXPECT_EQ(best_graphics(features), TerminalGraphics::sixel);
    ASSERT_TRUE(features.passthrough);
    EXPECT_EQ(features.passthrough->row, 1) << "below the status line";
    EXPECT_EQ(features.passthrough->column, 40);
    EXPECT_EQ(features.largest_sixel_image.width, 1000);
    EXPECT_EQ(features.unpainted_sixels, UnpaintedSixels::cleared)
        << "tmux's redraws take parts of the last image away";
    EXPECT_EQ(features.colours, ColourDepth::indexed256) << "tmux's, not xterm's";
    EXPECT_EQ(features.symbols, SymbolSet::quadrants);
    EXPECT_NE(terminals.written().find(tmux_passthrough("\x1b[>0q\x1b[c")), std::string::npos);
    EXPECT_NE(features.tmux_reason.find("XTerm outside"), std::string::npos);
    EXPECT_TRUE(decoder.next_key(KeyDecoder::Clock::now() + std::chrono::seconds(1)) ==
                std::nullopt)
        << "the answers that came as keys are no keys";
}

// tmux answers at once, the terminal outside a round trip later (tmux over ssh): the outside
// is waited for as a first round is, and its round trip is the one the picture is paced by.
TEST(TerminalProbeInTmux, WaitsForTheTerminalOutsideByItsOwnRoundTrip) {
    const auto outside = std::chrono::milliseconds(300);
    TmuxAndTerminalOutside terminals("XTerm(379)", "\x1b[?63;1;2;4;6;9;15;16;22;28c", outside);
    KeyDecoder decoder;
    const TerminalFeatures features =
        probe_terminal(terminals, decoder, in_tmux_pane(shown_pane), start_up_answer_limit);
    EXPECT_TRUE(features.passthrough) << features.tmux_reason;
    EXPECT_EQ(features.largest_sixel_image.width, 1000);
    EXPECT_EQ(features.round_trip, ProbeChannel::Clock::duration(outside));
}

TEST(TerminalProbeInTmux, KeepBlockSymbolsWhereNoPictureCouldBeTakenAwayAgain) {
    const struct {
        const char* name;
        const char* pane;
        const char* outside_name;
        const char* outside_attributes;
        bool asked_outside;
        const char* why;
    } cases[] = {
        {"passthrough off", "0 1 1 1 0 on bottom 0 0 80 25 80 25 80 26 /dev/pts/1", "XTerm(379)",
         "\x1b[?63;4c", false, "allow-passthrough is off"},
        // The answers would come as keys to the pane that is active.
        {"another pane active", "1 0 1 1 0 on bottom 0 0 40 25 80 25 80 26 /dev/pts/1",
         "XTerm(379)", "\x1b[?63;4c", false, "not the active one"},
        {"kitty outside", shown_pane, "kitty(0.26.5)", "\x1b[?62;c", true, "kitty outside"},
        {"foot outside, with sixels", shown_pane, "foot(1.13.1)", "\x1b[?62;4c", true,
         "foot outside: sixels go through only to xterm"},
        {"xterm without sixels", shown_pane, "XTerm(379)", "\x1b[?64;1;2;6c", true,
         "offers no sixels"},
        {"nothing answers outside", shown_pane, "", "", true, "did not answer"},
    };
    for (const auto& test : cases) {
        TmuxAndTerminalOutside terminals(test.outside_name, test.outside_attributes);
        KeyDecoder decoder;
        const TerminalFeatures features = probe_terminal(
            terminals, decoder, in_tmux_pane(test.pane), std::chrono::milliseconds(150));
        EXPECT_EQ(best_graphics(features), TerminalGraphics::symbols) << test.name;
        EXPECT_FALSE(features.passthrough) << test.name;
        EXPECT_EQ(terminals.written().find("\x1bPtmux;") != std::string::npos, test.asked_outside)
            << test.name;
        EXPECT_NE(features.tmux_reason.find(test.why), std::string::npos)
            << test.name << ": " << features.tmux_reason;
    }
}

}  // namespace
}  // namespace zorblane
