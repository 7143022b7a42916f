// SPDX-License-Identifier: GPL-2.0-or-later
// Benchmarks of the pieces a frame passes through, from the frame step to each display's and
// recorder's work on it. Not part of the tests: run them with scripts/bench.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <vector>

#include "demo/palette_pulse.h"
#include "demo/pyramid_frame.h"
#include "demo/sequence.h"
#include "display/common/png_file.h"
#include "display/recording/gif_recorder.h"
#include "display/terminal/picture/kitty_picture.h"
#include "display/terminal/picture/picture_sampling.h"
#include "display/terminal/picture/sixel_picture.h"
#include "display/terminal/picture/symbol_picture.h"
#include "display/terminal/text/cell_writer.h"
#include "display/window/sharp_scaler.h"
#include "plain_demo.h"
#include "screen/line.h"
#include "screen/vga_adapter.h"

namespace zorblane {
namespace {

// Sixels and kitty images are placed by the cursor, whatever the terminal's width.
constexpr int terminal_columns = 80;

// The graphics screen as the demo has it a few hundred frames in.
struct AnimatedScreen {
    // Pixels and palette carry over from step to step, since each frame erases the edges of the
    // one before.
    VgaAdapter adapter;
    PyramidState pyramid;
    PulseState pulse = pulse_start;
    float angle = 1;

