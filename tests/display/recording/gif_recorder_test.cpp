// SPDX-License-Identifier: GPL-2.0-or-later
// The animated GIF: merged delays that add up, long ones split, the final screen's hold, and
// pictures that equal the PNG frames of the same run, colour by colour, once each image is drawn
// over the last as a player draws it. Delays are summed from the file as giflib reads it back.
#include "display/recording/gif_recorder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <numeric>

#include "display/common/png_file.h"
#include "display/recording/canvas.h"
#include "screen/vga_adapter.h"
#include "support/gif_reader.h"
#include "support/scratch_files.h"

namespace zorblane {
namespace {

namespace fs = std::filesystem;

fs::path scratch(const std::string& name) {
    return testing::fresh_folder("gif", name);
}

// The colours a picture shows, pixel by pixel.
std::vector<Rgb8> colours_of(const IndexedImage& image) {
    std::vector<Rgb8> colours;
    for (const std::uint8_t pixel : image.pixels) colours.push_back(image.palette[pixel]);
    return colours;
}

int total(const std::vector<testing::GifFrame>& frames) {
    return std::accumulate(
        frames.begin(), frames.end(), 0,
        [](int sum, const testing::GifFrame& frame) { return sum + frame.delay_centiseconds; });
}

TEST(GifRecorder, MergesFramesTooShortForPlayersAndKeepsTheRunsLength) {
    const fs::path path = scratch("merge") / "run.gif";
    VgaAdapter adapter;
    adapter.set_screen_mode(13);
    {
        GifRecorder recorder(path, 70, 1);
        // 71 presents at 70 a second, each a new picture, then the final screen.
        for (int frame = 0; frame <= 70; ++frame) {
            adapter.set_palette(5, frame % 64);
            adapter.draw_line(0, 0, 0, 0, 5);
            recorder.record(adapter.view(), frame / 70.0);
        }
        adapter.set_palette(5, 63);
        recorder.finish(adapter.view(), 71 / 70.0);
        EXPECT_FALSE(fs::exists(path.string() + ".partial"));
    }
    const auto frames = testing::read_gif(path);
    ASSERT_GT(frames.size(), 20u);
    for (const auto& frame : frames) EXPECT_GE(frame.delay_centiseconds, 2);
    // From the first present to the last, plus one frame's time (2 cs) for the last.
    EXPECT_EQ(total(frames), 101 + 2);
    EXPECT_EQ(testing::read_gif_pictures(path).back().at(0, 0), (Rgb8{255, 0, 0}))
        << "the newest picture is the one kept";
}

TEST(GifRecorder, StretchesTheDelayOverUnchangedPresents) {
    const fs::path path = scratch("unchanged") / "run.gif";
    VgaAdapter adapter;
    {
        GifRecorder recorder(path, 25, 1);
        for (int frame = 0; frame < 10; ++frame) recorder.record(adapter.view(), frame * 0.04);
        adapter.print_item("x");
        recorder.finish(adapter.view(), 0.40);
    }
    const auto frames = testing::read_gif(path);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].delay_centiseconds, 40);
    EXPECT_EQ(frames[1].delay_centiseconds, 4);
    EXPECT_EQ(frames[0].image.width, 640);
    EXPECT_LE(frames[1].image.width * frames[1].image.height, 8 * 16)
        << "only the letter's cell is drawn again";
}

// A GIF of a blank screen for half a second, then one with a letter, to be played plays times.
void write_two_screens(const fs::path& path, int plays) {
    VgaAdapter adapter;
    GifRecorder recorder(path, 70, plays);
    recorder.record(adapter.view(), 0);
    adapter.print_item("x");
    recorder.finish(adapter.view(), 0.5);
}

TEST(GifRecorder, LoopsForEverUnlessToldHowOftenToPlay) {
    const struct {
        int plays;
        std::optional<int> loop_count;
    } cases[] = {{0, 0}, {1, std::nullopt}, {2, 1}, {3, 2}, {65536, 65535}};
    for (const auto& test : cases) {
        const fs::path path = scratch("loop") / "run.gif";
        write_two_screens(path, test.plays);
        EXPECT_EQ(testing::read_gif_loop_count(path), test.loop_count) << test.plays << " plays";
        EXPECT_EQ(testing::read_gif(path).size(), 2u);
    }
}

TEST(GifRecorder, HoldsTheFinalScreenOfALoopingGifLongEnoughToRead) {
    const struct {
        int plays;
        int final_delay;
    } cases[] = {{0, looping_final_centiseconds}, {2, looping_final_centiseconds}, {1, 2}};
    for (const auto& test : cases) {
        const fs::path path = scratch("hold") / "run.gif";
        write_two_screens(path, test.plays);
        const auto frames = testing::read_gif(path);
        ASSERT_EQ(frames.size(), 2u);
        EXPECT_EQ(frames[0].delay_centiseconds, 50) << test.plays << " plays";
        EXPECT_EQ(frames[1].delay_centiseconds, test.final_delay) << test.plays << " plays";
    }
}

