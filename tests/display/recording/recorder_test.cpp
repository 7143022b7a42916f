// SPDX-License-Identifier: GPL-2.0-or-later
// Recording presents into a folder of numbered PNG files: an adapter driven by hand, the files
// read back decoded and compared pixel by pixel; the folder's own faults made for real on disk.
// Links and folders another user plants in a shared folder, or swaps in mid-run, are made by
// nobody in a child process (the tests then run as root, and skip those cases otherwise), with
// fs.protected_symlinks off and on where it can be set.
#include "display/recording/recorder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>

#include "display/common/png_file.h"
#include "screen/vga_adapter.h"
#include "support/other_user.h"
#include "support/scratch_files.h"

namespace zorblane {
namespace {

namespace fs = std::filesystem;

// Clears what an earlier run left but creates only the parent, so the returned folder does not
// exist yet. Tests that need it beforehand create it themselves; the others leave that to the
// recorder.
std::filesystem::path scratch(const std::string& name) {
    auto folder = std::filesystem::path(ZORBLANE_TEST_OUTPUT) / "recorder" / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder.parent_path());
    return folder;
}

TEST(FrameDirectoryRecorder, WritesEachDistinctScreenOnceInOrderWithItsTiming) {
    // Two levels are missing below the scratch folder, so the recorder has to create parents as
    // well.
    const auto folder = scratch("distinct") / "made" / "for it";
    {
        FrameDirectoryRecorder recorder(folder);
        VgaAdapter adapter;
        recorder.record(adapter.view(), 0);
        recorder.record(adapter.view(), 1.5);  // unchanged: not written again, still shown
        adapter.set_screen_mode(13);
        recorder.record(adapter.view(), 2);
        adapter.set_palette(0, 0x3F);  // only the palette changes
        recorder.record(adapter.view(), 2.25);
        adapter.draw_line(0, 0, 9, 0, 0);  // drawn over black in black: no change
        recorder.record(adapter.view(), 2.5);
        // Five presents have given three files: the second and the fifth matched the screen before
        // them.
        EXPECT_EQ(recorder.frames_written(), 3);
        // The screen is still the third one, so finish writes no fourth PNG and only settles how
        // long the last one stood. The starts are frames 0, 140 and 158, or 0, 2 and 2.257143 s,
        // and the end is frame 210 at 3 s. That gives durations of 2, 0.257143 and 0.742857, and
        // the repeated entry lasts 1/70 s, 0.014286.
        recorder.finish(adapter.view(), 3);
    }

    const IndexedImage text = read_png(folder / "0000001.png");
    EXPECT_EQ(text.width, 720);
    EXPECT_EQ(text.height, 400);
    const IndexedImage graphics = read_png(folder / "0000002.png");
    EXPECT_EQ(graphics.width, 320);
    EXPECT_EQ(graphics.height, 200);
    ASSERT_EQ(graphics.palette.size(), 256u);
    EXPECT_EQ(graphics.palette[13], (Rgb8{255, 85, 255}));
    // Only entry 0 of the palette differs between the second and third files, which shows that a
    // palette change alone counts as a new screen.
    EXPECT_EQ(read_png(folder / "0000003.png").palette[0], (Rgb8{255, 0, 0}));
    EXPECT_FALSE(std::filesystem::exists(folder / "0000004.png"));
    // Whole frames of 1/70 s: 2.25 s is frame 157.5, taken as 158. The last screen stood until
    // the end (frame 210), where it is named again for one frame, as a video repeats it.
    EXPECT_EQ(testing::file_contents(folder / "frames.ffconcat"),
              "ffconcat version 1.0\n"
              "file 0000001.png\nduration 2.000000\noption framerate 70\n"
              "file 0000002.png\nduration 0.257143\noption framerate 70\n"
              "file 0000003.png\nduration 0.742857\noption framerate 70\n"
              "file 0000003.png\nduration 0.014286\noption framerate 70\n");
}

TEST(FrameDirectoryRecorder, GivesTwoScreensWithinOneFrameAFrameEachAndEndsOnTheFrame) {
    const auto folder = scratch("slots");
    {
        // At 30 frames a second a frame lasts about 33 ms, so the presents at 0, 10 and 20 ms all
        // fall within the first one.
        FrameDirectoryRecorder recorder(folder, Replacing::allowed, 30);
        VgaAdapter adapter;
        adapter.set_screen_mode(13);
        recorder.record(adapter.view(), 0);
        adapter.set_palette(0, 0x3F);
        recorder.record(adapter.view(), 0.01);  // frame 0 is taken: frame 1
        adapter.set_palette(0, 0x01);
        recorder.record(adapter.view(), 0.02);  // and frame 2, though still nearest to 1
        adapter.set_palette(0, 0x02);
        // In microseconds the starts are 0, 33333, 66667 and 200000, and the end, frame 7, is
        // 233333. The differences are 33333, 33334, 133333 and 33333. Here the last screen is new
        // and gets just its one frame, so the list does not name it twice.
        recorder.finish(adapter.view(), 0.2);  // a new final screen: frame 6, and one more
    }
    // Each start is a frame's time to the microsecond (1/30 s is 33,333.3 µs), so the durations
    // differ where the rounding falls and add up to the frames' times exactly.
    EXPECT_EQ(testing::file_contents(folder / "frames.ffconcat"),
              "ffconcat version 1.0\n"
              "file 0000001.png\nduration 0.033333\noption framerate 30\n"
              "file 0000002.png\nduration 0.033334\noption framerate 30\n"
              "file 0000003.png\nduration 0.133333\noption framerate 30\n"
              "file 0000004.png\nduration 0.033333\noption framerate 30\n");
}

// Zeros pad the number to seven digits, so sorting names as text sorts them by number: 999999
// becomes 0999999 and stays ahead of 1000000. Unpadded, it would sort after it.
TEST(FrameDirectoryRecorder, NamesSortInFrameOrderForAnyRunTheDemoCanMake) {
    EXPECT_EQ(frame_name(1), "0000001.png");
    // A speed-1 run shows some 4.2 million screens.
    EXPECT_LT(frame_name(999999), frame_name(1000000));
    EXPECT_LT(frame_name(4165032), frame_name(9999999));
}

TEST(FrameDirectoryRecorder, ToldToReplaceLeavesOnlyThisRunsFramesInAFolderUsedBefore) {
    const auto folder = scratch("reused");
    std::filesystem::create_directories(folder);
    // Names made only of digits before .png count as frames whatever their length, so 12.png has
    // to go too. 0000003.png matters most: this run writes two frames, and a leftover third would
    // look like part of it.
    for (const char* name :
         {"000001.png", "0000001.png", "0000002.png", "0000003.png", "1234567.png", "12.png"})
        std::ofstream(folder / name) << "an older run, or another tool's";
    // Each of the last three misses the frame pattern in one way: a further extension, a letter
    // among the digits, a capitalised ending.
    const char* others[] = {"notes.txt", "000009.png.bak", "00000a.png", "000010.PNG"};
    for (const char* name : others) std::ofstream(folder / name) << "not a frame";
    {
        FrameDirectoryRecorder recorder(folder, Replacing::allowed);
        VgaAdapter adapter;
        recorder.record(adapter.view());
        // Changes the screen, so that finish has a second frame to write.
        adapter.print_item("x");
        recorder.finish(adapter.view());
    }
    // A set, because directory_iterator promises no order.
    std::set<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        left.insert(entry.path().filename().string());
    std::set<std::string> expected(std::begin(others), std::end(others));
    expected.insert({"0000001.png", "0000002.png", "frames.ffconcat"});
    EXPECT_EQ(left, expected);
    EXPECT_EQ(read_png(folder / "0000002.png").width, 720) << "this run's frame";
}

TEST(FrameDirectoryRecorder, NamesTheFirstFileARecordingWouldReplace) {
    const auto base = scratch("in_the_way");
    std::filesystem::create_directories(base / "frames");
    std::filesystem::create_directories(base / "others");
    std::filesystem::create_directories(base / "timed");
    // In frames, 000001.png is the expected answer although it is made second: it comes before
    // 0000300.png both as a number and as text.
    for (const char* name :
         {"frames/0000300.png", "frames/000001.png", "others/notes.txt", "others/0000001.png.bak",
          "timed/frames.ffconcat", "run.gif", "run.mp4.ffmpeg-log"})
        std::ofstream(base / name) << "someone's";
    // The target does not exist, so a check that follows links would report the name as free.
    std::filesystem::create_symlink("nowhere", base / "link.webm");
    RecordingSettings settings;
    const struct {
        const char* destination;
        FfmpegLog log;
        const char* in_the_way;
    } cases[] = {
        {"frames", FfmpegLog::discarded, "frames/000001.png"},
        {"others/", FfmpegLog::discarded, ""},
        {"timed", FfmpegLog::discarded, "timed/frames.ffconcat"},
        {"new", FfmpegLog::discarded, ""},
        {"run.gif", FfmpegLog::discarded, "run.gif"},
        {"run.mp4", FfmpegLog::discarded, ""},
        {"run.mp4", FfmpegLog::kept, "run.mp4.ffmpeg-log"},
        {"link.webm", FfmpegLog::discarded, "link.webm"},  // a dangling link is a file too
        {"-", FfmpegLog::discarded, ""},
    };
    for (const auto& test : cases) {
        settings.ffmpeg_log = test.log;
        // A lone dash is passed as it stands, since joined to base it would become an ordinary
        // path. The comparison goes through std::string to compare the text and not two pointers.
        const std::string destination =
            test.destination == std::string("-") ? "-" : (base / test.destination).string();
        const std::string found = file_in_the_way(destination, settings);
        // An empty answer means that nothing is in the way, and is kept from fs::relative, which
        // is meant for real paths.
        EXPECT_EQ(found.empty() ? "" : std::filesystem::relative(found, base).string(),
                  test.in_the_way)
            << test.destination;
    }
}

TEST(FrameDirectoryRecorder, NeverWritesThroughALinkPlantedAtItsTemporaryName) {
    const auto folder = scratch("planted");
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "victim") << "precious";
    // Both temporary names are planted, the frame's and the list's. A plain open for writing at
    // either one would follow the link and overwrite victim.
    std::filesystem::create_symlink("victim", folder / "0000001.png.partial");
    std::filesystem::create_symlink("victim", folder / "frames.ffconcat.partial");
    {
        // Even with replacing refused the recording starts: the planted names are neither frames
        // nor the list.
        FrameDirectoryRecorder recorder(folder, Replacing::refused);
        VgaAdapter adapter;
        recorder.finish(adapter.view());
    }
    EXPECT_EQ(testing::file_contents(folder / "victim"), "precious");
    EXPECT_EQ(read_png(folder / "0000001.png").width, 720);
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "0000001.png.partial")) << "left alone";
    // No second temporary name may stay behind either, once the frame has its final name.
    EXPECT_FALSE(std::filesystem::exists(folder / "0000001.png.2.partial"));
}

