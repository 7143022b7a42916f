// SPDX-License-Identifier: GPL-2.0-or-later
// Recording what a display shows. A recorder takes every present with the time it was shown,
// in seconds from the first: a folder of numbered PNG files, an animated GIF, or a video.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "screen/screen_snapshot.h"
#include "screen/screen_view.h"

namespace zorblane {

// A recording that cannot be started or continued; the message is one line naming the file.
class RecordingError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class Recorder {
  public:
    virtual ~Recorder() = default;
    virtual void record(const ScreenView& screen, double seconds) = 0;
    // Called once with the final screen; completes whatever the format needs at its end.
    virtual void finish(const ScreenView& screen, double seconds) { record(screen, seconds); }
};

// Numbered frames 000001.png, 000002.png, ... A folder used before holds only this run's frames
// once it finishes or fails: numbered frames beyond the last one written are removed, and no
// other file is touched.
class FrameDirectoryRecorder : public Recorder {
  public:
    // Creates the directory if need be and checks that files can be written into it.
    explicit FrameDirectoryRecorder(std::filesystem::path directory);

    void record(const ScreenView& screen, double seconds = 0) override;
    void finish(const ScreenView& screen, double seconds = 0) override;
    int frames_written() const { return frames_written_; }

  private:
    void remove_later_frames() const;

    std::filesystem::path directory_;
    std::optional<ScreenSnapshot> last_;
    int frames_written_ = 0;
};

// Whether ffmpeg's messages about a video are also kept in a file beside it, NAME.ffmpeg-log.
enum class FfmpegLog { discarded, kept };

struct RecordingSettings {
    int frames_per_second = 70;  // the run's rate, which videos keep
    int gif_plays = 0;           // how often a GIF plays, 0 for ever
    FfmpegLog ffmpeg_log = FfmpegLog::discarded;
};

// The recorder a --record destination names by its ending (recording_format.h); the caller has
// refused unknown endings already, which make a folder here.
std::unique_ptr<Recorder> open_recorder(const std::string& destination,
                                        const RecordingSettings& settings);

}  // namespace zorblane
