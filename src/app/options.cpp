// Parsing the command line.
#include "app/options.h"

#include <charconv>
#include <filesystem>

#include "display/recording/recording_format.h"

namespace zorblane {
namespace {

// Whether two paths name one file or folder: made absolute and normal, with symbolic links in the
// part that exists resolved, and a trailing '/' ignored.
bool same_path(std::string_view first, std::string_view second) {
    auto normal = [](std::string_view path) {
        std::error_code error;
        std::filesystem::path resolved = std::filesystem::absolute(path, error);
        if (!error) resolved = std::filesystem::weakly_canonical(resolved, error);
        if (error) resolved = std::filesystem::path(path).lexically_normal();
        std::string text = resolved.string();
        while (text.size() > 1 && text.ends_with('/')) text.pop_back();
        return text;
    };
    return normal(first) == normal(second);
}

int parse_whole_number(std::string_view option, std::string_view value, int largest) {
    int number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (value.empty() || error != std::errc() || end != value.data() + value.size() || number < 0 ||
        number > largest) {
        throw UsageError("invalid value '" + std::string(value) + "' for " + std::string(option) +
                         ": expected a whole number from 0 to " + std::to_string(largest));
    }
    return number;
}

// A --record destination: one of the known formats, and not a path already given.
void add_recording(std::vector<std::string>& record, std::string_view destination) {
    if (destination.empty()) throw UsageError("invalid value '' for --record: expected a path");
    if (!recording_format_of(destination)) {
        throw UsageError("cannot record '" + std::string(destination) +
                         "': unknown ending; expected a folder (no ending, or ending in '/') or "
                         "a file ending in " +
                         known_recording_endings());
    }
    for (const std::string& earlier : record) {
        if (same_path(earlier, destination)) {
            throw UsageError("--record=" + std::string(destination) +
                             " names the same path as --record=" + earlier);
        }
    }
    record.emplace_back(destination);
}

// A value from a fixed list of names.
template <typename Value, std::size_t count>
Value parse_choice(std::string_view option, std::string_view value,
                   const std::pair<std::string_view, Value> (&choices)[count]) {
    std::string names;
    for (const auto& [name, choice] : choices) {
        if (value == name) return choice;
        names += (names.empty() ? "" : ", ") + std::string(name);
    }
    throw UsageError("invalid value '" + std::string(value) + "' for " + std::string(option) +
                     ": expected one of " + names);
}

constexpr std::pair<std::string_view, DisplayChoice> display_names[] = {
    {"auto", DisplayChoice::automatic},
    {"window", DisplayChoice::window},
    {"terminal", DisplayChoice::terminal},
    {"headless", DisplayChoice::headless}};
constexpr std::pair<std::string_view, TerminalGraphics> graphics_names[] = {
    {"auto", TerminalGraphics::automatic},
    {"kitty", TerminalGraphics::kitty},
    {"sixel", TerminalGraphics::sixel},
    {"symbols", TerminalGraphics::symbols}};
constexpr std::pair<std::string_view, SymbolSet> symbol_names[] = {
    {"quadrants", SymbolSet::quadrants},
    {"sextants", SymbolSet::sextants},
    {"halves", SymbolSet::halves}};

}  // namespace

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
        std::optional<std::string_view> value;
        if (const auto equals = argument.find('=');
            argument.starts_with("--") && equals != argument.npos) {
            name = argument.substr(0, equals);
            value = argument.substr(equals + 1);
        }
        // Options with a value take it after '=' or as the next argument.
        auto take_value = [&]() -> std::string_view {
            if (value) return *value;
            if (i + 1 >= arguments.size())
                throw UsageError("option '" + std::string(name) + "' needs a value");
            return arguments[++i];
        };
        auto no_value = [&] {
            if (value) throw UsageError("option '" + std::string(name) + "' takes no value");
        };
        if (name == "--help" || name == "-h") {
            no_value();
            options.request = Request::help;
        } else if (name == "--version") {
            no_value();
            options.request = Request::version;
        } else if (name == "--display") {
            options.display = parse_choice(name, take_value(), display_names);
        } else if (name == "--terminal-graphics") {
            options.terminal_graphics = parse_choice(name, take_value(), graphics_names);
        } else if (name == "--terminal-symbols") {
            options.terminal_symbols = parse_choice(name, take_value(), symbol_names);
        } else if (name == "--fps") {
            options.frames_per_second =
                parse_whole_number(name, take_value(), max_frames_per_second);
        } else if (name == "--gif-loop") {
            options.gif_plays = parse_whole_number(name, take_value(), max_gif_plays);

        } else if (name == "--record") {
            add_recording(options.record, take_value());
        } else if (name == "--fullscreen") {
            no_value();
            options.fullscreen = true;
        } else if (name == "--no-graphics") {
            no_value();
            options.graphics = GraphicsModes::absent;
        } else if (argument.starts_with("-")) {
            throw UsageError("unknown option '" + std::string(argument) + "'");
        } else {
            throw UsageError("unexpected argument '" + std::string(argument) + "'");
        }
    }
    return options;
}

std::string help_text() {
    return "Usage: zorblane [OPTION]...\n"
           "A wire-frame pyramid turning on the 320 x 200 VGA screen, on an emulated adapter.\n"
           "Press a digit 1 to 9 at the prompt to set the speed, and Escape to end the animation.\n"
           "\n"
           "  --display=NAME   where to show the demo: auto (the default), window, terminal\n"
           "                   or headless; auto opens a window in a graphical session, else\n"
           "                   uses the terminal when standard output is one, else headless\n"
           "  --fullscreen     start the window full screen (Alt+Enter or F11 toggle it)\n"
           "  --fps=N          show at most N frames a second (default 70, the refresh rate of\n"
           "                   the 320 x 200 mode; 0 for no pacing); headless is unpaced unless\n"
           "                   this is given\n"
           "  --record=PATH    record what is shown: FILE.gif (animated GIF), FILE.mp4,\n"
           "                   .webm, .mkv, .mov or .avi (through ffmpeg), or a FOLDER (no\n"
           "                   ending, or ending in '/') of numbered PNG files (000001.png,\n"
           "                   ...); endings in any case; may be given more than once\n"
           "  --gif-loop=N     play a recorded GIF N times (default 0: for ever)\n"

           "  --no-graphics    run on an adapter without the graphics modes\n"
           "  --terminal-graphics=auto|kitty|sixel|symbols\n"
           "                   how the terminal shows the 320 x 200 picture (auto: the best it\n"
           "                   answers to, block symbols when it offers no graphics)\n"
           "  --terminal-symbols=quadrants|sextants|halves\n"
           "                   the block symbols to draw it with (auto: sextants where the\n"
           "                   terminal draws them, else quadrants)\n"
           "  -h, --help       show this help and exit\n"
           "      --version    show the version and exit\n"
           "\n"
           "Keys from a file or pipe are taken one byte a key; the demo ends when they run out.\n"
           "Ctrl+F5 saves the screen as zorblane-NNNN.png in the current directory.\n"
           "Exit status: 0 when the demo ran (however it ended) and every recording is complete,\n"
           "1 when a recording could not be made or completed, 2 for a bad command line.\n";
}

std::string version_text() {
    return "zorblane 0.1.0\n";
}

}  // namespace zorblane
