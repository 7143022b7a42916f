// SPDX-License-Identifier: GPL-2.0-or-later
// Reading the page's parameters.
#include "display/web/page_parameters.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <vector>

namespace zorblane {
namespace {

// Undoes the address's percent escapes and '+' for a blank.
std::string decoded(std::string_view text) {
    std::string out;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '+') {
            // A blank is made only from a literal '+'. An escaped one, %2B, becomes '+' and is not
            // looked at again.
            out += ' ';
        } else if (text[at] == '%' && at + 2 < text.size()) {
            int value = 0;
            // Both digits must be consumed: %41 gives 0x41, 'A', while %4x stops after one digit
            // and is kept as written.
            const auto [end, error] =
                std::from_chars(text.data() + at + 1, text.data() + at + 3, value, 16);
            if (error == std::errc() && end == text.data() + at + 3) {
                out += static_cast<char>(value);
                // Skips the two digits; the loop's own step passes the percent sign.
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
    // cost[i][j] is the fewest edits that turn the first i characters of one name into the first j
    // of the other. The first row and column are pure insertions and deletions.
    std::vector<std::vector<std::size_t>> cost(from.size() + 1,
                                               std::vector<std::size_t>(to.size() + 1));
    for (std::size_t i = 0; i <= from.size(); ++i) cost[i][0] = i;
    for (std::size_t j = 0; j <= to.size(); ++j) cost[0][j] = j;
    for (std::size_t i = 1; i <= from.size(); ++i) {
        for (std::size_t j = 1; j <= to.size(); ++j) {
            const std::size_t change = from[i - 1] == to[j - 1] ? 0 : 1;
            cost[i][j] = std::min({cost[i - 1][j] + 1, cost[i][j - 1] + 1,
                                   cost[i - 1][j - 1] + change});
            // Swapped neighbours cost one edit instead of two changes: "fsp" is 1 away from "fps".
            if (i > 1 && j > 1 && from[i - 1] == to[j - 2] && from[i - 2] == to[j - 1])
                cost[i][j] = std::min(cost[i][j], cost[i - 2][j - 2] + 1);
        }
    }
    return cost[from.size()][to.size()];
}

// The known name an unknown one was probably meant to be: the same but for case, or two edits
// away at most.
std::optional<std::string_view> meant_name(std::string_view name) {
    const std::string lower = lowered(name);
    for (std::string_view known : known_names) {
        // The first name near enough wins, not the nearest, so the order of known_names decides
        // between two candidates.
        if (edit_distance(lower, known) <= 2) return known;
    }
    return std::nullopt;
}

// Names that links and trackers append to an address are passed over without a message. The empty
// name covers stray separators, as in "fps=30&&speed=5".
bool carried_by_links(std::string_view name) {
    return name.empty() || name.substr(0, 4) == "utm_" || name == "fbclid" || name == "gclid" ||
           name == "msclkid";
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

}  // namespace

// Pairs are split at '&' and '=' before decoding, so an escaped %26 stays part of its value.
// Problems are collected in the message while the reading goes on, and when a parameter is
// repeated the later valid value replaces the earlier one.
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
            // A flag: "=0" or "=no" would read as the opposite of what it does.
            if (value.empty()) {
                parameters.graphics = GraphicsModes::absent;
            } else {
                add_line(parameters.message,
                         "invalid value '" + value + "' for no-graphics: it takes no value");
            }
        } else if (name == "fps") {
            const std::optional<int> number = whole_number(value);
            if (!number || *number < 0 || *number > page_max_frames_per_second) {
                add_line(parameters.message,
                         "invalid value '" + value + "' for fps: expected a whole number from 0 to " +
                             std::to_string(page_max_frames_per_second));
                // A bad value also undoes an earlier good one: "fps=30&fps=x" ends at the VGA's
                // rate.
                parameters.frames_per_second = vga_refresh_rate;
            } else if (*number > page_paced_frames_per_second) {
                add_line(parameters.message,
                         "fps=" + value + " is more than a browser paces; using " +
                             std::to_string(page_paced_frames_per_second));
                // Values above the paced rate but within the maximum are lowered to it with a
                // note, rather than refused.
                parameters.frames_per_second = page_paced_frames_per_second;
            } else {
                parameters.frames_per_second = *number;
            }
        } else if (name == "speed") {
            if (value.size() == 1 && value[0] >= '1' && value[0] <= '9') {
                // Kept as the character '1' to '9', not as a number; a bad value leaves the speed
                // as it was.
                parameters.speed_key = value[0];
            } else {
                add_line(parameters.message, "invalid value '" + value +
                                                 "' for speed: expected a digit from 1 to 9");
            }
        } else if (!carried_by_links(name)) {
            // Names are matched exactly above, so "FPS=30" comes here: it is reported with the
            // hint 'fps' but not applied.
            const std::optional<std::string_view> meant = meant_name(name);
            add_line(parameters.message,
                     "unknown parameter '" + name + "'" +
                         (meant ? " (did you mean '" + std::string(*meant) + "'?)" : ""));
        }
    }
    return parameters;
}

}  // namespace zorblane