TEST(GifRecorder, SplitsAWaitLongerThanAGifDelayCanSay) {
    const fs::path path = scratch("long") / "run.gif";
    VgaAdapter adapter;
    adapter.set_color(14);
    adapter.print_item("x");  // the corner stays black: the split frames repeat it
    {
        GifRecorder recorder(path, 70, 1);
        recorder.record(adapter.view(), 0);
        recorder.record(adapter.view(), 670);  // the prompt, waiting for 11 minutes and more
        adapter.print_item("y");
        recorder.finish(adapter.view(), 1400.5);
    }
    const auto frames = testing::read_gif(path);
    // 140,050 cs of the first screen: 65,535 + 65,535 + 8,980; then the second for 2.
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[0].delay_centiseconds, 65535);
    EXPECT_EQ(frames[1].delay_centiseconds, 65535);
    EXPECT_EQ(frames[2].delay_centiseconds, 140050 - 2 * 65535);
    EXPECT_EQ(total(frames), 140050 + 2);
    const auto pictures = testing::read_gif_pictures(path);
    for (int split : {1, 2}) {
        EXPECT_EQ(frames[split].image.width * frames[split].image.height, 1);
        EXPECT_EQ(pictures[split].pixels, pictures[0].pixels) << "the split frames change no pixel";
    }
    EXPECT_NE(pictures[3].pixels, pictures[0].pixels);
}

TEST(GifRecorder, KeepsAScreenOfAnotherModeHoweverBrieflyItWasShown) {
    const fs::path path = scratch("brief") / "run.gif";
    VgaAdapter adapter;
    {
        GifRecorder recorder(path, 70, 1);
        recorder.record(adapter.view(), 0);  // the intro, shown for one frame at 70 a second
        adapter.set_screen_mode(13);
        for (int frame = 1; frame <= 70; ++frame) {
            adapter.set_palette(5, frame % 64);
            adapter.draw_line(0, 0, 0, 0, 5);
            recorder.record(adapter.view(), frame / 70.0);
        }
        recorder.finish(adapter.view(), 71 / 70.0);
    }
    const auto frames = testing::read_gif(path);
    const auto pictures = testing::read_gif_pictures(path);
    ASSERT_GT(frames.size(), 20u);
    EXPECT_EQ(pictures[0].pixels, colours_of(canvas_of(VgaAdapter().view())))
        << "the text screen comes first";
    EXPECT_EQ(frames[0].delay_centiseconds, 2);
    EXPECT_EQ(pictures[1].at(0, 0), (Rgb8{4, 0, 0})) << "the first frame (red 1 of 63)";
    EXPECT_EQ(pictures[1].at(2, 0), (Rgb8{0, 0, 0})) << "the graphics screen, cleared";
    EXPECT_EQ(frames[1].delay_centiseconds, 2) << "starting 2 cs late, up to the next at 3 + 1";
    for (const auto& frame : frames) EXPECT_GE(frame.delay_centiseconds, 2);
    // The run's 101 cs plus the last frame's 2, and the 1 cs the intro was lengthened by.
    EXPECT_EQ(total(frames), 101 + 2 + 1);
}

TEST(GifRecorder, LeavesNoFileWhenTheRunNeverFinishes) {
    const fs::path path = scratch("unfinished") / "run.gif";
    {
        GifRecorder recorder(path, 70);
        VgaAdapter adapter;
        recorder.record(adapter.view(), 0);
    }
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(fs::exists(path.string() + ".partial"));
}

// The PNG frames of a folder, in order.
std::vector<IndexedImage> png_frames(const fs::path& folder) {
    std::vector<fs::path> paths;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".png") paths.push_back(entry.path());
    std::sort(paths.begin(), paths.end());
    std::vector<IndexedImage> pngs;
    for (const fs::path& path : paths) pngs.push_back(read_png(path));
    return pngs;
}

// Every GIF picture is a PNG frame of the same run, in order, the first the first and the last
// the last; PNG frames between are the merged ones.
void expect_png_frames_in_order(const std::vector<testing::GifPicture>& frames,
                                const std::vector<IndexedImage>& pngs) {
    std::size_t png = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const std::size_t first = png;
        while (png < pngs.size() && testing::difference_from_png_frame(frames[i], pngs[png])) ++png;
        ASSERT_LT(png, pngs.size())
            << "GIF frame " << i + 1 << " is no later PNG frame; against " << first + 1 << ": "
            << *testing::difference_from_png_frame(frames[i], pngs[first]);
        if (i == 0) {
            EXPECT_EQ(png, 0u) << "the intro comes first";
        }
        EXPECT_GE(frames[i].delay_centiseconds, 2);
        ++png;
    }
    EXPECT_EQ(png, pngs.size()) << "the farewell ends both";
}

