// SPDX-License-Identifier: GPL-2.0-or-later
// When the window asks its X server again whether it is viewable. A tiling or reparenting window
// manager hides a window on another workspace by unmapping its frame: the window itself stays
// mapped and becomes unviewable, and nothing tells the client so (i3 changes WM_STATE, others
// nothing). So the window asks its map state: at once after any sign that it may have changed,
// and otherwise every half second while it draws and every second while it does not, a round trip
// each that costs nothing locally and a little over a remote link.
#pragma once

#include <chrono>

namespace zorblane {

enum class Viewability { viewable, unviewable };

class ViewableChecks {
  public:
    using Clock = std::chrono::steady_clock;

    // Whether to ask the server now.
    bool due(Clock::time_point now) const;
    // What the server answered at this time.
    void answered(Clock::time_point now, Viewability answer);
    // A property, a map, an unmap or a new parent: the answer may have changed.
    void may_have_changed() { asked_ = false; }
    // The server told of it by an event only a viewable window gets (VisibilityNotify).
    void seen_viewable() { viewability_ = Viewability::viewable; }
    Viewability viewability() const { return viewability_; }

  private:
    bool asked_ = false;
    Clock::time_point asked_at_{};
    Viewability viewability_ = Viewability::viewable;
};

}  // namespace zorblane