TEST(FrameDirectoryRecorder, RefusesAFolderItCannotCreateOrWrite) {
    const auto base = scratch("refused");
    std::filesystem::create_directories(base);
    // A plain file stands where a folder is needed, first as the destination itself and then as
    // its parent.
    std::ofstream(base / "a file") << "in the way";
    EXPECT_THROW(FrameDirectoryRecorder(base / "a file"), RecordingError);
    EXPECT_THROW(FrameDirectoryRecorder(base / "a file" / "below"), RecordingError);
    if (geteuid() != 0) {  // root writes anywhere
        std::filesystem::create_directories(base / "read only");
        // Mode 0500 lets the owner enter and list the folder but create nothing in it. It stays
        // empty, so the next run's scratch can still remove it, which needs write access to its
        // parent only.
        std::filesystem::permissions(base / "read only", std::filesystem::perms::owner_read |
                                                             std::filesystem::perms::owner_exec);
        EXPECT_THROW(FrameDirectoryRecorder(base / "read only"), RecordingError);
    }
}

// The folders of a machine shared with another user: x, sticky and open to all as /tmp is; w,
// open to all without the sticky bit; and victim, root's own, which nobody may enter.
class SharedMachine : public ::testing::TestWithParam<int> {
  protected:
    // Skipping here also keeps the test body from running, so a body can rely on both optionals
    // being filled. The setting comes first, and no folders are made if it cannot be put in force.
    void SetUp() override {
        if (!testing::can_act_as_nobody()) GTEST_SKIP() << "needs a second user: run as root";
        setting_.emplace(GetParam());
        if (!setting_->in_force()) GTEST_SKIP() << "fs.protected_symlinks cannot be set here";
        shared_.emplace("shared_machine");
        for (const char* name : {"x", "w", "victim"}) fs::create_directory(path() / name);
        // The modes are set by chmod because the umask would take bits away from a new folder.
        // With the sticky bit, nobody can add entries to x but cannot rename or remove root's.
        ASSERT_EQ(::chmod((path() / "x").c_str(), 01777), 0);
        // Without the sticky bit, nobody may rename a folder that root made here, which the swap
        // in mid-run depends on.
        ASSERT_EQ(::chmod((path() / "w").c_str(), 0777), 0);
        ASSERT_EQ(::chmod((path() / "victim").c_str(), 0700), 0);
        // Both names look like frames, so a recording told to replace would delete or overwrite
        // them if it ever reached this folder.
        for (const char* name : {"0000001.png", "42.png"})
            std::ofstream(path() / "victim" / name) << "root's";
    }
    // Valid only once SetUp has got past its skips, since shared_ is empty until then.
    const fs::path& path() const { return shared_->path(); }
    // What nobody may have changed.
    void expect_victim_untouched() const {
        std::set<std::string> left;
        for (const auto& entry : fs::directory_iterator(path() / "victim"))
            left.insert(entry.path().filename().string());
        // The names show a file added or removed; the contents below show one overwritten in
        // place, under the first name a recording writes.
        EXPECT_EQ(left, (std::set<std::string>{"0000001.png", "42.png"}));
        EXPECT_EQ(testing::file_contents(path() / "victim/0000001.png"), "root's");
    }

