// From the command line to a running demo.
#include "app/launcher.h"

#include <csignal>
#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

#include "app/options.h"
#include "demo/sequence.h"
#include "display/headless_display.h"
#include "display/recorder.h"
#include "display/recording_display.h"

namespace zorblane {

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

    // Chosen by name, the headless display runs unpaced unless asked; as the automatic choice it
    // paces like any display, so that the prompt idles instead of spinning.
    const int default_pace =
        options.display == DisplayChoice::headless ? 0 : default_frames_per_second;
    HeadlessDisplay headless(options.frames_per_second.value_or(default_pace));
    Display* display = &headless;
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
