// SPDX-License-Identifier: GPL-2.0-or-later
// A recording's thread with a recorder that can be held up: the screens reach it in order with
// their times, a full queue drops or waits as told, a failure is kept for the caller, and an
// unfinished recording is never finished.
#include "display/recording/recording_thread.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "screen/vga_adapter.h"

namespace zorblane {
namespace {

// Shared between the test and the recorder that RecordingThread drives. The mutex guards the flag
// and both vectors, and each test declares its Log before the thread because the recorder keeps a
// reference to it.
struct Log {
    std::mutex mutex;
    std::condition_variable released;
    bool held = false;
    std::vector<double> recorded;
    std::vector<double> finished;
};

class HeldRecorder : public Recorder {
  public:
    explicit HeldRecorder(Log& log, bool fails = false) : log_(log), fails_(fails) {}
    void record(const ScreenView&, double seconds) override {
        std::unique_lock lock(log_.mutex);
        // While held is set this blocks with the mutex released, so hold() can still clear the
        // flag; if it is already clear, the wait returns at once.
        log_.released.wait(lock, [this] { return !log_.held; });
        // Thrown before the push, so a failing recorder logs no time for the screen.
        if (fails_) throw RecordingError("cannot write x.mp4: disk full");
        log_.recorded.push_back(seconds);
    }
    void finish(const ScreenView&, double seconds) override {
        const std::lock_guard lock(log_.mutex);
        log_.finished.push_back(seconds);
    }

  private:
    Log& log_;
    bool fails_;
};

void hold(Log& log, bool held) {
    {
        const std::lock_guard lock(log.mutex);
        log.held = held;
    }
    // Notified after the lock's scope ends, so a woken recorder need not wait for this function to
    // let go of the mutex.
    log.released.notify_all();
}

TEST(RecordingThread, RecordsEveryScreenInOrderThenFinishes) {
    Log log;
    VgaAdapter adapter(GraphicsModes::available);
    {
        RecordingThread thread(std::make_unique<HeldRecorder>(log), 2);
        for (int i = 0; i < 5; ++i) EXPECT_TRUE(thread.record(adapter.view(), i, WhenFull::wait));
        thread.finish(adapter.view(), 9);
        EXPECT_FALSE(thread.failed());
    }
    // Read without the mutex, which is why the thread's scope is closed first.
    EXPECT_EQ(log.recorded, (std::vector<double>{0, 1, 2, 3, 4}));
    EXPECT_EQ(log.finished, std::vector<double>{9});
}

TEST(RecordingThread, AFullQueueDropsTheNewScreenWithoutWaiting) {
    Log log;
    VgaAdapter adapter(GraphicsModes::available);
    // Held before the thread exists, so no screen can be recorded and free a place while the queue
    // is being filled.
    hold(log, true);
    RecordingThread thread(std::make_unique<HeldRecorder>(log), 2);
    int taken = 0;
    // Each true adds one: screens 0 and 1 are taken, 2 to 5 are refused, giving 2.
    for (int i = 0; i < 6; ++i) taken += thread.record(adapter.view(), i, WhenFull::drop);
    EXPECT_EQ(taken, 2) << "the queue's two places, one of them being recorded";
    // Without this release the recorder would stay blocked in record() and the two taken screens
    // would never be logged.
    hold(log, false);
    thread.finish(adapter.view(), 9);
    EXPECT_EQ(log.recorded, (std::vector<double>{0, 1}));
    EXPECT_EQ(log.finished, std::vector<double>{9}) << "the final screen is never dropped";
}

TEST(RecordingThread, KeepsTheRecordersErrorAndTakesNoMoreScreens) {
    Log log;
    VgaAdapter adapter(GraphicsModes::available);
    RecordingThread thread(std::make_unique<HeldRecorder>(log, true), 4);
    // The result is not checked here; the error is looked for only after finish().
    thread.record(adapter.view(), 0, WhenFull::wait);
    thread.finish(adapter.view(), 1);
    EXPECT_TRUE(thread.failed());
    EXPECT_EQ(thread.error(), "cannot write x.mp4: disk full");
    EXPECT_FALSE(thread.record(adapter.view(), 2, WhenFull::wait));
    EXPECT_TRUE(log.finished.empty()) << "a failed recording is not finished";
}

TEST(RecordingThread, AnUnfinishedRecordingIsStoppedNotFinished) {
    Log log;
    VgaAdapter adapter(GraphicsModes::available);
    {
        RecordingThread thread(std::make_unique<HeldRecorder>(log), 4);
        // Whether this screen gets recorded before the scope ends is left unchecked; only the
        // absence of a finish matters.
        thread.record(adapter.view(), 0, WhenFull::wait);
    }
    EXPECT_TRUE(log.finished.empty());
}

}  // namespace
}  // namespace zorblane
