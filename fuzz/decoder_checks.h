// SPDX-License-Identifier: GPL-2.0-or-later
// What must hold for any bytes a terminal sends: shared by the fuzz targets and the test that
// replays their corpus and the crashes they found. A failed check aborts.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zorblane {

// The first byte chooses how the rest is split into reads and how long each pause lasts. Checks:
// every byte is accounted for once the Escape delay has passed; at one instant, the keys do not
// depend on the split; keys are one character or code 0 and a scan code; and a complete
// sequence after any garbage gives its own key, never Escape.
void check_key_decoder(const std::uint8_t* data, std::size_t size);

// The bytes as a terminal's answers to the start-up queries: features and the picture's layout
// from them stay within bounds.
void check_terminal_answers(const std::uint8_t* data, std::size_t size);

}  // namespace zorblane
