// SPDX-License-Identifier: GPL-2.0-or-later
// libFuzzer target: arbitrary bytes, splits and pauses into the terminal key decoder.
#include "decoder_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zorblane::check_key_decoder(data, size);
    return 0;
}
