// SPDX-License-Identifier: GPL-2.0-or-later
// A video of the run in one of the containers ffmpeg writes (.mp4, .mkv, .mov, .avi with H.264,
// .webm with VP9), encoded by Debian's ffmpeg fed through a pipe. Each screen takes a frame of
// the run's rate (frame_slots.h: two within one frame's time take two) and goes to ffmpeg once,
// with its time, as indexed 640 x 400 pixels and their palette (a third of the bytes of RGB) in a
// Matroska stream (matroska_stream.h), enlarged by ffmpeg with nearest-neighbour sampling. A
// still screen sends nothing: its frame lasts until the next one, so waiting costs no processor
// time (only AVI, which keeps no frame's time, has ffmpeg repeat it). The file's timing is in
// frames of the run's rate, so players and a re-encode read that rate back; MP4 and MOV, which
// say no rate but what their frames' times show, also get the first screen for each of its first
// 20 frames while it stands. On standard output,
// which a player may be reading as it comes, the stream comes in a fragment a frame, and a still
// screen is sent again every quarter of a second so the player sees it at once.
// ffmpeg is started directly, never through a shell, in a process group of its own (Ctrl-C in
// the shell reaches only this program, which then finishes the video). It writes through a
// descriptor to the file this program created, never through a name; that file and the log are
// made in the video's folder, opened once (common/folder.h). Its messages are kept in memory,
// and in a file beside the video only when asked; its last lines are in the error when it fails.
// An encoder that takes nothing and does nothing for a while is abandoned. The video is renamed
// into place only when ffmpeg has finished well.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "display/common/child_process.h"
#include "display/common/new_file.h"
#include "display/recording/frame_slots.h"
#include "display/recording/recorder.h"
#include "display/recording/recording_format.h"

namespace zorblane {

// How long an encoder may make no progress (take no frame, use no processor time, write nothing)
// before it is given up.
inline constexpr int encoder_stall_seconds = 10;
// How many frames an MP4's first screen takes while it stands: as many as ffprobe reads to find
// a rate.
inline constexpr int first_screen_frames = 20;

class VideoRecorder : public Recorder {
  public:
    // The path "-" writes the video to standard output, as a stream that needs no seeking.
    VideoRecorder(std::filesystem::path path, const VideoContainer& container,
                  int frames_per_second, FfmpegLog log = FfmpegLog::discarded,
                  Replacing replacing = Replacing::allowed);
    ~VideoRecorder() override;

    void record(const ScreenView& screen, double seconds) override;
    void finish(const ScreenView& screen, double seconds) override;
    std::string name() const override { return name_; }

  private:
    // Sends the picture held as the frame at slot, lasting so many frames if it is the last.
    void send(long slot, std::optional<long> lasting_frames = std::nullopt);
    // Sends the first screen again for each of its first frames up to until_slot while it
    // stands, in an MP4 or MOV: they keep no rate, and ffprobe guesses it from the first frames'
    // times, which a still intro left too few for (two frames 23 apart said 70/23 a second, a
    // re-encode then kept those two).
    void repeat_first_screen(long until_slot);
    void write_all(const unsigned char* bytes, std::size_t size);
    int frames_pipe() const;  // where the frames go, while they still do; else -1
    long long encoder_progress() const;
    bool at_file_size_limit() const;
    [[noreturn]] void fail(const std::string& reason);
    std::string messages() const;
    std::string last_messages() const;
    // Writes the messages beside the video when asked to; the name of the log when it holds
    // them, else why not.
    std::string keep_log() const;

    std::filesystem::path path_;
    std::string name_;              // for messages
    std::optional<Folder> folder_;  // none on standard output
    std::optional<NewFile> file_;
    int frames_per_second_;
    std::optional<ChildProcess> encoder_;
    int messages_ = -1;  // ffmpeg's standard error, a file in memory
    FfmpegLog log_;
    Replacing replacing_;
    bool streaming_;                      // to standard output, as it comes
    bool repeats_first_screen_;           // until another comes, or its frames are enough
    std::vector<unsigned char> picture_;  // the last screen, as sent: pixels, then the palette
    FrameSlots slots_;
    long frames_sent_ = 0;
};

// The program a name runs, found on PATH; empty when there is none.
std::filesystem::path find_on_path(const std::string& name);

}  // namespace zorblane
