// SPDX-License-Identifier: GPL-2.0-or-later
// A video of the run in one of the containers ffmpeg writes (.mp4, .mkv, .mov, .avi with H.264,
// .webm with VP9), encoded by Debian's ffmpeg fed through a pipe. Frames follow the run's clock
// at a constant rate: a screen shown for a second fills a second of frames, and screens that
// come sooner than the next frame's time give way to the newest. The pictures go as indexed
// 640 x 400 frames with their palette (a third of the bytes of RGB), enlarged by ffmpeg with
// nearest-neighbour sampling. ffmpeg is started directly, never through a shell, in a process
// group of its own (Ctrl-C in the shell reaches only this program, which then finishes the
// video). It writes through a descriptor to the file this program created, never through a
// name; that file and the log are made in the video's folder, opened once (common/folder.h). Its
// messages are kept in memory, and in a file beside the video only when asked; its
// last lines are in the error when it fails. An encoder that takes nothing and does nothing for
// a while is abandoned. The video is renamed into place only when ffmpeg has finished well.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "display/common/child_process.h"
#include "display/common/new_file.h"
#include "display/recording/recorder.h"
#include "display/recording/recording_format.h"

namespace zorblane {

// How long an encoder may make no progress (take no frame, use no processor time, write nothing)
// before it is given up.
inline constexpr int encoder_stall_seconds = 10;

class VideoRecorder : public Recorder {
  public:
    // The path "-" writes the video to standard output, as a stream that needs no seeking.
    VideoRecorder(std::filesystem::path path, const VideoContainer& container,
                  int frames_per_second, FfmpegLog log = FfmpegLog::discarded,
                  Replacing replacing = Replacing::allowed);
    ~VideoRecorder() override;

    void record(const ScreenView& screen, double seconds) override;
    void finish(const ScreenView& screen, double seconds) override;

  private:
    void send_until(long frame);
    void write_frame();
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
    std::vector<unsigned char> frame_;  // the pending screen, as sent
    bool pending_ = false;
    long frames_sent_ = 0;
};

// The program a name runs, found on PATH; empty when there is none.
std::filesystem::path find_on_path(const std::string& name);

}  // namespace zorblane
