// SPDX-License-Identifier: GPL-2.0-or-later
// Recording what a display shows. A recorder takes every present with the time it was shown,
// in seconds from the first: a folder of numbered PNG files, an animated GIF, or a video.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "display/common/folder.h"
#include "display/common/new_file.h"
#include "display/recording/frame_slots.h"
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
    // What the recording is called in messages: its path, or where it goes.
    virtual std::string name() const { return "a recording"; }
};

// Numbered frames 0000001.png, 0000002.png, ... (seven digits, more only past 9,999,999 frames,
// which no run of the demo reaches, so that names sort in frame order), and frames.ffconcat, the
// timing of each for ffmpeg's concat reader (ffmpeg -f concat -safe 0 -i frames.ffconcat OUT.mp4
// makes the video back at the run's rate and timing; -safe 0 lets the file tell the reader that
// rate). Each screen takes a frame of the run's rate by the rule the videos follow
// (frame_slots.h), so every duration is a whole number of frames, written to the microsecond so
// that their sum is each frame's time exactly: a video made back keeps every screen, and lasts as
// long as the video recorded beside it.
// Told to replace, a folder used before holds only this run's frames once it finishes or fails:
// the numbered frames it did not write are removed, and no other file is touched. The folder is
// opened once (common/folder.h) and must be the caller's own, as another user could have made
// it, or a link to it, in a shared folder beforehand; every frame, the timing file and their
// temporary files are made, renamed and removed through that descriptor, so renaming the folder
// away and putting a link in its place mid-run redirects nothing.
class FrameDirectoryRecorder : public Recorder {
  public:
    // Creates the directory if need be and checks that files can be written into it.
    explicit FrameDirectoryRecorder(std::filesystem::path directory,
                                    Replacing replacing = Replacing::allowed,
                                    int frames_per_second = vga_refresh_rate);
    ~FrameDirectoryRecorder() override;

    void record(const ScreenView& screen, double seconds = 0) override;
    void finish(const ScreenView& screen, double seconds = 0) override;
    int frames_written() const { return frames_written_; }
    std::string name() const override { return directory_.string(); }

  private:
    void remove_other_frames() const;
    // The last frame written, shown from the frame from_slot until until_slot.
    void write_timing(long from_slot, long until_slot);
    [[noreturn]] void fail(const std::string& reason);

    std::filesystem::path directory_;
    Folder folder_;
    Replacing replacing_;
    std::optional<ScreenSnapshot> last_;
    long frames_written_ = 0;
    FrameSlots slots_;
    long last_slot_ = 0;  // the frame the last one written took
    std::optional<NewFile> timing_;
    std::FILE* timing_stream_ = nullptr;
};

// The name of the timing file in a frame folder.
inline constexpr std::string_view frame_timing_name = "frames.ffconcat";
// The name of frame number (from 1).
std::string frame_name(long number);

// Whether ffmpeg's messages about a video are also kept in a file beside it, NAME.ffmpeg-log.
enum class FfmpegLog { discarded, kept };

struct RecordingSettings {
    int frames_per_second = 70;  // the run's rate, which videos keep
    int gif_plays = 0;           // how often a GIF plays, 0 for ever
    FfmpegLog ffmpeg_log = FfmpegLog::discarded;
    Replacing replacing = Replacing::refused;  // files of an earlier run, or anyone's
    std::string stream_format = "gif";         // of the destination "-": gif, mp4, webm, ...
};

// The first existing file a recording to destination would replace or remove (a frame folder's
// numbered frames and its timing file, a video's log when it is kept); empty when there is none.
std::string file_in_the_way(const std::string& destination, const RecordingSettings& settings);

// The recorder a --record destination names by its ending (recording_format.h), or for "-", the
// stream format on standard output; the caller has refused unknown endings already, which make a
// folder here.
std::unique_ptr<Recorder> open_recorder(const std::string& destination,
                                        const RecordingSettings& settings);

}  // namespace zorblane
