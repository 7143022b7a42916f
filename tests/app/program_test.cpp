// The program as a user runs it: keys from a file or a pipe, frames recorded, exit codes and the
// messages on its standard output and error.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "display/recording/png_file.h"
#include "screen/palette.h"
#include "support/expected_frame.h"
#include "support/image_compare.h"

namespace zorblane {
namespace {

namespace fs = std::filesystem;

struct Result {
    int exit_code;
    std::string out, err;
};

fs::path scratch(const std::string& name) {
    const fs::path folder = fs::path(ZORBLANE_TEST_OUTPUT) / "program" / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs zorblane in folder with the given arguments (already quoted for the shell) and keys.
Result run(const fs::path& folder, const std::string& arguments, const std::string& keys) {
    std::ofstream(folder / "keys", std::ios::binary) << keys;
    const std::string command = "cd '" + folder.string() + "' && '" ZORBLANE_BINARY "' " +
                                arguments + " <keys >stdout 2>stderr";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(folder / "stdout"),
            slurp(folder / "stderr")};
}

int level_of_attribute_14(int frame) {  // the pulse worked out by hand: up 2..32, down 31..0, ...
    const int phase = (frame - 1) % 64 + 1;
    return phase <= 31 ? phase + 1 : phase <= 63 ? 63 - phase : 1;
}

TEST(Program, RecordsTheIntroEveryFrameAndTheFarewellFromPipedKeys) {
    const fs::path folder = scratch("record");
    const std::string command = "cd '" + folder.string() +
                                "' && printf '5%99s\\033' '' | '" ZORBLANE_BINARY
                                "' --display=headless --record=out";
    ASSERT_EQ(std::system(command.c_str()), 0);
    int files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder / "out")) ++files;
    EXPECT_EQ(files, 102) << "intro, 100 frames, farewell";

    EXPECT_EQ(read_png(folder / "out" / "000001.png").width, 720);
    EXPECT_EQ(read_png(folder / "out" / "000102.png").width, 720);

    // Frames 1 and 100: the pyramid at angles 1 and 1 + 99 * 0.125, with the pulse of that frame.
    for (int frame : {1, 100}) {
        char name[16];
        std::snprintf(name, sizeof name, "%06d.png", frame + 1);
        Palette palette = default_palette_256();
        const int level = level_of_attribute_14(frame);
        const int previous = frame == 1 ? 1 : level_of_attribute_14(frame - 1);
        palette[14] = {static_cast<std::uint8_t>(level), 0, 0};
        palette[13] = {static_cast<std::uint8_t>(32 - previous), 0, 0};
        const IndexedImage expected = testing::image_from(
            testing::expected_frame(1.0f + 0.125f * static_cast<float>(frame - 1)), palette);
        EXPECT_TRUE(testing::same_image(expected, read_png(folder / "out" / name),
                                        "recorded_frame_" + std::to_string(frame)));
    }
}

TEST(Program, EndsAtOnceWhenTheKeysRunOutAndTreatsCtrlCAsAKey) {
    const fs::path folder = scratch("keys");
    const Result result = run(folder, "--display=headless --record=frames",
                              "\x03"
                              "5  ");
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.err, "");
    int files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder / "frames")) ++files;
    EXPECT_EQ(files, 5) << "intro, three frames, and the text mode put back without a farewell";
}

TEST(Program, ReportsTheMissingGraphicsModeAndExitsWithZero) {
    const Result result = run(scratch("no_graphics"), "--no-graphics", "5");
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.out.substr(0, 54), "\r\nIllegal function call in module KAVORIN  at address ");
    EXPECT_EQ(result.out.size(), 54u + 9 + 2) << result.out;
    EXPECT_EQ(result.err, "");
}

TEST(Program, RecordsAVideoThroughFfmpegAtTheRunsRateAndShape) {
    const fs::path folder = scratch("video");
    const Result result =
        run(folder, "--display=headless --record=run.mp4", "5" + std::string(19, ' ') + "\x1b");
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const std::string probe =
        "ffprobe -v error -select_streams v:0 -count_frames -show_entries "
        "stream=width,height,display_aspect_ratio,r_frame_rate,nb_read_frames -of compact '" +
        (folder / "run.mp4").string() + "' > '" + (folder / "probe").string() + "'";
    ASSERT_EQ(std::system(probe.c_str()), 0);
    EXPECT_EQ(slurp(folder / "probe"),
              "stream|width=640|height=400|display_aspect_ratio=4:3|r_frame_rate=70/"
              "1|nb_read_frames=22\n")
        << "intro, 20 frames, farewell";
    EXPECT_FALSE(fs::exists(folder / "run.mp4.partial"));
    EXPECT_FALSE(fs::exists(folder / "run.mp4.ffmpeg-log"));
}

TEST(Program, RefusesAVideoBeforeStartingWhenFfmpegIsMissing) {
    const fs::path folder = scratch("no_ffmpeg");
    std::ofstream(folder / "keys") << "5\x1b";
    const std::string command = "cd '" + folder.string() +
                                "' && PATH=/nonexistent '" ZORBLANE_BINARY
                                "' --display=headless --record=run.webm <keys >stdout 2>stderr";
    const int status = std::system(command.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(
        slurp(folder / "stderr"),
        "zorblane: cannot record run.webm: ffmpeg is not installed (Debian package ffmpeg)\n");
    EXPECT_EQ(slurp(folder / "stdout"), "") << "the demo did not start";
}

TEST(Program, AnswersHelpVersionAndBadCommandLines) {
    const struct {
        const char* arguments;
        int exit_code;
        const char* out_starts;
        const char* err_starts;
    } cases[] = {
        {"--help", 0, "Usage: zorblane", ""},
        {"--version", 0, "zorblane ", ""},
        {"--frobnicate", 2, "", "zorblane: unknown option '--frobnicate'"},
        {"--fps=sixty", 2, "", "zorblane: invalid value 'sixty' for --fps"},
        {"--record=stdout/inside", 1, "", "zorblane: cannot create directory stdout/inside"},
    };
    for (const auto& test : cases) {
        const Result result = run(scratch("command_line"), test.arguments, "5\x1b");
        EXPECT_EQ(result.exit_code, test.exit_code) << test.arguments;
        EXPECT_EQ(result.out.substr(0, std::strlen(test.out_starts)), test.out_starts)
            << test.arguments;
        EXPECT_EQ(result.err.substr(0, std::strlen(test.err_starts)), test.err_starts)
            << test.arguments;
        if (*test.err_starts) {
            EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        }
    }
}

}  // namespace
}  // namespace zorblane
