// SPDX-License-Identifier: GPL-2.0-or-later
// A recording's own thread and the queue of screens it works through.
#include "display/recording/recording_thread.h"

#include <pthread.h>

#include <algorithm>
#include <csignal>
#include <new>

namespace zorblane {
namespace {

// Blocks every signal that does not come from this thread's own doing (a fault, a write to a
// closed pipe, the file size limit) while it lives, so that it is made with them blocked.
class AsynchronousSignalsBlocked {
  public:
    AsynchronousSignalsBlocked() {
        sigset_t all;
        sigfillset(&all);
        for (int synchronous :
             {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT, SIGPIPE, SIGXFSZ})
            sigdelset(&all, synchronous);
        pthread_sigmask(SIG_BLOCK, &all, &before_);
    }
    ~AsynchronousSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }

  private:
    sigset_t before_;
};

}  // namespace

RecordingThread::RecordingThread(std::unique_ptr<Recorder> recorder, std::size_t capacity)
    : recorder_(std::move(recorder)), slots_(std::max<std::size_t>(capacity, 1)) {
    // The thread starts with the signals blocked, and keeps them so: they go to the demo's.
    const AsynchronousSignalsBlocked blocked;
    thread_ = std::thread([this] { run(); });
}

RecordingThread::~RecordingThread() {
    if (!thread_.joinable()) return;
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

std::string RecordingThread::error() const {
    const std::lock_guard lock(mutex_);
    return error_;
}

bool RecordingThread::hand_over(const ScreenView& screen, double seconds, Task task,
                                WhenFull when_full) {
    std::size_t index = 0;
    {
        std::unique_lock lock(mutex_);
        if (when_full == WhenFull::wait) {
            changed_.wait(lock, [this] { return queued_ < slots_.size() || failed_ || stopping_; });
        }
        if (failed_ || stopping_ || finished_ || queued_ == slots_.size()) return false;
        index = (first_ + queued_) % slots_.size();
    }
    // The slot is the caller's until it is counted: the thread reads only counted ones.
    Slot& slot = slots_[index];
    slot.screen.assign(screen);
    slot.seconds = seconds;
    slot.task = task;
    {
        const std::lock_guard lock(mutex_);
        ++queued_;
        if (task == Task::finish) finished_ = true;
    }
    changed_.notify_all();
    return true;
}

bool RecordingThread::record(const ScreenView& screen, double seconds, WhenFull when_full) {
    return hand_over(screen, seconds, Task::record, when_full);
}

void RecordingThread::finish(const ScreenView& screen, double seconds) {
    if (!thread_.joinable()) return;
    if (!hand_over(screen, seconds, Task::finish, WhenFull::wait)) {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void RecordingThread::run() {
    for (;;) {
        std::size_t index = 0;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return queued_ > 0 || stopping_; });
            if (stopping_) return;
            index = first_;
        }
        const Slot& slot = slots_[index];
        std::string error;
        try {
            if (slot.task == Task::finish) {
                recorder_->finish(slot.screen.view(), slot.seconds);
            } else {
                recorder_->record(slot.screen.view(), slot.seconds);
            }
        } catch (const RecordingError& failure) {
            error = failure.what();
        } catch (const std::bad_alloc&) {
            error = "cannot go on recording: out of memory";
        }
        const bool last = slot.task == Task::finish || !error.empty();
        {
            const std::lock_guard lock(mutex_);
            first_ = (first_ + 1) % slots_.size();
            --queued_;
            if (!error.empty()) {
                error_ = error;
                failed_ = true;
            }
        }
        changed_.notify_all();
        if (last) return;
    }
}

}  // namespace zorblane
