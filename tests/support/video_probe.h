// SPDX-License-Identifier: GPL-2.0-or-later
// Recordings read back for tests: what ffprobe says of a video (its frames, when each starts),
// and a frame folder's timing file, in frames of 1/70 s.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace zorblane::testing {

// What ffprobe says of a file, given the arguments that go before it, or "failed".
std::string probed(const std::filesystem::path& file, const std::string& arguments);

// A whole video, as ffprobe decodes it: its frame count, or -1.
int decoded_frames(const std::filesystem::path& video);

// The frames of 1/70 s at which a video's frames start, as ffprobe decodes them.
std::vector<long> frame_starts(const std::filesystem::path& video);

// A frame folder's timing file: the frame of 1/70 s each picture it names starts at, and how
// many frames they last together (-1 unless whole).
struct FolderTiming {
    std::vector<long> starts;
    long frames = 0;
};
FolderTiming folder_timing(const std::filesystem::path& frames);

}  // namespace zorblane::testing
