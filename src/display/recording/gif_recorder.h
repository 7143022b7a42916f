// SPDX-License-Identifier: GPL-2.0-or-later
// An animated GIF of the run: lossless 640 x 400 pictures, the first whole and each later one as
// only what changed (recording/gif_frame.h) with a palette of its own so the pulse is exact, and
// delays from the run's clock. GIF players slow down delays
// under 2 centiseconds, so frames that come sooner are merged (the newest picture is kept) and
// the delays still add up to the run's length; unchanged presents only lengthen the delay. A
// screen of another mode never replaces one (the intro is kept however briefly it was shown):
// the earlier one gets its 2 centiseconds and the rest of the GIF starts that much later. The
// animation loops for ever unless told how many times it plays (NETSCAPE2.0 loop block); a
// looping one holds its final screen long enough to read before it starts again. A delay longer
// than a GIF can say (655.35 s) goes on in one-pixel frames that repeat the picture's corner.
// The file is written under a temporary name (common/new_file.h) and renamed when complete;
// every write is checked (recording_output.h), so that a failure says why in the system's words.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "display/common/new_file.h"
#include "display/recording/gif_frame.h"
#include "display/recording/gif_writer.h"
#include "display/recording/recorder.h"
#include "display/recording/recording_output.h"
#include "screen/indexed_image.h"

namespace zorblane {

class GifRecorder : public Recorder {
  public:
    // plays 0: for ever; 1: once, with no loop block; n: the first play and n - 1 repeats. The
    // path "-" writes to standard output.
    GifRecorder(std::filesystem::path path, int frames_per_second, int plays = 0,
                Replacing replacing = Replacing::allowed);
    ~GifRecorder() override;

    void record(const ScreenView& screen, double seconds) override;
    void finish(const ScreenView& screen, double seconds) override;
    std::string name() const override { return name_; }

  private:
    void write(const std::vector<std::uint8_t>& bytes);
    void check(bool written);
    void write_pending(long delay_centiseconds);
    void write_image(const GifImage& image, int delay_centiseconds);
    void write_corner(int delay_centiseconds);
    void recycle(IndexedImage&& image);
    [[noreturn]] void fail();

    std::filesystem::path path_;
    std::string name_;             // for messages
    std::optional<NewFile> file_;  // none on standard output
    std::optional<RecordingOutput> output_;
    std::optional<GifWriter> writer_;    // the file's blocks but the images
    bool open_ = false;                  // until finished or failed
    GifImageEncoder encoder_;            // the images, weighed in memory first
    std::optional<IndexedImage> shown_;  // what the frames written so far leave on show
    int frame_centiseconds_;             // one frame at the run's rate, at least 2
    int plays_;
    std::optional<IndexedImage> pending_;  // shown from pending_start_ until the next change
    IndexedImage spare_;                   // storage for the next present's picture
    ScreenMode pending_mode_{};
    long pending_start_ = 0;  // in centiseconds from the first present
    long delayed_ = 0;        // added to the run's times to keep brief screens
    bool finished_ = false;
};

// How long a looping GIF shows its final screen before it starts again.
inline constexpr int looping_final_centiseconds = 300;
// The longest delay one GIF frame can carry.
inline constexpr int longest_gif_delay = 0xFFFF;

// The time in whole centiseconds, rounded, so that the delays between rounded times add up.
long centiseconds(double seconds);

}  // namespace zorblane
