// SPDX-License-Identifier: GPL-2.0-or-later
// Reading the page's parameters.
#include "display/web/page_parameters.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <optional>
#include <vector>

namespace zorblane {
namespace {

struct Decoded {
    std::string text;
    bool cut = false;  // the text went on past the limit
};

int hex_digit(char character) {
    if (character >= '0' && character <= '9') return character - '0';
    if (character >= 'a' && character <= 'f') return character - 'a' + 10;
    if (character >= 'A' && character <= 'F') return character - 'A' + 10;
    return -1;
}

// Undoes the address's percent escapes and '+' for a blank, up to page_parameter_length bytes:
// the work is bounded by the limit, not by the text. A '%' not followed by two hexadecimal
// digits ("%-1", "%2", "%zz") stays as it is, as browsers leave it.
Decoded decoded(std::string_view text) {
    Decoded out;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (out.text.size() == page_parameter_length) {
            out.cut = true;
            break;
        }
        if (text[at] == '+') {
            out.text += ' ';
        } else if (text[at] == '%' && at + 2 < text.size() && hex_digit(text[at + 1]) >= 0 &&
                   hex_digit(text[at + 2]) >= 0) {
            out.text += static_cast<char>(hex_digit(text[at + 1]) * 16 + hex_digit(text[at + 2]));
            at += 2;
        } else {
            out.text += text[at];
        }
    }
    return out;
}

// The length of the well-formed UTF-8 character text starts with, or 0 (the standard's table of
// well-formed sequences: no overlong forms, no surrogates, nothing past U+10FFFF).
std::size_t utf8_length(std::string_view text) {
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
    for (std::size_t at = 2; at < length; ++at) {
        if (byte(at) < 0x80 || byte(at) > 0xBF) return 0;
    }
    return length;
}

// A name or value as the message shows it: quoted, at most page_shown_length characters (then
// "…"), control characters and bytes that are no UTF-8 written as \xNN, so that a link can
// neither cut the line (a NUL ends the text the page is handed) nor fill it with its own words.
std::string quoted(const Decoded& value) {
    std::string out = "'";
    std::string_view rest = value.text;
    std::size_t characters = 0;
    while (!rest.empty() && characters < page_shown_length) {
        const std::size_t length = utf8_length(rest);
        const auto lead = static_cast<unsigned char>(rest[0]);
        if (length == 0 || lead < 0x20 || lead == 0x7F) {
            std::array<char, 5> escape{};
            std::snprintf(escape.data(), escape.size(), "\\x%02X", lead);
            out += escape.data();
            rest.remove_prefix(1);
        } else {
            out += rest.substr(0, length);
            rest.remove_prefix(length);
        }
        ++characters;
    }
    if (!rest.empty() || value.cut) out += "\u2026";
    return out + "'";
}

// Serves only the suggestions for unknown names. A parameter added to parse_page_parameters needs
// its name here too, or misspellings of it go without a hint.
constexpr std::array<std::string_view, 3> known_names = {"no-graphics", "fps", "speed"};

std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& character : out) {
        if (character >= 'A' && character <= 'Z') character = static_cast<char>(character + 32);
    }
    return out;
}

// Edits between two names: insertions, deletions, changes and swaps of neighbours.
std::size_t edit_distance(std::string_view from, std::string_view to) {
    std::vector<std::vector<std::size_t>> cost(from.size() + 1,
                                               std::vector<std::size_t>(to.size() + 1));
    for (std::size_t i = 0; i <= from.size(); ++i) cost[i][0] = i;
    for (std::size_t j = 0; j <= to.size(); ++j) cost[0][j] = j;
    for (std::size_t i = 1; i <= from.size(); ++i) {
        for (std::size_t j = 1; j <= to.size(); ++j) {
            const std::size_t change = from[i - 1] == to[j - 1] ? 0 : 1;
            cost[i][j] =
                std::min({cost[i - 1][j] + 1, cost[i][j - 1] + 1, cost[i - 1][j - 1] + change});
            if (i > 1 && j > 1 && from[i - 1] == to[j - 2] && from[i - 2] == to[j - 1])
                cost[i][j] = std::min(cost[i][j], cost[i - 2][j - 2] + 1);
        }
    }
    return cost[from.size()][to.size()];
}

