// SPDX-License-Identifier: GPL-2.0-or-later
// Recording presents into a folder of numbered PNG files.
#include "display/recording/recorder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "display/common/png_file.h"
#include "screen/vga_adapter.h"

namespace zorblane {
namespace {

std::filesystem::path scratch(const std::string& name) {
    auto folder = std::filesystem::path(ZORBLANE_TEST_OUTPUT) / "recorder" / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder.parent_path());
    return folder;
}

TEST(FrameDirectoryRecorder, WritesEachDistinctScreenOnceInOrder) {
    const auto folder = scratch("distinct") / "made" / "for it";
    FrameDirectoryRecorder recorder(folder);
    VgaAdapter adapter;
    recorder.record(adapter.view());
    recorder.record(adapter.view());  // unchanged: not written again
    adapter.set_screen_mode(13);
    recorder.record(adapter.view());
    adapter.set_palette(0, 0x3F);  // only the palette changes
    recorder.record(adapter.view());
    adapter.draw_line(0, 0, 9, 0, 0);  // drawn over black in black: no change
    recorder.record(adapter.view());
    EXPECT_EQ(recorder.frames_written(), 3);

    const IndexedImage text = read_png(folder / "000001.png");
    EXPECT_EQ(text.width, 720);
    EXPECT_EQ(text.height, 400);
    const IndexedImage graphics = read_png(folder / "000002.png");
    EXPECT_EQ(graphics.width, 320);
    EXPECT_EQ(graphics.height, 200);
    ASSERT_EQ(graphics.palette.size(), 256u);
    EXPECT_EQ(graphics.palette[13], (Rgb8{255, 85, 255}));
    EXPECT_EQ(read_png(folder / "000003.png").palette[0], (Rgb8{255, 0, 0}));
    EXPECT_FALSE(std::filesystem::exists(folder / "000004.png"));
}

TEST(FrameDirectoryRecorder, LeavesOnlyThisRunsFramesInAFolderUsedBefore) {
    const auto folder = scratch("reused");
    std::filesystem::create_directories(folder);
    for (int number = 1; number <= 12; ++number) {
        char name[32];
        std::snprintf(name, sizeof name, "%06d.png", number);
        std::ofstream(folder / name) << "an older run";
    }
    const char* others[] = {"notes.txt",   "000009.png.bak", "12.png",
                            "0000011.png", "00000a.png",     "000010.PNG"};
    for (const char* name : others) std::ofstream(folder / name) << "not a frame of ours";
    {
        FrameDirectoryRecorder recorder(folder);
        VgaAdapter adapter;
        recorder.record(adapter.view());
        adapter.print_item("x");
        recorder.finish(adapter.view());
    }
    std::set<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        left.insert(entry.path().filename().string());
    std::set<std::string> expected(std::begin(others), std::end(others));
    expected.insert({"000001.png", "000002.png"});
    EXPECT_EQ(left, expected);
    EXPECT_EQ(read_png(folder / "000002.png").width, 720) << "this run's frame";
}

TEST(FrameDirectoryRecorder, RefusesAFolderItCannotCreateOrWrite) {
    const auto base = scratch("refused");
    std::filesystem::create_directories(base);
    std::ofstream(base / "a file") << "in the way";
    EXPECT_THROW(FrameDirectoryRecorder(base / "a file"), RecordingError);
    EXPECT_THROW(FrameDirectoryRecorder(base / "a file" / "below"), RecordingError);
    if (geteuid() != 0) {  // root writes anywhere
        std::filesystem::create_directories(base / "read only");
        std::filesystem::permissions(base / "read only", std::filesystem::perms::owner_read |
                                                             std::filesystem::perms::owner_exec);
        EXPECT_THROW(FrameDirectoryRecorder(base / "read only"), RecordingError);
    }
}

}  // namespace
}  // namespace zorblane
