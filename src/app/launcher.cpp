// SPDX-License-Identifier: GPL-2.0-or-later
// From the command line to a running demo.
#include "app/launcher.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include "app/help_text.h"
#include "app/messages.h"
#include "app/options.h"
#include "demo/icon_picture.h"
#include "demo/sequence.h"
#include "display/common/ending_signals.h"
#include "display/common/environment_variable.h"
#include "display/common/standard_output.h"
#include "display/headless/headless_display.h"
#include "display/recording/recorder.h"
#include "display/recording/recording_display.h"
#include "display/recording/recording_format.h"
#include "display/recording/recording_target.h"
#include "display/terminal/plain_text_display.h"
#include "display/terminal/probe/cursor_addressing.h"
#include "display/terminal/probe/terminal_report.h"
#include "display/terminal/terminal_display.h"
#include "display/terminal/text_for_terminal.h"
#include "display/window/window_display.h"
#include "screen/screen_snapshot.h"

namespace zorblane {
namespace {

bool graphical_session() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

// The frames a second a display shows. Chosen by name, the headless display runs unpaced unless
// asked; otherwise every display paces, so that the prompt idles instead of spinning.
int pace_of(const Options& options) {
    return options.frames_per_second.value_or(
        options.display == DisplayChoice::headless ? 0 : default_frames_per_second);
}

bool records_to_standard_output(const Options& options) {
    return std::find(options.record.begin(), options.record.end(), "-") != options.record.end();
}

// The window's icons: a window manager takes the size nearest its task bar's or switcher's and
// scales it; a 64-pixel icon scaled to 16 or 24 loses its one-pixel lines to the black.
constexpr int window_icon_sizes[] = {16, 24, 32, 48, 64};

// The words for a standard output that is no terminal, and for why it may be none.
constexpr std::string_view output_is_no_terminal = "standard output is not a terminal";
constexpr std::string_view ssh_t_hint = " (ssh -t gives one)";

// Why the terminal gets plain lines: one line, so that "Illegal function call" is no mystery.
std::string plain_lines_reason(const char* term) {
    const std::string ending = ": the text screens as plain lines, without the graphics modes";
    if (!isatty(1)) return std::string(output_is_no_terminal) + std::string(ssh_t_hint) + ending;
    if (!term || !*term) return "TERM is not set" + ending;
    return "TERM=" + std::string(term) + " cannot move the cursor" + ending;
}

// The terminal display's options the command line chooses; the pace is left to the caller.
TerminalOptions terminal_options(const Options& options) {
    TerminalOptions terminal;
    terminal.graphics = options.terminal_graphics;
    terminal.symbols = options.terminal_symbols;
    terminal.colours = options.terminal_colours;
    return terminal;
}

// Throws WindowUnavailable when a window was asked for by name and none opens.
std::unique_ptr<Display> open_display(const Options& options) {
    const int pace = pace_of(options);
    DisplayChoice choice = options.display;
    if (choice == DisplayChoice::window ||
        (choice == DisplayChoice::automatic && graphical_session())) {
        try {
            WindowSettings settings;
            settings.frames_per_second = pace;
            settings.mode = options.fullscreen ? WindowMode::fullscreen : WindowMode::windowed;
            settings.choice =
                choice == DisplayChoice::window ? WindowChoice::by_name : WindowChoice::automatic;
            for (const int size : window_icon_sizes) settings.icons.push_back(icon_image(size));
            return std::make_unique<WindowDisplay>(settings);
        } catch (const WindowUnavailable& error) {
            if (choice == DisplayChoice::window) throw;
            // The next display follows; a server that hung or lied for a while is worth saying.
            if (error.failure() == WindowFailure::alarming)
                report(std::string("cannot use the window: ") + error.what());
        }
    }
    if (choice == DisplayChoice::automatic) {
        choice = isatty(1) ? DisplayChoice::terminal : DisplayChoice::headless;
        if (choice == DisplayChoice::headless && options.record.empty()) {
            // zorblane | cat: a terminal is at hand, but standard output goes elsewhere.
            const bool terminal_at_hand = isatty(0) || isatty(2);
            // ssh host zorblane: ssh without -t gives pipes alone, and the person who typed it
            // would see nothing and not know why. With no terminal anywhere and no ssh
            // connection, a script or a service started it, chose what it gets, and keeps its
            // standard error for real errors; ssh -t host 'zorblane | cat' has a terminal.
            const bool ssh_without_terminal =
                !terminal_at_hand && !environment_variable("SSH_CONNECTION").empty();
            if (terminal_at_hand) {
                report(std::string(output_is_no_terminal) +
                       ": running headless, nothing is shown (--record=PATH keeps the screens, "
                       "--display=window opens a window)");
            } else if (ssh_without_terminal) {
                report(std::string(output_is_no_terminal) + std::string(ssh_t_hint) +
                       ": running headless, nothing is shown (--record=PATH keeps the screens)");
            }
        }
    }
    if (choice == DisplayChoice::headless) {
        return std::make_unique<HeadlessDisplay>(pace, records_to_standard_output(options)
                                                           ? ConsoleDestination::standard_error
                                                           : ConsoleDestination::standard_output);
    }
    const char* term = std::getenv("TERM");
    if (!has_cursor_addressing(term ? term : "")) {
        if (!(term && std::string_view(term) == "dumb" && isatty(1)))
            report(plain_lines_reason(term));
        return std::make_unique<PlainTextDisplay>(pace);
    }
    TerminalOptions terminal = terminal_options(options);
    terminal.frames_per_second = pace;
    return std::make_unique<TerminalDisplay>(terminal);
}

// Whether whoever started the program closed its standard output.
enum class OutputClosed { no, yes };

// A descriptor 0, 1 or 2 closed by whoever started the program would be taken by the next file
// opened, a recording's for one, and the terminal's output or an error report would go into it.
OutputClosed open_missing_standard_descriptors() {
    OutputClosed output = OutputClosed::no;
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        if (fcntl(descriptor, F_GETFD) >= 0 || errno != EBADF) continue;
        if (descriptor == 1) output = OutputClosed::yes;
        // The lowest free descriptor, so this very one.
        const int opened = open("/dev/null", descriptor == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != descriptor) close(opened);
    }
    return output;
}

// The status to end with: 1 with one line when a write to standard output failed.
int output_status(int status) {
    if (const int error = standard_output_error()) {
        report(std::string("cannot write to standard output: ") + std::strerror(error));
        return 1;
    }
    return status;
}

// The options, or nothing when the command line is wrong, with the reason reported.
std::optional<Options> parsed_options(int argc, char** argv) {
    try {
        std::vector<std::string_view> arguments(argv + 1, argv + argc);
        return parse_options(arguments);
    } catch (const UsageError& error) {
        report(std::string(error.what()) + " (try 'zorblane --help')");
        return std::nullopt;
    }
}

int write_terminal_report(const Options& options) {
    write_standard_output("zorblane " ZORBLANE_VERSION " terminal report\n" +
                          report_terminal(terminal_options(options)));
    return output_status(0);
}

RecordingSettings recording_settings(const Options& options) {
    RecordingSettings settings;
    settings.frames_per_second =
        pace_of(options) > 0 ? pace_of(options) : default_frames_per_second;
    settings.gif_plays = options.gif_plays;
    settings.ffmpeg_log = options.ffmpeg_log;
    settings.replacing = options.replacing;
    settings.stream_format = options.record_format;
    return settings;
}

// Why the recordings asked for may not start, in one line; nothing when they may. Every
// destination is looked at here, before anything is recorded, so that a run is never made only
// to be lost at its end.
std::optional<std::string> recording_refusal(const Options& options,
                                             const RecordingSettings& settings,
                                             OutputClosed output_closed) {
    if (records_to_standard_output(options)) {
        // The recording's bytes would reach the terminal, or the terminal's the recording; a
        // closed output is /dev/null by now, which would take the whole run and keep nothing.
        const char* conflict =
            output_closed == OutputClosed::yes ? "it was closed; send it to a file or a pipe"
            : isatty(1) ? "standard output is a terminal; send it to a file or a pipe"
            : options.display == DisplayChoice::terminal ? "the terminal display writes there too"
                                                         : nullptr;
        if (conflict) return std::string("cannot record to standard output: ") + conflict;
    }
    for (const std::string& destination : options.record)
        if (std::optional<std::string> refusal = target_refusal(destination, settings))
            return refusal;
    if (settings.replacing == Replacing::refused) {
        for (const std::string& destination : options.record) {
            const std::string in_the_way = file_in_the_way(destination, settings);
            if (!in_the_way.empty())
                return in_the_way + " exists; --overwrite lets --record=" + destination +
                       " replace it";
        }
    }
    return std::nullopt;
}

// How the message of a signal that abandons the run names a destination and tells whether it
// was complete (common/ending_signals.h), by the names its files are shown by.
std::unique_ptr<NamedRecording> named_recording(const std::string& destination) {
    if (destination == "-")
        return std::make_unique<NamedRecording>(RecordingShape::stream, "standard output", "");
    const std::filesystem::path path(destination);
    if (recording_format_of(destination).value_or(RecordingFormat::frame_folder) ==
        RecordingFormat::frame_folder) {
        const std::string timing(frame_timing_name);
        return std::make_unique<NamedRecording>(RecordingShape::folder, destination,
                                                path == "." ? timing : (path / timing).string());
    }
    const std::filesystem::path folder = path.parent_path();
    const std::string shown = folder.empty() || folder == "." ? path.filename().string()
                                                              : (folder / path.filename()).string();
    return std::make_unique<NamedRecording>(RecordingShape::file, shown, shown);
}

struct Recorders {
    std::vector<std::unique_ptr<Recorder>> opened;
    std::vector<std::unique_ptr<NamedRecording>> named;
    // Not 0 when they could not all be opened, the reason reported: 2 when the command line asks
    // for what may not be, 1 when a recording cannot start.
    int failure_status = 0;
};

Recorders set_up_recorders(const Options& options, OutputClosed output_closed) {
    const RecordingSettings settings = recording_settings(options);
    Recorders recorders;
    if (const std::optional<std::string> refusal =
            recording_refusal(options, settings, output_closed)) {
        report(*refusal + " (try 'zorblane --help')");
        recorders.failure_status = 2;
        return recorders;
    }
    for (const std::string& destination : options.record) {
        recorders.named.push_back(named_recording(destination));
        try {
            recorders.opened.push_back(open_recorder(destination, settings));
        } catch (const RecordingError& error) {
            report(error.what());
            recorders.failure_status = 1;
            return recorders;
        }
    }
    return recorders;
}

// Around the shown display: the recordings, and the run's end at its limit.
std::unique_ptr<RecordingDisplay> recording_display(
    const Options& options, Display& shown, std::vector<std::unique_ptr<Recorder>> recorders) {
    RunLimit limit = options.limit;
    // Only keys that are all piped leave the run going until the limit; others have their own ends.
    if (shown.key_supply() == KeySupply::all_piped)
        limit.keys_end = KeysEnd::nothing_before_the_limit;
    // A display that does not pace records at the nominal rate, else by the clock.
    const RecordingClock clock =
        pace_of(options) == 0 ? RecordingClock::nominal : RecordingClock::wall;
    return std::make_unique<RecordingDisplay>(
        shown, std::move(recorders), clock,
        options.frames_per_second.value_or(default_frames_per_second), limit);
}

// What a run leaves for once its display has given the terminal back.
struct RunOutcome {
    int exit_code = 0;
    std::optional<ScreenSnapshot> final_text_screen;  // of a run shown in a window
    std::vector<std::string> notes;                   // the display's
    std::vector<std::string> recording_errors;
};

// Nothing when the window asked for cannot be opened, with the reason reported.
std::optional<RunOutcome> run(const Options& options,
                              std::vector<std::unique_ptr<Recorder>> recorders,
                              std::optional<HeldEndingSignals>& held) {
    std::unique_ptr<Display> shown;
    try {
        shown = open_display(options);
    } catch (const WindowUnavailable& error) {
        report(std::string("cannot open a window: ") + error.what());
        return std::nullopt;
    }
    if (held) held->hold_again();  // over the terminal session's handlers, if it has any
    Display* display = shown.get();
    std::unique_ptr<RecordingDisplay> recording;
    if (!recorders.empty() || options.limit.seconds || options.limit.frames) {
        recording = recording_display(options, *shown, std::move(recorders));
        display = recording.get();
    }
    const GraphicsModes graphics = options.graphics == GraphicsModes::available
                                       ? display->graphics_modes()
                                       : GraphicsModes::absent;
    VgaAdapter adapter(graphics);
    RunOutcome outcome;
    outcome.exit_code = run_demo(adapter, *display);
    if (recording) outcome.recording_errors = recording->errors();
    // Started from a menu, nothing will show the final text screen once the window closes:
    // the window keeps it until the person is done with it. Keys piped in by a script, a
    // failed recording or an ending signal end the run as before.
    if (!isatty(1) && outcome.recording_errors.empty())
        display->hold_final_screen([&held] { return held && HeldEndingSignals::received() != 0; });
    if (display->shown_in() == ShownIn::own_window && is_text_mode(adapter.mode()))
        outcome.final_text_screen.emplace(adapter.view());
    outcome.notes = display->notes();
    return outcome;
}

// Once the display has given the terminal back, so that it all stays readable.
void print_after_run(const RunOutcome& outcome) {
    // A window has closed by now: the terminal it was started from keeps the final text screen,
    // as it would after a run in the terminal itself.
    if (outcome.final_text_screen && isatty(1))
        write_standard_output(text_for_terminal(outcome.final_text_screen->view()));
    for (const std::string& note : outcome.notes) report(note);
    for (const std::string& error : outcome.recording_errors) report(error);
}

// A script must be able to tell that a file it asked for is missing or incomplete: status 1 says
// so, also after a signal; a run a signal ended with every recording complete ends of that signal.
int status_after_run(const RunOutcome& outcome, std::optional<HeldEndingSignals>& held) {
    if (!outcome.recording_errors.empty()) return output_status(1);
    if (const int signal_number = held ? HeldEndingSignals::received() : 0) {
        std::fflush(nullptr);
        held.reset();
        end_by_signal(signal_number);
    }
    return output_status(outcome.exit_code);
}

// Out of memory the usual report could not be made: the line is written as it stands.
void report_out_of_memory() {
    constexpr std::string_view line = "zorblane: out of memory\n";
    [[maybe_unused]] const ssize_t written = ::write(2, line.data(), line.size());
}

int launch_run(int argc, char** argv) {
    const OutputClosed output_closed = open_missing_standard_descriptors();
    const std::optional<Options> options = parsed_options(argc, argv);
    if (!options) return 2;
    switch (options->request) {
        case Request::terminal_report:
            return write_terminal_report(*options);
        case Request::help:
        case Request::version:
            write_standard_output(options->request == Request::help ? help_text() : version_text());
            return output_status(0);
        case Request::run:
            break;
    }

    // A closed output, or a recording past the file size limit, must end the program through a
    // failed write, not kill it on the spot; set before ffmpeg starts, so that it inherits that.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);

    // From here on Ctrl-C and the like finish the recordings before they end the program.
    std::optional<HeldEndingSignals> held;
    if (!options->record.empty()) held.emplace();

    Recorders recorders = set_up_recorders(*options, output_closed);
    if (recorders.failure_status) return recorders.failure_status;
    const std::optional<RunOutcome> outcome = run(*options, std::move(recorders.opened), held);
    if (!outcome) return 1;
    print_after_run(*outcome);
    return status_after_run(*outcome, held);
}

}  // namespace

int launch(int argc, char** argv) {
    // Anywhere, under a memory limit (ulimit -v): the displays have given the terminal back on
    // the way here, their restore allocating nothing.
    try {
        return launch_run(argc, argv);
    } catch (const std::bad_alloc&) {
        report_out_of_memory();
        return 1;
    }
}

}  // namespace zorblane
