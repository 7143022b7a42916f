// SPDX-License-Identifier: GPL-2.0-or-later
// Environment variables set for as long as an object lives, then put back as they were (or unset
// where they were not set), so that a test leaves the next one in the same process the
// environment it found.
#pragma once

#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zorblane::testing {

class ScopedVariables {
  public:
    ScopedVariables(std::initializer_list<std::pair<const char*, std::string>> variables) {
        for (const auto& [name, value] : variables) {
            const char* before = std::getenv(name);
            before_.emplace_back(name, before ? std::optional<std::string>(before) : std::nullopt);
            ::setenv(name, value.c_str(), 1);
        }
    }
    ~ScopedVariables() {
        for (const auto& [name, value] : before_) {
            if (value) {
                ::setenv(name, value->c_str(), 1);
            } else {
                ::unsetenv(name);
            }
        }
    }

    ScopedVariables(const ScopedVariables&) = delete;
    ScopedVariables& operator=(const ScopedVariables&) = delete;

  private:
    std::vector<std::pair<const char*, std::optional<std::string>>> before_;
};

}  // namespace zorblane::testing
