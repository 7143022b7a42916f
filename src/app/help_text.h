// SPDX-License-Identifier: GPL-2.0-or-later
// What --help prints: a short account of the demo and its keys, and every option of the option
// list with its description wrapped to fit 80 columns.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/options.h"

namespace zorblane {

inline constexpr std::size_t help_width = 79;

// The words with separator between them.
std::string joined(std::span<const std::string_view> words, std::string_view separator);

// How the option is written with its value: "--fps=N", "--display=auto|window|...", "--help".
std::string option_form(const OptionEntry& entry);

// The words of text in lines of at most width characters; a longer word has a line to itself.
std::vector<std::string> wrap_words(std::string_view text, std::size_t width);

std::string help_text();

}  // namespace zorblane
