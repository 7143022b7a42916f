// SPDX-License-Identifier: GPL-2.0-or-later
// The --help text, laid out from the option list.
#include "app/help_text.h"

namespace zorblane {
namespace {

// Where descriptions start; a longer option form puts its description on the lines below.
constexpr std::size_t description_column = 21;

// Each line gets its own line feed, the last one included, so the caller can append the next
// paragraph directly. Text without words gives an empty string.
std::string paragraph(std::string_view text) {
    std::string lines;
    for (const std::string& line : wrap_words(text, help_width)) {
        lines += line;
        lines += '\n';
    }
    return lines;
}

}  // namespace

std::string joined(std::span<const std::string_view> words, std::string_view separator) {
    std::string text;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) text += separator;
        text += words[i];
    }
    return text;
}

// A choice lists its names from the entry, as in "--terminal-colours=24bit|256|16". A number or
// path shows value_name instead, so an entry of those kinds must fill it in or the form ends in a
// bare "=".
std::string option_form(const OptionEntry& entry) {
    std::string form(entry.name);
    if (entry.value == OptionValue::choice) {
        form += '=';
        form += joined(entry.choices, "|");
    } else if (entry.value != OptionValue::none) {
        form += '=';
        form += entry.value_name;
    }
    return form;
}

// Fills each line as far as it goes before starting the next. Only ' ' separates words, a run of
// spaces counts as one, and widths are counted in bytes.
std::vector<std::string> wrap_words(std::string_view text, std::size_t width) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t start = 0;
    while (start < text.size()) {
        // For the last word find gives npos, which min turns into the text's size; start then
        // becomes size + 1 and the loop ends.
        const std::size_t end = std::min(text.find(' ', start), text.size());
        const std::string_view word = text.substr(start, end - start);
        if (!word.empty()) {
            // The 1 is the space before the word: at width 10, a line of 6 takes a word of 3 (6 +
            // 1 + 3 = 10) but not one of 4. An empty line takes a word of any length, so an
            // overlong word causes no blank line before it.
            if (!line.empty() && line.size() + 1 + word.size() > width) {
                lines.push_back(std::move(line));
                // A moved-from string has unspecified contents, so it is emptied before it is used
                // again.
                line.clear();
            }
            if (!line.empty()) line += ' ';
            line += word;
        }
        start = end + 1;
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

std::string help_text() {
    std::string text = "Usage: zorblane [OPTION]...\n";
    text += paragraph(
        "A wire-frame pyramid turning on the 320 x 200 VGA screen, on an emulated adapter. Press "
        "a digit 1 to 9 at the prompt to set the speed, and Escape to end the animation.");
    text += '\n';
    for (const OptionEntry& entry : option_list()) {
        std::string heading = "  ";
        // As wide as "-h, ", so that the long names line up whether or not there is a short one.
        if (entry.short_name.empty()) {
            heading += "    ";
        } else {
            heading += entry.short_name;
            heading += ", ";
        }
        heading += option_form(entry);
        const std::vector<std::string> lines =
            wrap_words(entry.description, help_width - description_column);
        std::size_t first = 0;
        // At least two spaces must separate the form from its description. "--record=PATH" makes a
        // heading of 19 characters and just fits, 19 + 2 = 21; "--terminal-report" makes 23 and
        // stands alone, with first left at 0 so that the lines below carry the whole description.
        if (heading.size() + 2 <= description_column && !lines.empty()) {
            heading.resize(description_column, ' ');
            heading += lines[first++];
        }
        text += heading + "\n";
        for (std::size_t i = first; i < lines.size(); ++i)
            text += std::string(description_column, ' ') + lines[i] + "\n";
    }
    text += '\n';
    text += paragraph(
        "Keys from a file or pipe are taken one byte a key; the demo ends when they run out. "
        "Ctrl+F5 or Shift+F12 saves the screen as zorblane-NNNN.png in the current directory.");
    text += paragraph(
        "Exit status: 0 when the demo ran (however it ended) and every recording is complete, 1 "
        "when a recording could not be made or completed, 2 for a bad command line. While "
        "recording, SIGINT, SIGTERM and SIGHUP finish every recording, then end the program "
        "with the signal's usual status.");
    return text;
}

}  // namespace zorblane
