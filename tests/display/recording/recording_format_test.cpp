// SPDX-License-Identifier: GPL-2.0-or-later
// Telling the recording format from a path's ending: tables of paths, the odd ones (folders with
// dots, capitals, a final slash) among them.
#include "display/recording/recording_format.h"

#include <gtest/gtest.h>

namespace zorblane {
namespace {

// Only the last part of the path decides, so dots in folder names do not count. Some rows differ
// from what std::filesystem's extension() would suggest: it gives ".gif" no extension, yet that is
// a GIF here. A part with no dot, a final slash, "." and ".." mean a folder, while an unknown or
// empty ending ("run.txt", "run.") gives no format at all instead of falling back to a folder.
TEST(RecordingFormat, FollowsTheLastPartsEndingInAnyCaseAndFoldersHaveNone) {
    const struct {
        const char* path;
        std::optional<RecordingFormat> format;
    } cases[] = {
        {"run.gif", RecordingFormat::gif},
        {"run.GIF", RecordingFormat::gif},
        {".gif", RecordingFormat::gif},
        {"dir.d/run.Gif", RecordingFormat::gif},
        {"run.mp4", RecordingFormat::video},
        {"run.WebM", RecordingFormat::video},
        {"run.mkv", RecordingFormat::video},
        {"run.mov", RecordingFormat::video},
        {"run.avi", RecordingFormat::video},
        {"frames", RecordingFormat::frame_folder},
        {"frames.gif/", RecordingFormat::frame_folder},
        {"dir.d/frames", RecordingFormat::frame_folder},
        {".", RecordingFormat::frame_folder},
        {"..", RecordingFormat::frame_folder},
        {"run.txt", std::nullopt},
        {"run.", std::nullopt},
        {"run.gif.bak", std::nullopt},
    };
    for (const auto& test : cases)
        EXPECT_EQ(recording_format_of(test.path), test.format) << test.path;
}

// The muxer is ffmpeg's name for the container and can differ from the ending, as matroska does
// for mkv. The capitals in the first path show that this lookup ignores case as well.
TEST(RecordingFormat, NamesTheMuxerOfEachVideoEnding) {
    EXPECT_EQ(video_container_of("a.MP4").muxer, "mp4");
    EXPECT_EQ(video_container_of("a.mkv").muxer, "matroska");
    EXPECT_EQ(video_container_of("a.webm").encoder, "libvpx-vp9");
    EXPECT_TRUE(video_container_of("a.webm").whole_display_width);
    EXPECT_FALSE(video_container_of("a.mov").whole_display_width);
}

}  // namespace
}  // namespace zorblane
