// SPDX-License-Identifier: GPL-2.0-or-later
// Reading the page's parameters.
#include "display/web/page_parameters.h"

#include <charconv>

namespace zorblane {
namespace {

// Undoes the address's percent escapes and '+' for a blank.
std::string decoded(std::string_view text) {
    std::string out;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '+') {
            out += ' ';
        } else if (text[at] == '%' && at + 2 < text.size()) {
            int value = 0;
            const auto [end, error] =
                std::from_chars(text.data() + at + 1, text.data() + at + 3, value, 16);
            if (error == std::errc() && end == text.data() + at + 3) {
                out += static_cast<char>(value);
                at += 2;
            } else {
                out += '%';
            }
        } else {
            out += text[at];
        }
    }
    return out;
}

}  // namespace

PageParameters parse_page_parameters(std::string_view query) {
    PageParameters parameters;
    if (!query.empty() && query[0] == '?') query.remove_prefix(1);
    while (!query.empty()) {
        const std::size_t end = query.find('&');
        const std::string_view pair = query.substr(0, end);
        query = end == std::string_view::npos ? std::string_view{} : query.substr(end + 1);
        const std::size_t equals = pair.find('=');
        const std::string name = decoded(pair.substr(0, equals));
        const std::string value =
            equals == std::string_view::npos ? "" : decoded(pair.substr(equals + 1));
        if (name == "no-graphics") {
            parameters.graphics = GraphicsModes::absent;
        } else if (name == "fps") {
            int number = 0;
            const auto [last, error] =
                std::from_chars(value.data(), value.data() + value.size(), number);
            if (value.empty() || error != std::errc() || last != value.data() + value.size() ||
                number < 0 || number > page_max_frames_per_second) {
                parameters.error = "invalid value '" + value +
                                   "' for fps: expected a whole number from 0 to " +
                                   std::to_string(page_max_frames_per_second);
                parameters.frames_per_second = vga_refresh_rate;
            } else {
                parameters.frames_per_second = number;
            }
        }
    }
    return parameters;
}

}  // namespace zorblane