  private:
    // Members are destroyed in reverse order, so the shared folder goes while the setting object
    // still exists.
    std::optional<testing::ProtectedSymlinks> setting_;
    std::optional<testing::SharedFolder> shared_;
};

// googletest accepts only letters, digits and underscores in these names, so the parameter 0 or 1
// is spelled out as a word.
std::string protected_symlinks_name(const ::testing::TestParamInfo<int>& info) {
    return info.param ? "protected_symlinks_on" : "protected_symlinks_off";
}

TEST_P(SharedMachine, RecordingsRefuseAnotherUsersLinksAndFoldersInOneLine) {
    const fs::path base = path();
    // The child process changes only the disk, and what it makes there belongs to nobody. Link
    // targets are relative to x: out leads to victim directly, while hop leads to the folder
    // above, so that x/hop/victim has the planted link in the middle of the path.
    ASSERT_TRUE(testing::as_nobody([&] {
        fs::create_symlink("../victim", base / "x/out");
        fs::create_symlink("..", base / "x/hop");
        fs::create_directory(base / "x/theirs");
        fs::create_symlink("../victim", base / "x/gif");
    }));
    const struct {
        const char* destination;
        const char* message;
    } cases[] = {
        {"x/out", "cannot record into x/out: another user's symbolic link, which is not followed"},
        {"x/hop/victim",
         "cannot record into x/hop/victim: another user's symbolic link, which is not followed at "
         "x/hop"},
        {"x/theirs", "cannot record into x/theirs: another user's folder"},
        {"x/gif/run.gif",
         "cannot write x/gif/run.gif: another user's symbolic link, which is not followed"},
    };
    RecordingSettings settings;
    // With replacing allowed, a refusal can only come from who owns the link or folder, not from
    // files already there.
    settings.replacing = Replacing::allowed;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.destination);
        // The question about files in the way gives no answer here, not even the 0000001.png
        // behind the link; the refusal is left to open_recorder.
        EXPECT_EQ(file_in_the_way((base / test.destination).string(), settings), "");
        try {
            open_recorder((base / test.destination).string(), settings);
            ADD_FAILURE() << "the recording started";
        } catch (const RecordingError& error) {
            std::string message = error.what();
            // Cuts the machine's own path out of the message so that it can be compared as a
            // whole. It loops because a message can name two paths, as the one for x/hop/victim
            // does; each pass shortens the text, so it ends.
            for (std::size_t at; (at = message.find(base.string() + "/")) != message.npos;)
                message.erase(at, base.string().size() + 1);
            EXPECT_EQ(message, test.message);
        }
        expect_victim_untouched();
    }
}

