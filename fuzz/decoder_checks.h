// SPDX-License-Identifier: GPL-2.0-or-later
// What must hold for any bytes a terminal sends: shared by the fuzz targets and the test that
// replays their corpus and the crashes they found. A failed check aborts.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zorblane {

// The first byte chooses the complete sequence fed last and whether answers are due; the rest is
// reads, each a header byte (its length, up to 512 bytes, and the pause after it) and its bytes, so
// inputs of any length come in reads at chosen times; all reads together stop at 2 KiB. The
// decoder's limits on sequences and strings are small, so that short inputs outgrow them.
// Checks: every byte is accounted for once the timeouts have passed; at one instant, the keys do
// not depend on the split; keys are one character or code 0 and a scan code; no key is one the
// bytes did not type (no digit without a digit byte, no Escape or code 0 key without an ESC, no
// character beyond ASCII without its well-formed UTF-8); and a complete sequence after any
// garbage gives its own key, never Escape.
void check_key_decoder(const std::uint8_t* data, std::size_t size);

// The bytes as a terminal's answers to the start-up queries: features and the picture's layout
// from them stay within bounds, and no key is one the bytes did not type.
void check_terminal_answers(const std::uint8_t* data, std::size_t size);

// The start-up probe against a terminal played from the bytes: the first chooses TERM, the rest
// is reads as for the key decoder, arriving at the times their pauses say on a clock of the
// probe's own. Checks: the probe ends by its deadline, asks its queries, its features stay within
// bounds, what it read gives the same answers and keys as the same bytes in one piece, and no
// key is one the bytes did not type.
void check_probe(const std::uint8_t* data, std::size_t size);

}  // namespace zorblane
