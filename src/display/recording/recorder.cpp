// SPDX-License-Identifier: GPL-2.0-or-later
// Recording presents as numbered PNG files, and choosing a recorder.
#include "display/recording/recorder.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include "display/common/png_file.h"
#include "display/recording/gif_recorder.h"
#include "display/recording/recording_format.h"
#include "display/recording/video_recorder.h"
#include "screen/indexed_image.h"

namespace zorblane {
namespace {

constexpr int frame_digits = 7;

// Whether a name is a numbered frame as this recorder or an earlier version of it writes them,
// or as other tools number theirs: digits and ".png".
bool is_numbered_frame(const std::string& name) {
    if (name.size() < 5 || !name.ends_with(".png")) return false;
    for (std::size_t i = 0; i + 4 < name.size(); ++i)
        if (name[i] < '0' || name[i] > '9') return false;
    return true;
}

// The number of a frame this recorder writes, or 0 for any other name.
long frame_number(const std::string& name) {
    if (!is_numbered_frame(name) || name.size() > 4 + 18) return 0;
    const long number = std::atol(name.c_str());
    return frame_name(number) == name ? number : 0;
}

}  // namespace

std::string frame_name(long number) {
    char name[32];
    std::snprintf(name, sizeof name, "%0*ld.png", frame_digits, number);
    return name;
}

namespace {

Folder open_frame_folder(const std::filesystem::path& directory) {
    try {
        return Folder::open(directory, Creating::allowed, Ownership::caller);
    } catch (const FolderError& error) {
        const bool trust = error.cause() == FolderError::Cause::trust;
        throw RecordingError((trust ? "cannot record into " : "cannot create directory ") +
                             directory.string() + ": " + error.what());
    }
}

}  // namespace

FrameDirectoryRecorder::FrameDirectoryRecorder(std::filesystem::path directory, Replacing replacing,
                                               int frames_per_second)
    : directory_(std::move(directory)),
      folder_(open_frame_folder(directory_)),
      replacing_(replacing),
      slots_(frames_per_second > 0 ? frames_per_second : vga_refresh_rate) {
    // Also shows that files can be made there (permissions, read-only mounts).
    try {
        timing_.emplace(folder_, std::string(frame_timing_name), replacing);
    } catch (const NewFileError& failure) {
        throw RecordingError(failure.what());
    }
    timing_stream_ = fdopen(timing_->descriptor(), "w");
    if (!timing_stream_) {
        throw RecordingError("cannot write into directory " + directory_.string() + ": " +
                             std::strerror(errno));
    }
    timing_->release_descriptor();
    std::fputs("ffconcat version 1.0\n", timing_stream_);
}

FrameDirectoryRecorder::~FrameDirectoryRecorder() {
    if (timing_stream_) std::fclose(timing_stream_);
}

void FrameDirectoryRecorder::fail(const std::string& reason) {
    if (timing_stream_) std::fclose(timing_stream_);
    timing_stream_ = nullptr;
    timing_.reset();
    remove_other_frames();
    throw RecordingError(reason);
}

void FrameDirectoryRecorder::write_timing(long from_slot, long until_slot) {
    // Each frame's start rounded to the microsecond, and the durations their differences: the
    // reader adds them up, and gets every start exactly, however long the run.
    const auto microseconds = [this](long slot) {
        return std::llround(slots_.seconds_of(slot) * 1e6);
    };
    const long long duration = microseconds(until_slot) - microseconds(from_slot);
    // The reader counts each picture's time in frames of its rate, 25 unless told: told the
    // run's, every frame keeps its own.
    std::fprintf(timing_stream_, "file %s\nduration %lld.%06lld\noption framerate %d\n",
                 frame_name(frames_written_).c_str(), duration / 1'000'000, duration % 1'000'000,
                 slots_.frames_per_second());
}

void FrameDirectoryRecorder::record(const ScreenView& screen, double seconds) {
    if (last_ && same_picture(last_->view(), screen)) return;
    if (!timing_stream_) return;
    try {
        write_png(folder_, frame_name(frames_written_ + 1), image_of(screen), replacing_);
    } catch (const PngError& error) {
        fail(error.what());
    }
    const long slot = slots_.take(seconds);
    if (frames_written_ > 0) write_timing(last_slot_, slot);
    ++frames_written_;
    last_slot_ = slot;
    if (!last_) last_.emplace();
    last_->assign(screen);
}

void FrameDirectoryRecorder::finish(const ScreenView& screen, double seconds) {
    const long written = frames_written_;
    record(screen, seconds);
    if (!timing_stream_) return;
    // The final screen stays one frame, as in the videos. One that was there already is named
    // again, for that frame, at the time a video gives it: ffmpeg's reader shows a picture for one
    // frame of its rate and then waits for the next, so a still screen at the end would otherwise
    // be one frame long.
    if (frames_written_ == written) {
        const long final_slot = slots_.take(seconds);
        write_timing(last_slot_, final_slot);
        last_slot_ = final_slot;
    }
    write_timing(last_slot_, last_slot_ + 1);
    const bool failed = std::ferror(timing_stream_) != 0;
    const int error = errno;
    const bool closed = std::fclose(timing_stream_) == 0;
    timing_stream_ = nullptr;
    if (failed || !closed) {
        timing_.reset();
        fail("cannot write " + folder_.shown(std::string(frame_timing_name)).string() + ": " +
             std::strerror(failed ? error : errno));
    }
    try {
        timing_->complete();
    } catch (const NewFileError& failure) {
        fail(failure.what());
    }
    remove_other_frames();
}

void FrameDirectoryRecorder::remove_other_frames() const {
    // Only a folder the user let this run replace holds frames it did not write.
    if (replacing_ != Replacing::allowed) return;
    for (const std::string& name : folder_.names()) {
        const long number = frame_number(name);
        // A frame that cannot go stays (a folder of that name, say); the run's own are complete.
        if (is_numbered_frame(name) && (number == 0 || number > frames_written_))
            folder_.remove(name);
    }
}

std::string file_in_the_way(const std::string& destination, const RecordingSettings& settings) {
    if (destination == "-") return "";
    const std::filesystem::path path(destination);
    // A folder that cannot be opened is named when the recording starts.
    const auto first_held = [](const Folder& folder, const std::vector<std::string>& names) {
        for (const std::string& name : names)
            if (folder.holds(name)) return folder.shown(name).string();
        return std::string();
    };
    try {
        switch (recording_format_of(destination).value_or(RecordingFormat::frame_folder)) {
            case RecordingFormat::gif:
                return first_held(Folder::of_file(path), {path.filename().string()});
            case RecordingFormat::video: {
                const std::string name = path.filename().string();
                std::vector<std::string> names = {name};
                if (settings.ffmpeg_log == FfmpegLog::kept) names.push_back(name + ".ffmpeg-log");
                return first_held(Folder::of_file(path), names);
            }
            case RecordingFormat::frame_folder:
                break;
        }
        const Folder folder = Folder::open(path, Creating::refused, Ownership::caller);
        if (folder.holds(std::string(frame_timing_name)))
            return folder.shown(std::string(frame_timing_name)).string();
        std::string first;
        for (const std::string& name : folder.names())
            if (is_numbered_frame(name) && (first.empty() || name < first)) first = name;
        return first.empty() ? "" : folder.shown(first).string();
    } catch (const FolderError&) {
        return "";
    }
}

std::unique_ptr<Recorder> open_recorder(const std::string& destination,
                                        const RecordingSettings& settings) {
    const std::filesystem::path path(destination);
    // Standard output takes the format it was told, as if it were the path's ending.
    const std::string named = destination == "-" ? "-." + settings.stream_format : destination;
    switch (recording_format_of(named).value_or(RecordingFormat::frame_folder)) {
        case RecordingFormat::gif:
            return std::make_unique<GifRecorder>(path, settings.frames_per_second,
                                                 settings.gif_plays, settings.replacing);
        case RecordingFormat::video:
            return std::make_unique<VideoRecorder>(path, video_container_of(named),
                                                   settings.frames_per_second, settings.ffmpeg_log,
                                                   settings.replacing);
        case RecordingFormat::frame_folder:
            break;
    }
    return std::make_unique<FrameDirectoryRecorder>(path, settings.replacing,
                                                    settings.frames_per_second);
}

}  // namespace zorblane
