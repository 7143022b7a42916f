// SPDX-License-Identifier: GPL-2.0-or-later
// The keyboard and bell operations: a key poll that first lets the display show the screen, so
// every frame reaches it, and the bell.
#pragma once

#include "screen/display.h"
#include "screen/vga_adapter.h"

namespace zorblane {

class Keyboard {
  public:
    Keyboard(const VgaAdapter& adapter, Display& display) : adapter_(adapter), display_(display) {}

    KeyPoll poll_key() {
        display_.present(adapter_.view(), Presentation::frame);
        return display_.poll_key();
    }
    void beep() { display_.beep(); }

  private:
    const VgaAdapter& adapter_;
    Display& display_;
};

}  // namespace zorblane
