// A video of the run, .mp4 (H.264) or .webm (VP9), encoded by Debian's ffmpeg fed through a pipe:
// every present is one 640 x 400 frame at the run's frame rate, with the 4:3 display aspect set.
// ffmpeg is started directly, never through a shell, and its messages go to a log beside the
// file, which is renamed into place only when ffmpeg has finished well.
#pragma once

#include <sys/types.h>

#include <filesystem>

#include "display/recording/recorder.h"

namespace zorblane {

class VideoRecorder : public Recorder {
  public:
    VideoRecorder(std::filesystem::path path, int frames_per_second);
    ~VideoRecorder() override;

    void record(const ScreenView& screen, double seconds) override;
    void finish(const ScreenView& screen, double seconds) override;

  private:
    int wait_for_encoder();
    [[noreturn]] void fail(const std::string& reason);

    std::filesystem::path path_, partial_, log_;
    pid_t encoder_ = -1;
    int pipe_ = -1;
};

// The program a name runs, found on PATH; empty when there is none.
std::filesystem::path find_on_path(const std::string& name);

}  // namespace zorblane
