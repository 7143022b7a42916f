// SPDX-License-Identifier: GPL-2.0-or-later
// Runs a bash completion script as bash would on a command line, for tests.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace zorblane::testing {

// What the completion in script offers for words (the last being the one completed), one a line,
// with "[no space]" first when it asks bash to add no space. Bash splits at '=', so
// "--display=te" is given as the three words "--display", "=", "te". Runs in folder, where file
// names are completed.
std::string completions(const std::filesystem::path& script, const std::vector<std::string>& words,
                        const std::filesystem::path& folder);

}  // namespace zorblane::testing
