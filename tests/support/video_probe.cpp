// SPDX-License-Identifier: GPL-2.0-or-later
// Reading recordings back through ffprobe and the frame folder's timing file.
#include "support/video_probe.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "support/scratch_files.h"

namespace zorblane::testing {

// Reads a recording's timing back as whole frames of 1/70 s, from what ffprobe prints or from a
// frame folder's list. The ffprobe queries go through one helper, which sends both output streams
// to a file beside the recording and returns its text, or a fixed word if the command fails.
std::string probed(const std::filesystem::path& file, const std::string& arguments) {
    const std::filesystem::path probe = file.string() + ".probe";
    const std::string command = "ffprobe -v error " + arguments + " '" + file.string() + "' > '" +
                                probe.string() + "' 2>&1";
    return std::system(command.c_str()) == 0 ? file_contents(probe) : "failed";
}

int decoded_frames(const std::filesystem::path& video) {
    const std::string count = probed(
        video, "-select_streams v:0 -count_frames -show_entries stream=nb_read_frames -of csv=p=0");
    try {
        // Reads the leading digits and ignores the newline after them; text without a number
        // throws, which becomes -1.
        return std::stoi(count);
    } catch (const std::exception&) {
        return -1;
    }
}

std::vector<long> frame_starts(const std::filesystem::path& video) {
    std::istringstream in(
        probed(video, "-select_streams v:0 -show_entries frame=pts_time -of csv=p=0"));
    std::vector<long> starts;
    // A line a frame, some with a comma after the time (a frame with side data).
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) starts.push_back(std::lround(std::stod(line) * 70));
    return starts;
}

FolderTiming folder_timing(const std::filesystem::path& frames) {
    FolderTiming timing;
    std::istringstream in(file_contents(frames / "frames.ffconcat"));
    double seconds = 0;
    for (std::string word; in >> word;) {
        // A picture starts where the durations before it end: durations of 2/70 and 3/70 s give
        // starts 0 and 2, and 5 frames in all.
        if (word == "file") timing.starts.push_back(std::lround(seconds * 70));
        double duration = 0;
        if (word == "duration" && in >> duration) seconds += duration;
    }
    timing.frames = std::lround(seconds * 70);
    // The tolerance absorbs decimal rounding in the file, while a total of 2.5 frames gives -1.
    if (std::abs(seconds * 70 - static_cast<double>(timing.frames)) > 1e-3) timing.frames = -1;
    return timing;
}

}  // namespace zorblane::testing
