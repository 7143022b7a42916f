// SPDX-License-Identifier: GPL-2.0-or-later
// A video of the run in one of the containers ffmpeg writes (.mp4, .mkv, .mov, .avi with H.264,
// .webm with VP9), encoded by Debian's ffmpeg fed through a pipe: every present is one frame at
// the run's frame rate, with the display aspect exactly 4:3. ffmpeg is started directly, never
// through a shell, in a process group of its own (Ctrl-C in the shell reaches only this program,
// which then finishes the video). Its messages are kept in memory, and in a file beside the video
// only when asked; its last lines are in the error when it fails. The video is renamed into
// place only when ffmpeg has finished well.
#pragma once

#include <sys/types.h>

#include <filesystem>

#include "display/recording/recorder.h"

namespace zorblane {

class VideoRecorder : public Recorder {
  public:
    VideoRecorder(std::filesystem::path path, int frames_per_second,
                  FfmpegLog log = FfmpegLog::discarded);
    ~VideoRecorder() override;

    void record(const ScreenView& screen, double seconds) override;
    void finish(const ScreenView& screen, double seconds) override;

  private:
    int wait_for_encoder();
    [[noreturn]] void fail(const std::string& reason);
    std::string messages() const;
    std::string last_messages() const;
    // Writes the messages beside the video when asked to; a log that cannot be written is
    // left out, the video's own outcome matters more.
    void keep_log() const;

    std::filesystem::path path_, partial_;
    pid_t encoder_ = -1;
    int pipe_ = -1;
    int messages_ = -1;  // ffmpeg's standard error, a file in memory
    FfmpegLog log_;
};

// The program a name runs, found on PATH; empty when there is none.
std::filesystem::path find_on_path(const std::string& name);

}  // namespace zorblane
