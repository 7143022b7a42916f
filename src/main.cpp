// SPDX-License-Identifier: GPL-2.0-or-later
// zorblane: the wire-frame pyramid demo on an emulated VGA adapter.
#include "app/launcher.h"

int main(int argc, char** argv) {
    return zorblane::launch(argc, argv);
}
