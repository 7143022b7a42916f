// SPDX-License-Identifier: GPL-2.0-or-later
// One recording made on a thread of its own, so that encoding and writing never hold up the
// demo: each screen handed over is copied, with its time, into a bounded queue that the thread
// empties in order. When the queue is full a screen is either dropped (the run's clock rules, and
// the drop is counted) or waited for (a run at the nominal rate, whose clock is its frames).
// The thread takes no ending signal (they reach the demo's thread, where the run notices them),
// and it is joined before the recording's file is finished or, unfinished, removed.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "display/recording/recorder.h"
#include "screen/screen_snapshot.h"

namespace zorblane {

// What happens to a screen that finds the queue full.
enum class WhenFull { drop, wait };

class RecordingThread {
  public:
    // capacity: how many screens may wait, at least 1.
    RecordingThread(std::unique_ptr<Recorder> recorder, std::size_t capacity);
    // Unless finished, stops the thread without finishing the recording, which removes its file.
    ~RecordingThread();
    RecordingThread(const RecordingThread&) = delete;
    RecordingThread& operator=(const RecordingThread&) = delete;

    // False when the screen was dropped, the queue being full, or the recording has failed.
    bool record(const ScreenView& screen, double seconds, WhenFull when_full);
    // Hands over the final screen, waits until every screen before it is recorded and the
    // recording finished, and ends the thread.
    void finish(const ScreenView& screen, double seconds);

    // Set once the recorder has thrown; error() then holds its message.
    bool failed() const { return failed_.load(); }
    std::string error() const;

  private:
    enum class Task { record, finish };
    struct Slot {
        ScreenSnapshot screen;
        double seconds = 0;
        Task task = Task::record;
    };

    bool hand_over(const ScreenView& screen, double seconds, Task task, WhenFull when_full);
    void run();

    std::unique_ptr<Recorder> recorder_;
    std::vector<Slot> slots_;  // a ring: the thread reads from first_, the caller writes after
    std::size_t first_ = 0;
    std::size_t queued_ = 0;
    bool stopping_ = false;  // the thread ends without finishing
    bool finished_ = false;  // the final screen was handed over
    std::atomic<bool> failed_ = false;
    std::string error_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::thread thread_;
};

}  // namespace zorblane
