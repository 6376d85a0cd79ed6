#pragma once
// JSON text in and out, safe on outside input: a decode refuses texts nested
// deeper than a limit (nothing recursive ever walks a hostile document) and
// texts with a NUL; an encode replaces invalid UTF-8 instead of throwing.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tintara {

// The deepest nesting of arrays and objects a decoded text may have.
inline constexpr int kMaxJsonDepth = 64;

// The decoded value; nullopt when the text is not valid JSON or nests too deep.
std::optional<nlohmann::json> decodeJson(std::string_view text);

// JSON text of a value, compact.
std::string encodeJson(const nlohmann::json& value);

}  // namespace tintara
