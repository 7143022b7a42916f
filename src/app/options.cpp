// SPDX-License-Identifier: GPL-2.0-or-later
// Parsing the command line through the option list.
#include "app/options.h"

#include <array>
#include <charconv>
#include <filesystem>
#include <utility>

#include "display/recording/recording_format.h"
#include "display/terminal/picture/picture_protocols.h"

namespace zorblane {
namespace {

// Whether two paths name one file or folder: made absolute and normal, with symbolic links in the
// part that exists resolved, and a trailing '/' ignored.
bool same_path(std::string_view first, std::string_view second) {
    // Both sides go through the same steps, so different spellings end as one text. Run in /work,
    // "shots/" and "./old/../shots" both become "/work/shots", provided no symbolic link leads
    // elsewhere.
    auto normal = [](std::string_view path) {
        // The overloads that take an error code report a file system failure here instead of
        // throwing, so a path that cannot be looked up does not end the parsing.
        std::error_code error;
        std::filesystem::path resolved = std::filesystem::absolute(path, error);
        // Unlike canonical, this accepts a path whose last parts do not exist yet, as is usual for
        // a recording still to be made.
        if (!error) resolved = std::filesystem::weakly_canonical(resolved, error);
        // When either lookup failed, the path is tidied as text alone, without asking the file
        // system.
        if (error) resolved = std::filesystem::path(path).lexically_normal();
        std::string text = resolved.string();
        while (text.size() > 1 && text.ends_with('/')) text.pop_back();
        return text;
    };
    return normal(first) == normal(second);
}

// The message names the range the option takes, so that it never offers a number it refuses.
int parse_whole_number(std::string_view option, std::string_view value, int largest,
                       int smallest = 0) {
    // from_chars depends on no locale and skips neither leading blanks nor a '+', so " 5" and "+5"
    // are refused.
    int number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    // The end has to be the end of the value: "70x" parses as 70 but stops at the 'x' and is
    // refused. A number too large for int sets the error, and "-1" parses but falls below a
    // smallest of 0. Both bounds are themselves allowed.
    if (value.empty() || error != std::errc() || end != value.data() + value.size() ||
        number < smallest || number > largest) {
        throw UsageError("invalid value '" + std::string(value) + "' for " + std::string(option) +
                         ": expected a whole number from " + std::to_string(smallest) + " to " +
                         std::to_string(largest));
    }
    return number;
}

// A --record destination: one of the known formats, and not a path already given.
void add_recording(std::vector<std::string>& record, std::string_view destination) {
    // Reached with --record= or an empty next argument; refused first, so that the format and path
    // checks below have a path to work on.
    if (destination.empty()) throw UsageError("invalid value '' for --record: expected a path");
    if (!recording_format_of(destination)) {
        throw UsageError("cannot record '" + std::string(destination) +
                         "': unknown ending; expected a folder (no ending, or ending in '/') or "
                         "a file ending in " +
                         known_recording_endings());
    }
    // Two recorders on one path would write over each other, so the new destination is compared
    // with each one accepted so far. "run.gif" after "./run.gif" is refused, and the message
    // quotes both as they were typed.
    for (const std::string& earlier : record) {
        if (same_path(earlier, destination)) {
            throw UsageError("--record=" + std::string(destination) +
                             " names the same path as --record=" + earlier);
        }
    }
    // Kept as typed rather than in the normal form, so later messages show the user's own
    // spelling. Added after all checks, in command-line order.
    record.emplace_back(destination);
}

// A number of seconds, whole or with a fraction ("2.5"), above 0.
double parse_seconds(std::string_view option, std::string_view value) {
    double number = 0;
    // The fixed format takes no exponent: "1e3" stops at the 'e' after reading 1, and the end
    // check below then refuses it.
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number,
                                              std::chars_format::fixed);
    // Written as !(number > 0) rather than number <= 0 because from_chars also accepts "nan", for
    // which every such comparison is false: this form refuses it, the other would let it through.
    // "inf" is caught by the upper limit.
    if (value.empty() || error != std::errc() || end != value.data() + value.size() ||
        !(number > 0) || number > max_run_seconds) {
        throw UsageError("invalid value '" + std::string(value) + "' for " + std::string(option) +
                         ": expected a number of seconds above 0, at most " +
                         std::to_string(max_run_seconds));
    }
    return number;
}

// An alias for std::array, so the functions below can deduce both the value type and the count
// from the table they are given.
template <typename Value, std::size_t count>
using ChoiceTable = std::array<std::pair<std::string_view, Value>, count>;

// A value from a fixed list of names.
template <typename Value, std::size_t count>
Value parse_choice(std::string_view option, std::string_view value,
                   const ChoiceTable<Value, count>& choices) {
    // Gathers the names passed over on the way; when nothing matches, it holds the whole table in
    // order, ready for the message.
    std::string names;
    for (const auto& [name, choice] : choices) {
        // An exact match, case included: "Window" is not "window".
        if (value == name) return choice;
        names += (names.empty() ? "" : ", ") + std::string(name);
    }
    throw UsageError("invalid value '" + std::string(value) + "' for " + std::string(option) +
                     ": expected one of " + names);
}

// Runs at compile time, so that the lists of names can be constants used in the option table. The
// views point at the same characters as the table's own.
template <typename Value, std::size_t count>
constexpr std::array<std::string_view, count> names_of(const ChoiceTable<Value, count>& choices) {
    std::array<std::string_view, count> names;
    for (std::size_t i = 0; i < count; ++i) names[i] = choices[i].first;
    return names;
}

// Besides the parsing, the order here decides the order of names in error messages and in the
// option's list of choices. The tables are constants at namespace scope because set_choice takes
// them by reference as template arguments.
constexpr auto display_choices = std::to_array<std::pair<std::string_view, DisplayChoice>>(
    {{"auto", DisplayChoice::automatic},
     {"window", DisplayChoice::window},
     {"terminal", DisplayChoice::terminal},
     {"headless", DisplayChoice::headless}});
// auto, then every picture protocol the terminal display knows.
constexpr auto graphics_choices = [] {
    // One place more than there are protocols, for "auto". Built from the protocol list, so a
    // protocol added there becomes a value of --terminal-graphics without a change here.
    ChoiceTable<TerminalGraphics, std::size(picture_protocols) + 1> choices{};
    choices[0] = {"auto", TerminalGraphics::automatic};
    // Shifted by one past "auto": protocol 0 goes to place 1, and the last one fills the last
    // place.
    for (std::size_t i = 0; i < std::size(picture_protocols); ++i)
        choices[i + 1] = {picture_protocols[i].option_name, picture_protocols[i].graphics};
    return choices;
}();
// There is no "auto" here or among the colours: leaving the option out is how the choice is left
// to the program.
constexpr auto symbol_choices =
    std::to_array<std::pair<std::string_view, SymbolSet>>({{"quadrants", SymbolSet::quadrants},
                                                           {"sextants", SymbolSet::sextants},
                                                           {"halves", SymbolSet::halves},
                                                           {"spaces", SymbolSet::spaces}});

constexpr auto colour_choices =
    std::to_array<std::pair<std::string_view, ColourDepth>>({{"24bit", ColourDepth::direct},
                                                             {"256", ColourDepth::indexed256},
                                                             {"16", ColourDepth::ansi16},
                                                             {"8", ColourDepth::ansi8}});

// The formats --record=- can write to standard output: the GIF and the video containers.
constexpr std::string_view stream_formats[] = {"gif", "mp4", "webm", "mkv", "mov", "avi"};

// Derived from the tables that parse_choice searches, so the names an option lists and the names
// it accepts cannot drift apart.
constexpr auto display_names = names_of(display_choices);
constexpr auto graphics_names = names_of(graphics_choices);
constexpr auto symbol_names = names_of(symbol_choices);
constexpr auto colour_names = names_of(colour_choices);

// Sets an option chosen from a list of names.
template <auto member, const auto& choices>
void set_choice(Options& options, std::string_view name, std::string_view value) {
    // Each pairing of field and table makes a function of its own with the parameters apply is
    // called with. parse_choice throws before the assignment, so a wrong name leaves the field as
    // it was.
    options.*member = parse_choice(name, value, choices);
}

// Sets an option that takes no value.
template <auto member, auto setting>
void set_to(Options& options, std::string_view, std::string_view) {
    // The name and value go unused: parse_options has already refused a value for such an option
    // and passes an empty one.
    options.*member = setting;
}

// To add an option: one entry here, and its field in Options. --help, the manual page and the
// bash completion follow from this list.
constexpr OptionEntry options_table[] = {
    {.name = "--display",
     .value = OptionValue::choice,
     .choices = display_names,
     .description = "where to show the demo: auto (the default) opens a window in a graphical "
                    "session, else uses the terminal when standard output is one, else runs "
                    "headless",
     .apply = set_choice<&Options::display, display_choices>},
    {.name = "--fullscreen",
     .description = "start the window full screen (Alt+Enter or F11 toggle it)",
     .apply = set_to<&Options::fullscreen, true>},
    {.name = "--fps",
     .value = OptionValue::number,
     .value_name = "N",
     .description = "show at most N frames a second (default 70, the refresh rate of the "
                    "320 x 200 mode; 0 for no pacing); headless is unpaced unless this is given",
     .apply =
         [](Options& options, std::string_view name, std::string_view value) {
             // The smallest value stays at its default of 0, which is a setting of its own here:
             // no pacing.
             options.frames_per_second = parse_whole_number(name, value, max_frames_per_second);
         }},
    {.name = "--record",
     .value = OptionValue::path,
     .value_name = "PATH",
     .description = "record what is shown: FILE.gif (animated GIF), FILE.mp4, .webm, .mkv, "
                    ".mov or .avi (through ffmpeg), or a FOLDER (no ending, or ending in '/') of "
                    "numbered PNG files (0000001.png, ...) with their timing in frames.ffconcat; "
                    "endings in any case; - writes to standard output (see --record-format); "
                    "may be given more than once; an existing file is refused unless "
                    "--overwrite is given",
     .apply = [](Options& options, std::string_view,
                 std::string_view value) { add_recording(options.record, value); }},
    {.name = "--record-format",
     .value = OptionValue::choice,
     .choices = stream_formats,
     .description = "the format --record=- writes to standard output, for a pipe (default gif; "
                    "MP4 and MOV as fragments, which need no going back)",
     .apply =
         [](Options& options, std::string_view name, std::string_view value) {
             // The field is set when the value is in the list and otherwise keeps what it held,
             // which the check after the loop relies on.
             for (std::string_view format : stream_formats)
                 if (value == format) options.record_format = value;
             // Still different means that no format matched: "webm" was stored and passes, while
             // "ogg" was not stored and is refused.
             if (options.record_format != value)
                 throw UsageError("invalid value '" + std::string(value) + "' for " +
                                  std::string(name) +
                                  ": expected one of gif, mp4, webm, mkv, "
                                  "mov, avi");
         }},
    {.name = "--seconds",
     .value = OptionValue::number,
     .value_name = "S",
     .description = "end the run by itself after S seconds (a fraction allowed) by the run's "
                    "clock, as Escape would; still at the prompt, as the end of input does",
     .apply = [](Options& options, std::string_view name,
                 std::string_view value) { options.limit.seconds = parse_seconds(name, value); }},
    {.name = "--frames",
     .value = OptionValue::number,
     .value_name = "N",
     .description = "end the run by itself after N frames of the animation, as Escape would",
     .apply =
         [](Options& options, std::string_view name, std::string_view value) {
             // The smallest value is 1, so a run of 0 frames is refused. The largest still fits a
             // 32-bit int, so numbers just above it are refused by the range check and larger ones
             // by from_chars.
             options.limit.frames = parse_whole_number(name, value, 2'000'000'000, 1);
         }},
    {.name = "--gif-loop",
     .value = OptionValue::number,
     .value_name = "N",
     .description = "play a recorded GIF N times (default 0: for ever)",
     .apply =
         [](Options& options, std::string_view name, std::string_view value) {
             // 0 has to be accepted, as it stands for playing without end.
             options.gif_plays = parse_whole_number(name, value, max_gif_plays);
         }},
    {.name = "--ffmpeg-log",
     .description = "keep ffmpeg's messages about each recorded video beside it, as "
                    "FILE.ffmpeg-log (otherwise only a failed video shows its last ones)",
     .apply = set_to<&Options::ffmpeg_log, FfmpegLog::kept>},
    {.name = "--overwrite",
     .description = "let recordings replace files of an earlier run: an existing GIF, video or "
                    "ffmpeg log, and the numbered frames and frames.ffconcat of a folder (frames "
                    "this run does not write are removed)",
     .apply = set_to<&Options::replacing, Replacing::allowed>},
    {.name = "--no-graphics",
     .description = "run on an adapter without the graphics modes: the demo reports \"Illegal "
                    "function call\"",
     .apply = set_to<&Options::graphics, GraphicsModes::absent>},
    {.name = "--terminal-graphics",
     .value = OptionValue::choice,
     .choices = graphics_names,
     .description = "how the terminal shows the 320 x 200 picture (auto: the best it answers "
                    "to, block symbols when it offers no graphics)",
     .apply = set_choice<&Options::terminal_graphics, graphics_choices>},
    {.name = "--terminal-symbols",
     .value = OptionValue::choice,
     .choices = symbol_names,
     .description = "the block symbols to draw it with: 2 x 2, 2 x 3 or 2 x 1 sub-blocks a cell, "
                    "or coloured spaces (by default sextants where the terminal is known to draw "
                    "them, halves where its quadrants leave gaps, spaces where the locale is not "
                    "UTF-8, else quadrants)",
     .apply = set_choice<&Options::terminal_symbols, symbol_choices>},
    {.name = "--terminal-colours",
     .value = OptionValue::choice,
     .choices = colour_names,
     .description =
         "the colours the terminal is sent: 24bit, 256 (the cube and the greys, "
         "never the 16 a theme redefines), 16 (the terminal's own) or 8 (the bright ones as "
         "bold); by default "
         "what its answers, terminfo and environment show it takes",
     .apply = set_choice<&Options::terminal_colours, colour_choices>},
    {.name = "--terminal-report",
     .description = "print what the terminal answers when asked, what its environment says and "
                    "what would be chosen from it and why (picture, colours, symbols, cell size, "
                    "limits), then exit: the one thing to paste into a bug report",
     .apply = set_to<&Options::request, Request::terminal_report>},
    {.name = "--help",
     .short_name = "-h",
     .description = "show a summary of the options and exit",
     .apply = set_to<&Options::request, Request::help>},
    {.name = "--version",
     .description = "show the version and exit",
     .apply = set_to<&Options::request, Request::version>},
};

// Names must match in full; an abbreviation such as "--disp" is not found.
const OptionEntry* find_option(std::string_view name) {
    for (const OptionEntry& entry : options_table) {
        // Without the test for an empty short name, an empty argument would match the first entry
        // that has none.
        if (name == entry.name || (!entry.short_name.empty() && name == entry.short_name))
            return &entry;
    }
    // Left to the caller to report, since it knows the argument as typed.
    return nullptr;
}

}  // namespace

// The span refers to a constant table that lives as long as the program, so callers may keep it
// and its entries.
std::span<const OptionEntry> option_list() {
    return options_table;
}

// Works from left to right and throws UsageError at the first mistake, so a caller gets complete
// options or none. A repeated option replaces its earlier value, "--fps=30 --fps=60" giving 60,
// except --record, which collects. Parsing goes on after --help, so a mistake behind it is still
// reported.
Options parse_options(std::span<const std::string_view> arguments) {
    Options options;
    bool options_ended = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        // After "--" every argument is an operand, and the program takes none.
        if (options_ended) throw UsageError("unexpected argument '" + std::string(argument) + "'");
        if (argument == "--") {
            options_ended = true;
            continue;
        }
        std::string_view name = argument;
        // Absent and empty are different: "--record=" has an empty value, which the option itself
        // refuses, while "--record" has none yet and takes the next argument.
        std::optional<std::string_view> value;
        // Splits at the first '=' alone, so "--record=a=b.gif" gives the value "a=b.gif".
        // Arguments with a single dash are not split, which makes "-h=x" an unknown option.
        if (const auto equals = argument.find('=');
            argument.starts_with("--") && equals != argument.npos) {
            name = argument.substr(0, equals);
            value = argument.substr(equals + 1);
        }
        const OptionEntry* entry = find_option(name);
        if (!entry) {
            // The dash decides between the two messages: "--colour" is an unknown option,
            // "picture.gif" an argument out of place. Both quote the argument whole, with its
            // value.
            if (argument.starts_with("-"))
                throw UsageError("unknown option '" + std::string(argument) + "'");
            throw UsageError("unexpected argument '" + std::string(argument) + "'");
        }
        if (entry->value == OptionValue::none) {
            // Also refuses "--help=", whose value is present though empty.
            if (value) throw UsageError("option '" + std::string(name) + "' takes no value");
            entry->apply(options, name, {});
            continue;
        }
        // Options with a value take it after '=' or as the next argument.
        if (!value) {
            if (i + 1 >= arguments.size())
                throw UsageError("option '" + std::string(name) + "' needs a value");
            // Moving i on keeps the loop from reading the value as an option. The next argument is
            // taken whatever it looks like: "--record -" works, and "--fps --help" fails because
            // "--help" is no number.
            value = arguments[++i];
        }
        // The name is passed without its value, for the messages of the parsing functions.
        entry->apply(options, name, *value);
    }
    return options;
}

// The GNU form: name and version, the copyright, the licence and the absence of warranty.
std::string version_text() {
    // The version has to be a string literal, as the compiler joins it with its neighbours into
    // one text.
    return "zorblane " ZORBLANE_VERSION
           "\n"
           "Copyright (C) 2026 the zorblane developers\n"
           "License GPLv2+: GNU GPL version 2 or later "
           "<https://www.gnu.org/licenses/old-licenses/gpl-2.0.html>\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

}  // namespace zorblane