TEST_P(SharedMachine, AFolderSwappedForALinkMidRunStillGetsEveryFile) {
    const fs::path base = path();
    const struct {
        const char* destination;
        const char* swapped;   // the folder nobody renames away and puts a link in place of
        const char* expected;  // a file that must be in the folder renamed away
    } cases[] = {
        {"w/out", "w/out", "frames.ffconcat"},
        {"w/sub/run.gif", "w/sub", "run.gif"},
    };
    RecordingSettings settings;
    settings.replacing = Replacing::allowed;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.destination);
        fs::create_directories(base / test.swapped);
        // The folder's new name beside the old one, such as w/out-away; for the GIF it is the
        // parent that moves, to w/sub-away.
        const fs::path away = base / (std::string(test.swapped) + "-away");
        {
            // The recorder opens its destination and takes one screen before the swap. From then
            // on the same path leads to victim, so a file opened by its full path again would land
            // there or fail.
            const std::unique_ptr<Recorder> recorder =
                open_recorder((base / test.destination).string(), settings);
            VgaAdapter adapter;
            recorder->record(adapter.view(), 0);
            ASSERT_TRUE(testing::as_nobody([&] {
                fs::rename(base / test.swapped, away);
                // The target comes out as ../victim, which is right for both cases because each
                // link sits directly in w.
                fs::create_directory_symlink(fs::relative(base / "victim", base / "w"),
                                             base / test.swapped);
            }));
            // Each number printed changes the screen, giving three frames after the swap on top of
            // the one before it.
            for (int frame = 1; frame <= 3; ++frame) {
                adapter.print_item(std::to_string(frame));
                recorder->record(adapter.view(), frame * 0.1);
            }
            // Finishing and destroying the recorder inside this block means that all its files are
            // written before the folders are checked.
            recorder->finish(adapter.view(), 1);
        }
        EXPECT_TRUE(fs::exists(away / test.expected));
        expect_victim_untouched();
    }
    // The fourth frame is the last one drawn after the swap, so finding it decoded in the renamed
    // folder shows that later frames went there too.
    EXPECT_EQ(read_png(base / "w/out-away/0000004.png").width, 720) << "the frames after the swap";
}

// Runs both tests with the link protection off and on, since the recorder's own checks must hold
// without the kernel's help.
INSTANTIATE_TEST_SUITE_P(FrameDirectoryRecorder, SharedMachine, ::testing::Values(0, 1),
                         protected_symlinks_name);

}  // namespace
}  // namespace zorblane
