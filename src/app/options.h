// SPDX-License-Identifier: GPL-2.0-or-later
// The command line: which display, how fast it presents, where to record, and whether the
// graphics modes are there. Every option is one entry of option_list(), from which the parser,
// --help, the manual page and the bash completion are all made.
#pragma once

#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "display/recording/recorder.h"
#include "display/recording/recording_display.h"
#include "display/terminal/probe/terminal_options.h"
#include "screen/vga_adapter.h"

namespace zorblane {

enum class DisplayChoice { automatic, window, terminal, headless };
enum class Request { run, help, version, terminal_report };

inline constexpr int default_frames_per_second = vga_refresh_rate;
inline constexpr int max_frames_per_second = 1000;
// A GIF's loop count is 16 bits and counts the plays after the first.
inline constexpr int max_gif_plays = 65536;
// A day: longer than anyone records, short enough for every clock.
inline constexpr int max_run_seconds = 86400;

struct Options {
    Request request = Request::run;
    DisplayChoice display = DisplayChoice::automatic;
    std::optional<int> frames_per_second;  // unset: the display's own default
    std::vector<std::string> record;       // each a folder, a GIF or a video, none twice
    int gif_plays = 0;                     // how often a GIF plays; 0: for ever
    FfmpegLog ffmpeg_log = FfmpegLog::discarded;
    Replacing replacing = Replacing::refused;  // --overwrite: recordings replace earlier files
    RunLimit limit;                            // --seconds, --frames
    std::string record_format = "gif";         // of --record=-, standard output
    bool fullscreen = false;
    GraphicsModes graphics = GraphicsModes::available;
    TerminalGraphics terminal_graphics = TerminalGraphics::automatic;
    std::optional<SymbolSet> terminal_symbols;
    std::optional<ColourDepth> terminal_colours;
};

// A command line that cannot be run; the message is one line naming the culprit.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// What an option's value is, which is also what a shell completes for it.
enum class OptionValue { none, number, path, choice };

struct OptionEntry {
    std::string_view name{};        // "--display"
    std::string_view short_name{};  // "-h", or empty
    OptionValue value = OptionValue::none;
    std::string_view value_name{};                // "N", "PATH"; choices are listed instead
    std::span<const std::string_view> choices{};  // the accepted values of a choice
    std::string_view description{};               // one paragraph of plain text
    // Sets the option in options; name is the option as given, for messages.
    void (*apply)(Options& options, std::string_view name, std::string_view value) = nullptr;
};

// Every option, in the order --help and the manual list them.
std::span<const OptionEntry> option_list();

Options parse_options(std::span<const std::string_view> arguments);
std::string version_text();

}  // namespace zorblane