// The known name an unknown one was probably meant to be: the same but for case, or two edits
// away at most. Only a name within two of a known one's length can be, and only those are
// measured.
std::optional<std::string_view> meant_name(const Decoded& name) {
    if (name.cut) return std::nullopt;
    const std::string lower = lowered(name.text);
    for (std::string_view known : known_names) {
        const std::size_t shorter = std::min(lower.size(), known.size());
        const std::size_t longer = std::max(lower.size(), known.size());
        if (longer - shorter <= 2 && edit_distance(lower, known) <= 2) return known;
    }
    return std::nullopt;
}

bool carried_by_links(const Decoded& name) {
    const std::string_view text = name.text;
    return !name.cut && (text.empty() || text.substr(0, 4) == "utm_" || text == "fbclid" ||
                         text == "gclid" || text == "msclkid");
}

// The whole value must be a number: "60x" leaves a character over, and a number too large for int
// sets the error. A minus sign is accepted, so the caller checks the range.
std::optional<int> whole_number(const std::string& value) {
    int number = 0;
    const auto [last, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (value.empty() || error != std::errc() || last != value.data() + value.size())
        return std::nullopt;
    return number;
}

void add_line(std::string& message, const std::string& line) {
    if (!message.empty()) message += "; ";
    message += line;
}

void read_parameter(const Decoded& name, const Decoded& value, PageParameters& parameters) {
    if (!name.cut && name.text == "no-graphics") {
        // A flag: "=0" or "=no" would read as the opposite of what it does.
        if (value.text.empty()) {
            parameters.graphics = GraphicsModes::absent;
        } else {
            add_line(parameters.message,
                     "invalid value " + quoted(value) + " for no-graphics: it takes no value");
        }
    } else if (!name.cut && name.text == "fps") {
        const std::optional<int> number = value.cut ? std::nullopt : whole_number(value.text);
        if (!number || *number < 0 || *number > page_max_frames_per_second) {
            add_line(parameters.message, "invalid value " + quoted(value) +
                                             " for fps: expected a whole number from 0 to " +
                                             std::to_string(page_max_frames_per_second));
            parameters.frames_per_second = vga_refresh_rate;
        } else if (*number > page_paced_frames_per_second) {
            add_line(parameters.message, "fps=" + std::to_string(*number) +
                                             " is more than a browser paces; using " +
                                             std::to_string(page_paced_frames_per_second));
            parameters.frames_per_second = page_paced_frames_per_second;
        } else {
            parameters.frames_per_second = *number;
        }
    } else if (!name.cut && name.text == "speed") {
        if (value.text.size() == 1 && value.text[0] >= '1' && value.text[0] <= '9') {
            parameters.speed_key = value.text[0];
        } else {
            add_line(parameters.message,
                     "invalid value " + quoted(value) + " for speed: expected a digit from 1 to 9");
        }
    } else if (!carried_by_links(name)) {
        const std::optional<std::string_view> meant = meant_name(name);
        add_line(parameters.message,
                 "unknown parameter " + quoted(name) +
                     (meant ? " (did you mean '" + std::string(*meant) + "'?)" : ""));
    }
}

}  // namespace

PageParameters parse_page_parameters(std::string_view query) {
    PageParameters parameters;
    if (!query.empty() && query[0] == '?') query.remove_prefix(1);
    std::size_t read = 0;
    std::size_t left = 0;
    while (!query.empty()) {
        const std::size_t end = query.find('&');
        const std::string_view pair = query.substr(0, end);
        query = end == std::string_view::npos ? std::string_view{} : query.substr(end + 1);
        if (pair.empty()) continue;
        if (read == page_parameters_read) {
            ++left;
            continue;
        }
        ++read;
        const std::size_t equals = pair.find('=');
        read_parameter(
            decoded(pair.substr(0, equals)),
            equals == std::string_view::npos ? Decoded{} : decoded(pair.substr(equals + 1)),
            parameters);
    }
    if (left > 0) {
        add_line(parameters.message, "and " + std::to_string(left) + " more parameter" +
                                         (left == 1 ? "" : "s") + ", not read");
    }
    return parameters;
}

}  // namespace zorblane
