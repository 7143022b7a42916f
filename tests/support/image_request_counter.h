// SPDX-License-Identifier: GPL-2.0-or-later
// Counts the images a program sends its X server, through the RECORD extension on connections of
// its own: what the program draws, whether or not the server shows it. A window that is unviewable
// (its frame unmapped on another workspace) gets no DAMAGE for what is drawn into it, so only its
// requests tell whether it still draws.
#pragma once

#include <chrono>
#include <string>

namespace zorblane::testing {

class ImageRequestCounter {
  public:
    // Watches the client that owns the window (an X window id, as xdotool prints it) on the
    // display (":N").
    ImageRequestCounter(const std::string& display, const std::string& window);
    ~ImageRequestCounter();
    ImageRequestCounter(const ImageRequestCounter&) = delete;
    ImageRequestCounter& operator=(const ImageRequestCounter&) = delete;

    // Whether the server has the extension and the client could be watched.
    bool watching() const { return context_ != 0; }
    // How many images (PutImage, and MIT-SHM's ShmPutImage) the client sent during the duration.
    int images_during(std::chrono::milliseconds duration);

  private:
    void* control_ = nullptr;  // the connection that makes the context
    void* data_ = nullptr;     // the one the recorded requests come on
    unsigned long context_ = 0;
    struct Tally {
        int shm_opcode = 0;  // MIT-SHM's major opcode, 0 where the server has none
        int images = 0;
    } tally_;
};

}  // namespace zorblane::testing
