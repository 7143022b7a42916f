// SPDX-License-Identifier: GPL-2.0-or-later
// Build-time tool: writes the manual page and the bash completion from their templates, filling
// in the program's option list, so neither can drift from what the program accepts.
//   make_option_documents VERSION DATE MANUAL.in MANUAL COMPLETION.in COMPLETION
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "app/help_text.h"
#include "app/options.h"

namespace {

using zorblane::OptionEntry;
using zorblane::OptionValue;

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_file(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path);
}

void replace(std::string& text, std::string_view placeholder, const std::string& value) {
    const std::size_t at = text.find(placeholder);
    if (at == std::string::npos)
        throw std::runtime_error("template lacks " + std::string(placeholder));
    text.replace(at, placeholder.size(), value);
}

// Plain text as roff: backslashes and hyphens escaped, a line never read as a request.
std::string roff_text(std::string_view text) {
    std::string out;
    for (const char character : text) {
        if (character == '\\') {
            out += "\\e";
        } else if (character == '-') {
            out += "\\-";
        } else {
            out += character;
        }
    }
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
    return out;
}

std::string bold(std::string_view text) {
    std::string out = "\\fB";
    out += roff_text(text);
    out += "\\fR";
    return out;
}

// A description as a sentence: capital first, full stop last.
std::string sentence(std::string_view description) {
    std::string text(description);
    if (!text.empty())
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    if (!text.empty() && text.back() != '.') text += '.';
    return roff_text(text);
}

std::string manual_options() {
    std::string roff;
    for (const OptionEntry& entry : zorblane::option_list()) {
        roff += ".TP\n";
        if (!entry.short_name.empty()) {
            roff += bold(entry.short_name);
            roff += ", ";
        }
        roff += bold(entry.name);
        if (entry.value == OptionValue::choice) {
            for (std::size_t i = 0; i < entry.choices.size(); ++i) {
                roff += i == 0 ? "=" : "|";
                roff += bold(entry.choices[i]);
            }
        } else if (entry.value != OptionValue::none) {
            roff += "=\\fI";
            roff += roff_text(entry.value_name);
            roff += "\\fR";
        }
        roff += '\n';
        roff += sentence(entry.description);
        roff += '\n';
    }
    roff.pop_back();  // the template's line end follows
    return roff;
}

std::string completion_words() {
    std::string words;
    for (const OptionEntry& entry : zorblane::option_list()) {
        if (!words.empty()) words += ' ';
        words += entry.name;
        // An option that takes a value is offered with its '=', and bash adds no space after.
        if (entry.value != OptionValue::none) words += '=';
        if (!entry.short_name.empty()) {
            words += ' ';
            words += entry.short_name;
        }
    }
    return words;
}

// One case of the completion's `case $prev` for each option with a value.
std::string completion_value_cases() {
    std::string cases;
    for (const OptionEntry& entry : zorblane::option_list()) {
        if (entry.value == OptionValue::none) continue;
        cases += "        ";
        cases += entry.name;
        cases += ")\n";
        if (entry.value == OptionValue::choice) {
            cases += "            COMPREPLY=($(compgen -W '";
            cases += zorblane::joined(entry.choices, " ");
            cases += "' -- \"$cur\"))\n";
        } else if (entry.value == OptionValue::path) {
            cases += "            _filedir\n";
        }
        cases += "            return\n            ;;\n";
    }
    cases.pop_back();
    return cases;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 7) {
        std::fprintf(stderr,
                     "usage: make_option_documents VERSION DATE MANUAL.in MANUAL COMPLETION.in "
                     "COMPLETION\n");
        return 2;
    }
    try {
        std::string manual = read_file(argv[3]);
        replace(manual, "@VERSION@", argv[1]);
        replace(manual, "@DATE@", argv[2]);
        replace(manual, "@OPTIONS@", manual_options());
        write_file(argv[4], manual);

        std::string completion = read_file(argv[5]);
        replace(completion, "@VALUE_CASES@", completion_value_cases());
        replace(completion, "@OPTION_WORDS@", completion_words());
        write_file(argv[6], completion);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_option_documents: %s\n", error.what());
        return 1;
    }
    return 0;
}
