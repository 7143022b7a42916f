// SPDX-License-Identifier: GPL-2.0-or-later
// Whether a --record destination can take a recording at all, asked before the demo starts and
// whatever --overwrite says: a name the recording would write or remove must not hold a
// directory, a named pipe, a socket or a device (common/new_file.h). A named pipe is refused too:
// replacing it would leave its reader waiting for ever, and --record=- writes a stream to
// standard output, which can be the pipe.
#pragma once

#include <optional>
#include <string>

#include "display/recording/recorder.h"

namespace zorblane {

// Why the destination cannot be recorded to, in one line naming what is in the way; nothing when
// it can. A folder that cannot be opened is left to the recording, which names it as it starts.
std::optional<std::string> target_refusal(const std::string& destination,
                                          const RecordingSettings& settings);

}  // namespace zorblane
