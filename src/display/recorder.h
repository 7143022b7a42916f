// Recording what a display shows. A recorder takes every present; the one here writes each
// distinct screen as a numbered indexed PNG (000001.png, 000002.png, ...) into a directory.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "display/screen_snapshot.h"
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
    virtual void record(const ScreenView& screen) = 0;
    // Called once after the last present; completes whatever the format needs at its end.
    virtual void finish() {}
};

class FrameDirectoryRecorder : public Recorder {
  public:
    // Creates the directory if need be and checks that files can be written into it.
    explicit FrameDirectoryRecorder(std::filesystem::path directory);

    void record(const ScreenView& screen) override;
    int frames_written() const { return frames_written_; }

  private:
    std::filesystem::path directory_;
    std::optional<ScreenSnapshot> last_;
    int frames_written_ = 0;
};

// The recorder a --record destination names.
std::unique_ptr<Recorder> open_recorder(const std::string& destination);

}  // namespace zorblane
