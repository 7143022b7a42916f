// SPDX-License-Identifier: GPL-2.0-or-later
// Asking the terminal at start-up: the queries of each round, what goes to the terminal outside
// tmux, and waiting for the answers without losing the keys typed meanwhile.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "display/common/terminal_session.h"
#include "display/terminal/input/key_decoder.h"
#include "display/terminal/probe/terminal_environment.h"
#include "display/terminal/probe/terminal_features.h"

namespace zorblane {

// The queries sent at start-up, ending with primary device attributes, which every terminal
// answers, so the wait normally ends as soon as that answer is in.
std::string terminal_queries(const TerminalEnvironment& environment);

// How many cursor position reports the queries ask for: the start's cursor, and where the
// locale says UTF-8 the test character's.
int cursor_reports_asked(std::string_view queries);

// The queries some terminals would show as text or act on (the kitty graphics query, the
// largest sixel image), sent in a second round only where the first round's answers show the
// terminal understands them; empty when none is needed.
std::string follow_up_queries(const TerminalAnswers& answers,
                              const TerminalEnvironment& environment);

// What the start-up queries go through: the terminal, or for tests and fuzzing a terminal
// played from a script on a clock of its own.
class ProbeChannel {
  public:
    using Clock = KeyDecoder::Clock;
    virtual ~ProbeChannel() = default;
    virtual bool write(std::string_view bytes) = 0;
    // Bytes that came by the deadline (none if nothing did); false once the input has ended.
    virtual bool read(std::string& into, Clock::time_point deadline) = 0;
    virtual Clock::time_point now() const = 0;
};

// The session's terminal as a channel; answered, if given, gets the bytes read.
class SessionChannel : public ProbeChannel {
  public:
    SessionChannel(TerminalSession& session, std::string* answered = nullptr)
        : session_(session), answered_(answered) {}
    bool write(std::string_view bytes) override;
    bool read(std::string& into, Clock::time_point deadline) override;
    Clock::time_point now() const override { return Clock::now(); }

  private:
    TerminalSession& session_;
    std::string* answered_;
};

// How long the first round's answers are waited for, by the display and the report alike: a
// terminal that answers nothing starts after this, and any other answers well within it over
// the links people use. Each round ends as soon as its device attributes answer is in (a few
// milliseconds on a local terminal); the rounds after the first are waited for by the round
// trip the first one measured.
inline constexpr std::chrono::milliseconds start_up_answer_limit{1000};
// Answers later than that are still told from keys until this long after the queries.
inline constexpr std::chrono::seconds late_answer_window{3};

// Sends the queries and waits up to limit for the first round's answers; keys typed meanwhile
// stay in the decoder for the program to read, and answers that come later are awaited there.
TerminalFeatures probe_terminal(ProbeChannel& channel, KeyDecoder& decoder,
                                const TerminalEnvironment& environment,
                                std::chrono::milliseconds limit);
// The same through the session's terminal; answered, if given, gets the bytes read. Where
// standard input or output is no terminal nothing is asked.
TerminalFeatures probe_terminal(TerminalSession& session, KeyDecoder& decoder,
                                const TerminalEnvironment& environment,
                                std::chrono::milliseconds limit, std::string* answered = nullptr);

}  // namespace zorblane
