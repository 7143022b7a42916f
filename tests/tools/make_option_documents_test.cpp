// SPDX-License-Identifier: GPL-2.0-or-later
// The manual page and the bash completion written at build time: they list exactly the options
// --help lists, the manual renders without a warning, and the completion offers the options and
// their values as bash would show them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "app/help_text.h"
#include "support/bash_completion.h"
#include "support/command_output.h"
#include "support/scratch_files.h"

namespace zorblane {
namespace {

namespace fs = std::filesystem;
using testing::output_of;

const fs::path generated = ZORBLANE_GENERATED;

// The option names (long and short) in the headings of a list of options.
std::set<std::string> option_names(const std::vector<std::string>& headings) {
    std::set<std::string> names;
    const std::regex name("(^|[ ,`])(--?[a-z][a-z-]*)");
    for (const std::string& heading : headings) {
        for (auto match = std::sregex_iterator(heading.begin(), heading.end(), name);
             match != std::sregex_iterator(); ++match) {
            names.insert((*match)[2]);
        }
    }
    return names;
}

// The lines of text that start with start, each cut before the first end after it.
std::vector<std::string> headings(const std::string& text, const std::string& start,
                                  const std::string& end) {
    std::vector<std::string> found;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.starts_with(start)) found.push_back(line.substr(0, line.find(end, start.size())));
    }
    return found;
}

std::string section(const std::string& text, const std::string& heading) {
    const std::size_t start = text.find(heading);
    if (start == std::string::npos) return "";
    return text.substr(start, text.find("\n\n#", start + heading.size()) - start);
}

std::string rendered_manual() {
    return output_of("MANWIDTH=200 LC_ALL=C.UTF-8 man -l '" + (generated / "zorblane.6").string() +
                     "' 2>&1 | col -b");
}

TEST(OptionDocuments, TheManualTheCompletionAndTheReadmeListTheOptionsHelpLists) {
    std::set<std::string> listed;
    for (const OptionEntry& entry : option_list()) {
        listed.insert(std::string(entry.name));
        if (!entry.short_name.empty()) listed.insert(std::string(entry.short_name));
    }
    // --help: the headings, before the spaces that lead to a description.
    std::vector<std::string> help = headings(help_text(), "  -", "  ");
    for (const std::string& heading : headings(help_text(), "      -", "  "))
        help.push_back(heading);
    EXPECT_EQ(option_names(help), listed);

    // The manual: in its OPTIONS section, each heading stands alone, indented by seven.
    const std::string manual = rendered_manual();
    const std::size_t options_start = manual.find("\nOPTIONS\n");
    const std::size_t options_end = manual.find("\nKEYS\n");
    ASSERT_NE(options_start, std::string::npos) << manual;
    ASSERT_NE(options_end, std::string::npos) << manual;
    EXPECT_EQ(option_names(headings(manual.substr(options_start, options_end - options_start),
                                    "       -", "\n")),
              listed);

    // The completion: the words it offers after a hyphen.
    const std::string completion = testing::file_contents(generated / "zorblane.bash-completion");
    std::smatch words;
    ASSERT_TRUE(std::regex_search(completion, words, std::regex("compgen -W '(--[^']*)'")));
    EXPECT_EQ(option_names({words[1]}), listed);

    // The README's table of options, by its first column; it writes -h only in --help.
    const std::string readme = testing::file_contents(fs::path(ZORBLANE_SOURCE_DIR) / "README.md");
    std::set<std::string> in_readme =
        option_names(headings(section(readme, "\n## Options\n"), "| `-", " | "));
    in_readme.insert("-h");
    EXPECT_EQ(in_readme, listed);
}

TEST(OptionDocuments, TheManualRendersWithoutAWarningAndCarriesTheVersion) {
    // As lintian renders manual pages.
    const std::string warnings = output_of(
        "LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z '" +
        (generated / "zorblane.6").string() + "' 2>&1 >/dev/null");
    EXPECT_EQ(warnings, "");
    EXPECT_NE(rendered_manual().find("zorblane " ZORBLANE_VERSION), std::string::npos);
}

TEST(OptionDocuments, TheManualHasEverySectionAndNamesEveryVariableTheProgramReads) {
    const std::string manual = rendered_manual();
    for (const char* heading : {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "KEYS", "DISPLAYS",
                                "RECORDING", "EXIT STATUS", "ENVIRONMENT", "FILES", "EXAMPLES"})
        EXPECT_NE(manual.find(std::string("\n").append(heading).append("\n")), std::string::npos)
            << heading;

    const std::size_t start = manual.find("\nENVIRONMENT\n");
    const std::string environment = manual.substr(start, manual.find("\nFILES\n") - start);
    const std::regex read("(getenv|variable)\\(\"([A-Z_]+)\"\\)");
    int variables = 0;
    for (const auto& entry :
         fs::recursive_directory_iterator(fs::path(ZORBLANE_SOURCE_DIR) / "src")) {
        const std::string source = testing::file_contents(entry.path());
        for (auto match = std::sregex_iterator(source.begin(), source.end(), read);
             match != std::sregex_iterator(); ++match) {
            ++variables;
            EXPECT_TRUE(std::regex_search(
                environment,
                std::regex(std::string("\\b").append((*match)[2].str()).append("\\b"))))
                << (*match)[2] << ", read in " << entry.path();
        }
    }
    EXPECT_GE(variables, 4) << "the search finds the program's getenv calls";
}

TEST(OptionDocuments, TheCompletionOffersTheOptionsAndTheirValues) {
    const struct {
        std::vector<std::string> words;
        const char* offered;
    } cases[] = {
        {{"zorblane", "--di"}, "[no space]\n--display=\n"},
        {{"zorblane", "--terminal-"},
         "[no space]\n--terminal-graphics=\n--terminal-symbols=\n--terminal-colours=\n"
         "--terminal-report\n"},
        {{"zorblane", "--terminal-colours", "=", "2"}, "24bit\n256\n"},
        {{"zorblane", "--display", "=", ""}, "auto\nwindow\nterminal\nheadless\n"},
        {{"zorblane", "--display", "=", "h"}, "headless\n"},
        {{"zorblane", "--display", "t"}, "terminal\n"},
        {{"zorblane", "--terminal-symbols", "=", "s"}, "sextants\nspaces\n"},
        {{"zorblane", "--terminal-graphics", "=", "k"}, "kitty\n"},
        {{"zorblane", "--fps", "=", ""}, "\n"},
        {{"zorblane", "--record", "=", "zorblane.bash-"}, "zorblane.bash-completion\n"},
        {{"zorblane", "--fullscreen", "--no-g"}, "--no-graphics\n"},
    };
    for (const auto& test : cases) {
        std::string shown;
        for (const std::string& word : test.words) shown += word + " ";
        EXPECT_EQ(
            testing::completions(generated / "zorblane.bash-completion", test.words, generated),
            test.offered)
            << shown;
    }
}

}  // namespace
}  // namespace zorblane