    AnimatedScreen() {
        // The screen must be prepared before the first step draws on it.
        prepare_graphics_screen(adapter);
        // These frames run in the constructor, ahead of the callers' timing loops, so they are not
        // in the measured time.
        for (int frame = 0; frame < 300; ++frame) step();
    }
    // Both steps run before the angle advances, so the first frame is at angle 1. No angle limit
    // is tested here, so a benchmark may run as many iterations as the library asks for.
    void step() {
        frame_step(adapter, pyramid, angle);
        pulse_step(adapter, pulse);
        angle = next_angle(angle, 0.125f);
    }
};

void frame_and_pulse_step(benchmark::State& state) {
    AnimatedScreen screen;
    for (auto _ : state) {
        screen.step();
        // Makes the pixels count as used, so that the compiler cannot drop the drawing as having
        // no effect.
        benchmark::DoNotOptimize(screen.adapter.framebuffer().pixels().data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(frame_and_pulse_step)->Name("frame_and_pulse_step/fast");

// The same frames by the rules written straight: the baseline.
void plain_frame_and_pulse_step(benchmark::State& state) {
    // Start angle, speed and the 300 untimed frames match AnimatedScreen; change them together or
    // the fast and plain figures no longer cover the same work.
    plain::Screen screen = plain::prepared_screen();
    FrameGeometry previous;
    PulseState pulse = pulse_start;
    float angle = 1;
    const auto step = [&] {
        plain::frame_step(screen, previous, angle);
        plain::pulse_step(screen, pulse);
        angle = next_angle(angle, 0.125f);
    };
    for (int frame = 0; frame < 300; ++frame) step();
    for (auto _ : state) {
        step();
        benchmark::DoNotOptimize(screen.pixels.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(plain_frame_and_pulse_step)->Name("frame_and_pulse_step/plain");

// The pyramid's edges at many angles: the lines the frame loop draws.
std::vector<std::array<int, 4>> pyramid_lines() {
    std::vector<std::array<int, 4>> lines;
    // Steps of 0.1 from 1 to 7.3 cover about one full turn, 6.28 radians, so the lines take in the
    // slopes of a whole cycle.
    for (float angle = 1; angle < 7.3f; angle += 0.1f) {
        for (const Edge& edge : frame_edges(frame_geometry(angle))) {
            // Rounding happens here, outside the timed loop, so line_rule measures the drawing
            // between whole pixels and not the conversion.
            lines.push_back({static_cast<int>(std::lrint(edge.from.x)),
                             static_cast<int>(std::lrint(edge.from.y)),
                             static_cast<int>(std::lrint(edge.to.x)),
                             static_cast<int>(std::lrint(edge.to.y))});
        }
    }
    return lines;
}

// The drawing function is a template argument, so each rule gets its own loop, over the same lines
// in the same order.
template <void (*draw)(Framebuffer&, int, int, int, int, std::uint8_t)>
void line_rule(benchmark::State& state) {
    Framebuffer screen(320, 200);
    const auto lines = pyramid_lines();
    std::size_t next = 0;
    for (auto _ : state) {
        // Wraps round to the first line after the last; the list must not be empty, or the
        // remainder would divide by zero.
        const auto& line = lines[next++ % lines.size()];
        draw(screen, line[0], line[1], line[2], line[3], 9);
        benchmark::DoNotOptimize(screen.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(line_rule<draw_line>)->Name("line_rule/fast");
BENCHMARK(line_rule<draw_line_plain>)->Name("line_rule/plain");

void mode_13_text(benchmark::State& state) {
    VgaAdapter adapter;
    adapter.set_screen_mode(13);
    adapter.set_color(14);
    for (auto _ : state) {
        // Printing a line moves the cursor on, so it is set back each time to keep every iteration
        // on the same row.
        adapter.locate(14, 10);
        adapter.print_line(credit_text);
        benchmark::DoNotOptimize(adapter.framebuffer().pixels().data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(mode_13_text);

// The window's work on a frame: palette to colours and sharp scaling to the window's size.
void window_scaling(benchmark::State& state) {
    AnimatedScreen screen;
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    std::vector<std::uint32_t> argb(static_cast<std::size_t>(width) * height);
    SharpScaler scaler;
    for (auto _ : state) {
        scaler.scale(screen.adapter.framebuffer().pixels().data(), 320, 200,
                     screen.adapter.view().colours, argb.data(), width, height, width * 4);
        benchmark::DoNotOptimize(argb.data());
    }
    state.SetItemsProcessed(state.iterations());
}
// The window's usual pictures: 960 x 720, the default 1280 x 960 on a 1080p desktop, 1080p full
// screen (1440 x 1080), 4K full screen (2880 x 2160), and 1600 x 1200, whole multiples both ways.
BENCHMARK(window_scaling)
    ->Args({960, 720})
    ->Args({1280, 960})
    ->Args({1440, 1080})
    ->Args({2880, 2160})
    ->Args({1600, 1200});

// Renders one unchanging frame, so this is the cost of choosing symbols without the frame step or
// the writing of bytes.
void terminal_symbols(benchmark::State& state) {
    AnimatedScreen screen;
    const int columns = static_cast<int>(state.range(0)), rows = static_cast<int>(state.range(1));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            render_symbols(screen.adapter.view(), SymbolSet::quadrants, columns, rows));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(terminal_symbols)->Args({67, 25})->Args({160, 60});

// Symbols for the next frame and the bytes that bring the terminal up to date with them.
void terminal_cell_diff(benchmark::State& state) {
    AnimatedScreen screen;
    const int columns = static_cast<int>(state.range(0)), rows = static_cast<int>(state.range(1));
    // One writer serves the whole run, because it can leave out unchanged cells only by knowing
    // what it wrote before. A new one for each frame would measure full redraws.
    CellWriter writer(ColourDepth::direct);
    std::string out;
    std::size_t bytes = 0;
    for (auto _ : state) {
        // The step is inside the timed loop, so its cost is part of this result;
        // frame_and_pulse_step/fast shows how much that is.
        screen.step();
        // Emptied for each frame, so that out.size() below counts this frame's bytes alone.
        out.clear();
        writer.write(render_symbols(screen.adapter.view(), SymbolSet::quadrants, columns, rows), 0,
                     0, columns, out);
        bytes += out.size();
    }
    state.SetItemsProcessed(state.iterations());
    // An average over all iterations, including the first write, which has no earlier frame to
    // build on. Short runs therefore show a higher figure.
    state.counters["bytes_per_frame"] =
        benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(state.iterations()));
}
BENCHMARK(terminal_cell_diff)->Args({67, 25})->Args({160, 60});

// The terminal's picture for each next frame, at the picture's size in pixels (80 x 25 cells of
// 8 x 16, and about 1000 x 750).
template <typename Picture>
void terminal_picture(benchmark::State& state) {
    AnimatedScreen screen;
    PictureLayout layout;
    layout.columns = 67;
    layout.rows = 25;
    layout.pixel_width = static_cast<int>(state.range(0));
    layout.pixel_height = static_cast<int>(state.range(1));
    Picture picture;
    std::string out;
    std::size_t bytes = 0;
    for (auto _ : state) {
        screen.step();
        out.clear();
        picture.render(screen.adapter.view(), layout, terminal_columns, out);
        bytes += out.size();
    }
    state.counters["bytes_per_frame"] =
        benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(state.iterations()));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(terminal_picture<SixelPicture>)
    ->Name("sixel_picture")
    ->Args({536, 400})
    ->Args({1000, 750});
BENCHMARK(terminal_picture<KittyPicture>)
    ->Name("kitty_picture")
    ->Args({536, 400})
    ->Args({1000, 750});

void picture_resampling(benchmark::State& state) {
    AnimatedScreen screen;
    // The same 536 x 400 as the smaller terminal pictures, so the figures can be set side by side.
    for (auto _ : state) benchmark::DoNotOptimize(resample(screen.adapter.view(), 536, 400));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(picture_resampling);

void png_encoding(benchmark::State& state) {
    AnimatedScreen screen;
    const auto path = std::filesystem::temp_directory_path() / "zorblane-bench.png";
    // Conversion, encoding and writing the file are all timed. Every iteration writes the same
    // path, so one removal at the end is enough.
    for (auto _ : state) write_png(path, image_of(screen.adapter.view()));
    std::filesystem::remove(path);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(png_encoding);

void gif_encoding(benchmark::State& state) {
    AnimatedScreen screen;
    const auto path = std::filesystem::temp_directory_path() / "zorblane-bench.gif";
    {
        // The inner block destroys the recorder before the file's size is read below, so the size
        // is that of a closed recording.
        GifRecorder recorder(path, 25);
        double seconds = 0;
        for (auto _ : state) {
            screen.step();
            // Time advances before it is passed, so the first frame is at 0.04 s. Steps of 0.04 s
            // match the 25 given to the recorder.
            recorder.record(screen.adapter.view(), seconds += 0.04);
        }
        // Runs after the timed loop: its time is not measured, but the bytes it writes count in
        // bytes_per_frame.
        recorder.finish(screen.adapter.view(), seconds + 0.04);
    }
    // The size must be read before the file is removed.
    state.counters["bytes_per_frame"] =
        benchmark::Counter(static_cast<double>(std::filesystem::file_size(path)) /
                           static_cast<double>(state.iterations()));
    std::filesystem::remove(path);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(gif_encoding);

}  // namespace
}  // namespace zorblane

// Defines main, so it stands outside the namespaces; it runs the benchmarks registered above.
BENCHMARK_MAIN();
