#pragma once
// Display names: 1 to 16 characters of letters, digits, spaces and "-_.", with the
// spaces at either end trimmed.
#include <optional>
#include <string>
#include <string_view>

namespace scores {

inline constexpr std::size_t kNameLimit = 16;

// The name as stored, or nothing when it breaks the rule.
std::optional<std::string> displayName(std::string_view raw);

}  // namespace scores
