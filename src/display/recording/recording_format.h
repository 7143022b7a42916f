// SPDX-License-Identifier: GPL-2.0-or-later
// What a --record path asks for, told by its ending: a folder of PNG frames, an animated GIF, or
// a video in one of the containers ffmpeg writes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zorblane {

enum class RecordingFormat { frame_folder, gif, video };

// How ffmpeg is to write a video: its muxer and encoder, and whether the file must hold a frame
// size whose 4:3 display width is a whole number (WebM stores the display size in pixels).
struct VideoContainer {
    std::string_view ending, muxer, encoder;
    bool whole_display_width;
};

// By the ending of the last part of the path, in any letter case; a path with no ending, or one
// that ends in '/', is a folder. Nothing for an ending none of the formats uses.
std::optional<RecordingFormat> recording_format_of(std::string_view path);
// The container a video path's ending names; only for paths that recording_format_of calls video.
const VideoContainer& video_container_of(std::string_view path);
// The endings recording_format_of knows, for messages: ".gif, .mp4, ...".
std::string known_recording_endings();

}  // namespace zorblane
