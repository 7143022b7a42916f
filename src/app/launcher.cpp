// From the command line to a running demo.
#include "app/launcher.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "app/options.h"
#include "demo/sequence.h"
#include "display/headless_display.h"
#include "display/recorder.h"
#include "display/recording_display.h"
#include "display/terminal/cursor_addressing.h"
#include "display/terminal/plain_text_display.h"
#include "display/terminal/terminal_display.h"

namespace zorblane {
namespace {

std::unique_ptr<Display> open_display(const Options& options) {
    DisplayChoice choice = options.display;
    if (choice == DisplayChoice::automatic) {
        choice = isatty(1) ? DisplayChoice::terminal : DisplayChoice::headless;
    }
    // Chosen by name, the headless display runs unpaced unless asked; otherwise every display
    // paces, so that the prompt idles instead of spinning.
    const int pace = options.frames_per_second.value_or(
        options.display == DisplayChoice::headless ? 0 : default_frames_per_second);
    if (choice == DisplayChoice::headless) return std::make_unique<HeadlessDisplay>(pace);
    const char* term = std::getenv("TERM");
    if (!has_cursor_addressing(term ? term : "")) return std::make_unique<PlainTextDisplay>(pace);
    TerminalOptions terminal;
    terminal.frames_per_second = pace;
    terminal.graphics = options.terminal_graphics;
    terminal.symbols = options.terminal_symbols;
    return std::make_unique<TerminalDisplay>(terminal);
}

}  // namespace

int launch(int argc, char** argv) {
    Options options;
    try {
        std::vector<std::string_view> arguments(argv + 1, argv + argc);
        options = parse_options(arguments);
    } catch (const UsageError& error) {
        std::fprintf(stderr, "zorblane: %s (try 'zorblane --help')\n", error.what());
        return 2;
    }
    if (options.request == Request::help) {
        std::fputs(help_text().c_str(), stdout);
        return 0;
    }
    if (options.request == Request::version) {
        std::fputs(version_text().c_str(), stdout);
        return 0;
    }

    std::unique_ptr<Recorder> recorder;
    if (options.record) {
        try {
            recorder = open_recorder(*options.record);
        } catch (const RecordingError& error) {
            std::fprintf(stderr, "zorblane: %s\n", error.what());
            return 1;
        }
    }

    // A closed output must end the program through a failed write, not kill it on the spot.
    std::signal(SIGPIPE, SIG_IGN);

    std::unique_ptr<Display> shown = open_display(options);
    Display* display = shown.get();
    std::unique_ptr<RecordingDisplay> recording;
    if (recorder) {
        recording = std::make_unique<RecordingDisplay>(*display, std::move(recorder));
        display = recording.get();
    }
    const GraphicsModes graphics = options.graphics == GraphicsModes::available
                                       ? display->graphics_modes()
                                       : GraphicsModes::absent;
    VgaAdapter adapter(graphics);
    return run_demo(adapter, *display);
}

}  // namespace zorblane
