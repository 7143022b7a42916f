// SPDX-License-Identifier: GPL-2.0-or-later
// The DAMAGE frame counter.
#include "support/damage_counter.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xfixes.h>
#include <poll.h>

#include <algorithm>
#include <cstdlib>

namespace zorblane::testing {

namespace {
// Turns the X server's damage reports for one window into frame times and drawn rectangles, and
// frame times into a cadence. The constructor sets up the watch; record_during() first throws old
// damage away, then takes each report's damage into a region, reads it and so arms the next
// report. Reports up to this many milliseconds after a frame's first one join that frame: times
// 100, 101, 102 and 105 give frames at 100 and 105.
constexpr long same_frame_milliseconds = 2;
}

DamageCounter::DamageCounter(const std::string& display, const std::string& window) {
    ::Display* connection = XOpenDisplay(display.c_str());
    if (!connection) return;
    // Stored before the extension is queried, so the destructor closes the connection even when
    // the watch fails and damage_ stays 0.
    display_ = connection;
    int error_base = 0;
    if (!XDamageQueryExtension(connection, &event_base_, &error_base)) return;
    // Base 0 takes the id in decimal or with 0x in front.
    const Window id = std::strtoul(window.c_str(), nullptr, 0);
    // At this level the server reports once when the damage turns from empty to non-empty, then
    // stays silent until it is subtracted.
    damage_ = XDamageCreate(connection, id, XDamageReportNonEmpty);
    parts_ = XFixesCreateRegion(connection, nullptr, 0);
    // Sends the requests now, so that drawing is watched from the moment the constructor returns.
    XSync(connection, False);
}

DamageCounter::~DamageCounter() {
    auto* connection = static_cast<::Display*>(display_);
    if (!connection) return;
    // The damage goes with the connection, or went with the window already.
    XCloseDisplay(connection);
}

std::vector<long> DamageCounter::frames_during(std::chrono::milliseconds duration) {
    return record_during(duration).frames;
}

DamageRecord DamageCounter::record_during(std::chrono::milliseconds duration) {
    DamageRecord record;
    std::vector<long>& frames = record.frames;
    auto* connection = static_cast<::Display*>(display_);
    if (!watching()) return record;
    // What was drawn before counting starts is not counted.
    XDamageSubtract(connection, damage_, 0, 0);
    // The round trip brings in reports that were still under way, for the loop below to drop.
    XSync(connection, False);
    while (XPending(connection)) {
        XEvent event;
        XNextEvent(connection, &event);
    }
    const auto deadline = std::chrono::steady_clock::now() + duration;
    for (;;) {
        while (XPending(connection)) {
            XEvent event;
            XNextEvent(connection, &event);
            if (event.type != event_base_ + XDamageNotify) continue;
            const auto& notify = reinterpret_cast<const XDamageNotifyEvent&>(event);
            // The next drawing reports again only once this damage is taken away; what it
            // covered is kept in the region, and read at once.
            XDamageSubtract(connection, damage_, 0, parts_);
            int count = 0;
            XRectangle* rectangles = XFixesFetchRegion(connection, parts_, &count);
            for (int i = 0; i < count; ++i) {
                const DamagedRect rectangle{rectangles[i].x, rectangles[i].y, rectangles[i].width,
                                            rectangles[i].height};
                if (std::find(record.rectangles.begin(), record.rectangles.end(), rectangle) ==
                    record.rectangles.end())
                    record.rectangles.push_back(rectangle);
            }
            if (rectangles) XFree(rectangles);
            const long time = static_cast<long>(notify.timestamp);
            if (frames.empty() || time - frames.back() > same_frame_milliseconds)
                frames.push_back(time);
        }
        // Rounded down to whole milliseconds, so the loop ends when less than one is left.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd descriptor{ConnectionNumber(connection), POLLIN, 0};
        poll(&descriptor, 1, static_cast<int>(std::min<long>(left.count(), 50)));
        XEventsQueued(connection, QueuedAfterReading);
    }
    return record;
}

// Strictly longer: of the gaps 16, 17 and 33, two thirds are over 16.
double FrameCadence::share_of_gaps_over(double milliseconds) const {
    if (gaps.empty()) return 0;
    const auto over = std::count_if(gaps.begin(), gaps.end(), [&](long gap) {
        return static_cast<double>(gap) > milliseconds;
    });
    return static_cast<double>(over) / static_cast<double>(gaps.size());
}

// The first frame has no gap before it: times 0, 16 and 50 over one second give 3 frames a second,
// gaps of 16 and 34, and a longest gap of 34.
FrameCadence cadence_of(const std::vector<long>& frame_times, std::chrono::milliseconds duration) {
    FrameCadence cadence;
    cadence.frames_per_second =
        static_cast<double>(frame_times.size()) * 1000.0 / static_cast<double>(duration.count());
    for (std::size_t i = 1; i < frame_times.size(); ++i) {
        cadence.gaps.push_back(frame_times[i] - frame_times[i - 1]);
        cadence.longest_gap_milliseconds =
            std::max(cadence.longest_gap_milliseconds, static_cast<double>(cadence.gaps.back()));
    }
    return cadence;
}

}  // namespace zorblane::testing
