// SPDX-License-Identifier: GPL-2.0-or-later
// The RECORD image counter.
#include "support/image_request_counter.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/record.h>
#include <poll.h>

#include <cstdlib>

namespace zorblane::testing {

namespace {

// Counts one client's image requests through RECORD over two connections: one makes and ends the
// recording context, the other carries nothing but the recorded stream. The constructor registers
// a range for PutImage and, where the server has it, ShmPutImage, and enables the context
// asynchronously. note() then runs inside XRecordProcessReplies, so on the thread that calls
// images_during(), and adds to tally_. The context holds the address of tally_, so the object has
// to stay in place until the destructor has disabled it.
constexpr int shm_put_image = 3;  // MIT-SHM's minor opcode for ShmPutImage

// A template because Tally is a private type of the class: the constructor can name it as the
// argument, while this free function cannot.
template <typename Tally>
void note(char* closure, XRecordInterceptData* intercepted) {
    auto& tally = *reinterpret_cast<Tally*>(closure);
    if (intercepted->category == XRecordFromClient && intercepted->data_len > 0) {
        const unsigned char opcode = intercepted->data[0];
        // A request starts with its major opcode, and an extension's minor opcode is the second
        // byte. data_len counts units of four bytes, so above zero both bytes are there.
        if (opcode == X_PutImage || (tally.shm_opcode != 0 && opcode == tally.shm_opcode &&
                                     intercepted->data[1] == shm_put_image))
            ++tally.images;
    }
    // The callback owns the intercepted data, also for the records that are not requests.
    XRecordFreeData(intercepted);
}

}  // namespace

ImageRequestCounter::ImageRequestCounter(const std::string& display, const std::string& window) {
    ::Display* control = XOpenDisplay(display.c_str());
    ::Display* data = XOpenDisplay(display.c_str());
    control_ = control;
    data_ = data;
    // Leaving early keeps context_ at 0, so watching() is false; the destructor closes whichever
    // connection did open.
    if (!control || !data) return;
    int major = 0, minor = 0;
    if (!XRecordQueryVersion(control, &major, &minor)) return;
    int event = 0, error = 0;
    if (!XQueryExtension(control, "MIT-SHM", &tally_.shm_opcode, &event, &error))
        tally_.shm_opcode = 0;
    // Any resource of a client names the client.
    XRecordClientSpec client = std::strtoul(window.c_str(), nullptr, 0);
    XRecordRange* range = XRecordAllocRange();
    if (!range) return;
    range->core_requests.first = X_PutImage;
    range->core_requests.last = X_PutImage;
    if (tally_.shm_opcode != 0) {
        range->ext_requests.ext_major.first = static_cast<unsigned char>(tally_.shm_opcode);
        range->ext_requests.ext_major.last = static_cast<unsigned char>(tally_.shm_opcode);
        range->ext_requests.ext_minor.first = shm_put_image;
        range->ext_requests.ext_minor.last = shm_put_image;
    }
    context_ = XRecordCreateContext(control, 0, &client, 1, &range, 1);
    XFree(range);
    // Requests on two connections have no order between them, so the server must know the context
    // before the data connection names it.
    XSync(control, False);
    if (context_ != 0 &&
        !XRecordEnableContextAsync(data, context_, note<Tally>, reinterpret_cast<char*>(&tally_))) {
        XRecordFreeContext(control, context_);
        context_ = 0;
    }
}

ImageRequestCounter::~ImageRequestCounter() {
    auto* control = static_cast<::Display*>(control_);
    auto* data = static_cast<::Display*>(data_);
    if (context_ != 0) {
        XRecordDisableContext(control, context_);
        XSync(control, False);
        XRecordFreeContext(control, context_);
    }
    if (data) XCloseDisplay(data);
    if (control) XCloseDisplay(control);
}

int ImageRequestCounter::images_during(std::chrono::milliseconds duration) {
    if (!watching()) return 0;
    auto* data = static_cast<::Display*>(data_);
    XRecordProcessReplies(data);  // what came before counting starts is not counted
    tally_.images = 0;
    const auto deadline = std::chrono::steady_clock::now() + duration;
    for (;;) {
        // Drained before the deadline is checked, so that what arrived during the last poll still
        // counts.
        XRecordProcessReplies(data);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd ready{ConnectionNumber(data), POLLIN, 0};
        poll(&ready, 1, static_cast<int>(left.count()));
    }
    return tally_.images;
}

}  // namespace zorblane::testing
