// SPDX-License-Identifier: GPL-2.0-or-later
// Asking tmux where the program's pane is, and wrapping bytes for its passthrough.
#include "display/terminal/tmux/tmux_pane.h"

#include <charconv>
#include <cstdlib>
#include <tuple>
#include <utility>
#include <vector>

namespace zorblane {

const char* const tmux_pane_format =
    "#{allow-passthrough} #{pane_active} #{window_active} #{window_active_clients} #{pane_in_mode} "
    "#{status} #{status-position} #{pane_left} #{pane_top} #{pane_width} #{pane_height} "
    "#{window_width} #{window_height} #{client_width} #{client_height} #{client_tty}";

namespace {

std::vector<std::string_view> words_of(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    std::vector<std::string_view> words;
    while (!text.empty()) {
        const std::size_t end = text.find(' ');
        words.push_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return words;
}

// tmux keeps a window under 10000 cells each way; a larger number (or a negative one, or a run
// of digits beyond int) is no answer of tmux's. Held to that, the sums of positions and sizes
// below cannot overflow.
constexpr int largest_number = 10000;

std::optional<int> number(std::string_view word) {
    int value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size() || value < 0 ||
        value > largest_number)
        return std::nullopt;
    return value;
}

// The status option: off, on (one line) or a number of lines.
std::optional<int> status_lines(std::string_view word) {
    if (word == "off" || word == "0") return 0;
    if (word == "on") return 1;
    return number(word);
}

}  // namespace

std::optional<TmuxPane> read_tmux_pane(std::string_view answer) {
    const std::vector<std::string_view> words = words_of(answer);
    if (words.size() != 16) return std::nullopt;
    std::optional<int> values[8];
    for (std::size_t i = 0; i < 8; ++i) values[i] = number(words[7 + i]);
    const std::optional<int> lines = status_lines(words[5]);
    const std::optional<int> clients = number(words[3]);
    for (const auto& value : values)
        if (!value) return std::nullopt;
    if (!lines || !clients) return std::nullopt;
    const auto [left, top, width, height, window_width, window_height, client_width,
                client_height] = std::tuple{*values[0], *values[1], *values[2], *values[3],
                                            *values[4], *values[5], *values[6], *values[7]};
    TmuxPane pane;
    pane.client = words[15];
    pane.passthrough = words[0] == "1" || words[0] == "on" || words[0] == "all";
    const bool status_on_top = words[6] == "top";
    pane.row = top + (status_on_top ? *lines : 0);
    pane.column = left;
    const int client_rows = client_height - *lines;  // the window's rows on the client
    pane.active = words[1] == "1" && words[2] == "1";
    if (!pane.passthrough) {
        pane.why = "allow-passthrough is off";
    } else if (*clients > 1) {
        // Each gets the passthrough, at its own place (sessions grouped with this one too).
        pane.why = std::to_string(*clients) + " clients show the window";
    } else if (words[4] != "0") {
        pane.why = "the pane is in a mode";
    } else if (window_width > client_width || window_height > client_rows ||
               left + width > client_width || top + height > client_rows) {
        pane.why = "the window is larger than the client's terminal";
    } else {
        pane.pictures = true;
        pane.why = "the pane's top left is row " + std::to_string(pane.row + 1) + ", column " +
                   std::to_string(pane.column + 1) + " outside";
    }
    return pane;
}

namespace {

// No answer of ours is longer.
constexpr std::size_t longest_answer = 4096;

// Starts tmux with these arguments (no shell; its input and error output /dev/null; no signal
// blocked and the usual actions for those the terminal session catches or ignores), in a group of
// its own: a process it leaves holding its output is killed with it at the deadline. Throws
// ChildStartError.
ChildProcess spawn_tmux(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "tmux");
    ChildStart start;
    start.arguments = std::move(arguments);
    start.input = ChildStream::null;
    start.output = ChildStream::pipe;
    start.errors = ChildStream::null;
    start.signals = ChildSignals::usual;
    start.group = ChildGroup::own;
    return ChildProcess::spawn(start);
}

// Whether what tmux printed is all it had to say.
bool complete(ChildOutput output) {
    return output != ChildOutput::incomplete;
}

// Runs tmux, waiting at most timeout; what it printed, or nothing when it could not be run,
// failed or took longer (also when it closed its output but went on running).
std::optional<std::string> run_tmux(std::vector<std::string> arguments,
                                    std::chrono::milliseconds timeout) {
    try {
        ChildProcess tmux = spawn_tmux(std::move(arguments));
        const auto deadline = ChildProcess::Clock::now() + timeout;
        std::string answer;
        if (!complete(tmux.read_until(answer, deadline, longest_answer + 1))) return std::nullopt;
        const std::optional<int> status = tmux.wait_until(deadline);
        if (!status || !exited_well(*status)) return std::nullopt;
        return answer;
    } catch (const ChildStartError&) {
        return std::nullopt;
    }
}

// The pane's id, as tmux sets it: % and digits, nothing else goes on tmux's command line.
std::optional<std::string> own_pane_id() {
    const char* const pane_id = std::getenv("TMUX_PANE");
    if (!pane_id || pane_id[0] != '%' || pane_id[1] == '\0' ||
        std::string_view(pane_id + 1).find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    return pane_id;
}

// Without a target tmux answers for the active pane, which need not be this one.
std::vector<std::string> pane_question(const std::string& pane_id) {
    return {"display-message", "-p", "-t", pane_id, tmux_pane_format};
}

}  // namespace

std::optional<TmuxPane> ask_tmux_pane(std::chrono::milliseconds timeout) {
    const std::optional<std::string> pane_id = own_pane_id();
    if (!pane_id) return std::nullopt;
    const std::optional<std::string> answer = run_tmux(pane_question(*pane_id), timeout);
    if (!answer) return std::nullopt;
    return read_tmux_pane(*answer);
}

bool redraw_tmux_client(std::chrono::milliseconds timeout) {
    return run_tmux({"refresh-client"}, timeout).has_value();
}

TmuxPaneWatch::~TmuxPaneWatch() = default;

void TmuxPaneWatch::start() {
    if (tmux_) return;
    const std::optional<std::string> pane_id = own_pane_id();
    if (!pane_id) return;
    try {
        tmux_.emplace(spawn_tmux(pane_question(*pane_id)));
    } catch (const ChildStartError&) {
        return;
    }
    answer_.clear();
    output_ended_ = false;
    deadline_ = ChildProcess::Clock::now() + std::chrono::seconds(1);
}

std::optional<TmuxPane> TmuxPaneWatch::take() {
    if (!tmux_) return std::nullopt;
    if (!output_ended_)
        output_ended_ = complete(tmux_->read_available(answer_, longest_answer + 1));
    const bool late = ChildProcess::Clock::now() >= deadline_;
    // The output ends as tmux exits; the moment after, it may not have been reaped yet.
    const std::optional<int> status = output_ended_ ? tmux_->try_wait() : std::nullopt;
    if (!status && !late) return std::nullopt;
    tmux_.reset();  // killed unless it has ended
    if (!status || !exited_well(*status)) return std::nullopt;
    return read_tmux_pane(answer_);
}

std::string tmux_passthrough(std::string_view bytes) {
    std::string out = "\x1bPtmux;";
    out.reserve(bytes.size() + 16);
    for (const char byte : bytes) {
        if (byte == '\x1b') out += '\x1b';
        out += byte;
    }
    return out + "\x1b\\";
}

}  // namespace zorblane
