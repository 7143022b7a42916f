// SPDX-License-Identifier: GPL-2.0-or-later
// Starts the demo from a command line: picks and opens the display, sets up recording, runs.
#pragma once

namespace zorblane {

int launch(int argc, char** argv);

}  // namespace zorblane
