// SPDX-License-Identifier: GPL-2.0-or-later
// libFuzzer target: the start-up probe against a terminal whose answers come at chosen times.
#include "decoder_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zorblane::check_probe(data, size);
    return 0;
}
