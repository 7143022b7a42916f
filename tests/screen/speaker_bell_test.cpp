// SPDX-License-Identifier: GPL-2.0-or-later
// The web page rings the bell in its own script, which cannot include the program's header: its
// figures are read from web/page.js as written and held to the header's.
#include "screen/speaker_bell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>

#include "support/scratch_files.h"

namespace zorblane {
namespace {

// The value of "var name = expression;" in the script, where the expression is a number or
// numbers divided one by the next; nothing for a variable not there or not of that form.
std::optional<double> script_value(const std::string& script, const std::string& name) {
    const std::string start = "var " + name + " = ";
    const std::size_t at = script.find(start);
    if (at == std::string::npos) return std::nullopt;
    const std::size_t end = script.find(';', at);
    if (end == std::string::npos) return std::nullopt;
    const std::string expression = script.substr(at + start.size(), end - at - start.size());
    std::optional<double> value;
    for (std::size_t from = 0; from <= expression.size();) {
        const std::size_t slash = std::min(expression.find('/', from), expression.size());
        const std::string term = expression.substr(from, slash - from);
        std::size_t used = 0;
        double number = 0;
        try {
            number = std::stod(term, &used);
        } catch (const std::exception&) {
            return std::nullopt;
        }
        if (term.find_first_not_of(' ', used) != std::string::npos) return std::nullopt;
        value = value ? *value / number : number;
        from = slash + 1;
    }
    return value;
}

TEST(SpeakerBell, SoundsOnTheWebPageAsInTheWindow) {
    const std::string script =
        testing::file_contents(std::string(ZORBLANE_SOURCE_DIR) + "/web/page.js");
    ASSERT_FALSE(script.empty()) << "web/page.js cannot be read";
    const std::optional<double> hertz = script_value(script, "bellHertz");
    const std::optional<double> seconds = script_value(script, "bellSeconds");
    ASSERT_TRUE(hertz && seconds) << "page.js no longer sets bellHertz and bellSeconds so";
    EXPECT_EQ(*hertz, bell_hertz);
    EXPECT_EQ(*seconds, bell_seconds);
}

}  // namespace
}  // namespace zorblane