TEST(GifRecorder, EqualsThePngFramesOfTheSameRun) {
    const fs::path folder = scratch("program");
    // 10 frames a second: 10 cs apart, so no frame needs merging, unless a busy machine wakes the
    // pacer late and the next frame follows within 2 cs; the GIF then keeps the newer picture.
    const std::string command = "cd '" + folder.string() +
                                "' && printf '7%19s\\033' '' | '" ZORBLANE_BINARY
                                "' --display=headless --fps=10 --record=run.gif --record=frames";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const auto frames = testing::read_gif_pictures(folder / "run.gif");
    EXPECT_EQ(testing::read_gif_loop_count(folder / "run.gif"), 0) << "loops for ever";
    const std::vector<IndexedImage> pngs = png_frames(folder / "frames");
    ASSERT_EQ(pngs.size(), 1u + 20 + 1) << "intro, 20 frames, farewell";
    EXPECT_GE(frames.size() + 2, pngs.size()) << "merged on a busy machine only";
    expect_png_frames_in_order(frames, pngs);
    // 22 presents 10 cs apart, the last picture held 3 s before the GIF starts again: 21 x 10 +
    // 300, longer when the machine is busy.
    const int length = total(testing::read_gif(folder / "run.gif"));
    EXPECT_GE(length, 21 * 10 + 300 - 20);
    EXPECT_LT(length, 3 * (21 * 10 + 300));
}

TEST(GifRecorder, KeepsTheIntroOfAnUnpacedHeadlessRunAndPlaysAsOftenAsAsked) {
    const fs::path folder = scratch("headless");
    const std::string command =
        "cd '" + folder.string() +
        "' && printf '5%9s\\033' '' | '" ZORBLANE_BINARY
        "' --display=headless --record=Run.GIF --gif-loop=2 --record=frames";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const auto frames = testing::read_gif_pictures(folder / "Run.GIF");
    const std::vector<IndexedImage> pngs = png_frames(folder / "frames");
    ASSERT_GE(frames.size(), 3u);
    EXPECT_FALSE(testing::difference_from_png_frame(frames.front(), pngs.front())) << "the intro";
    EXPECT_FALSE(testing::difference_from_png_frame(frames[1], pngs[1])) << "the graphics screen";
    EXPECT_FALSE(testing::difference_from_png_frame(frames.back(), pngs.back())) << "the farewell";
    EXPECT_EQ(testing::read_gif_loop_count(folder / "Run.GIF"), 1) << "one repeat";
}

// The size of a file, or 0.
std::uintmax_t size_of(const fs::path& path) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(path, error);
    return error ? 0 : size;
}

TEST(GifRecorder, IsAsSmallAsTheBestOptimiserMakesItAndStaysFrameExact) {
    if (std::system("command -v gifsicle >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "gifsicle is not installed (apt-get install gifsicle): no size to hold "
                        "the GIF to";
    const struct {
        const char* name;
        const char* keys;  // printf's format for the keys piped in
        const char* options;
    } cases[] = {
        {"speed 1, unpaced", "1%99s\\033", ""},
        {"speed 5, unpaced", "5%99s\\033", ""},
        {"speed 9 at 25 frames a second", "9%49s\\033", "--fps=25"},
        {"the intro, then the prompt's still screen", "%s", "--fps=70 --seconds=0.5"},
    };
    for (const auto& test : cases) {
        const fs::path folder = scratch("optimised");
        const std::string command = "cd '" + folder.string() + "' && printf '" + test.keys +
                                    "' '' | '" ZORBLANE_BINARY "' --display=headless " +
                                    test.options +
                                    " --record=run.gif --record=frames && gifsicle -O3 run.gif "
                                    "-o optimised.gif";
        ASSERT_EQ(std::system(command.c_str()), 0) << test.name;
        const std::uintmax_t ours = size_of(folder / "run.gif");
        const std::uintmax_t best = size_of(folder / "optimised.gif");
        ASSERT_GT(best, 0u) << test.name;
        EXPECT_LE(ours, best + best / 20)
            << test.name << ": " << ours << " bytes, gifsicle -O3 " << best;
        expect_png_frames_in_order(testing::read_gif_pictures(folder / "run.gif"),
                                   png_frames(folder / "frames"));
    }
}

}  // namespace
}  // namespace zorblane
