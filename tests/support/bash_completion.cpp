// SPDX-License-Identifier: GPL-2.0-or-later
// Calling a completion function outside an interactive shell.
#include "support/bash_completion.h"

#include <fstream>

#include "support/command_output.h"

namespace zorblane::testing {

std::string completions(const std::filesystem::path& script, const std::vector<std::string>& words,
                        const std::filesystem::path& folder) {
    std::string array, line;
    for (std::size_t i = 0; i < words.size(); ++i) {
        array += " '" + words[i] + "'";
        line += words[i];
        if (i + 1 < words.size() && words[i] != "=" && words[i + 1] != "=") line += ' ';
    }
    // compopt works only inside a real completion, so a function stands in for it.
    const std::filesystem::path driver = folder / "complete.sh";
    std::ofstream(driver) << "source /usr/share/bash-completion/bash_completion\n"
                          << "source '" << script.string() << "'\n"
                          << "compopt() { [[ $* != '-o nospace' ]] || echo '[no space]'; }\n"
                          << "COMP_WORDS=(" << array << ")\n"
                          << "COMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n"
                          << "COMP_LINE='" << line << "'\nCOMP_POINT=${#COMP_LINE}\n"
                          << "_zorblane\n"
                          << "printf '%s\\n' \"${COMPREPLY[@]}\"\n";
    return output_of("cd '" + folder.string() + "' && bash complete.sh 2>&1");
}

}  // namespace zorblane::testing
