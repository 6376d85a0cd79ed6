#pragma once
// JSON is nlohmann::json; decodeFile reads a whole file and decodes it.
#include <filesystem>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/system/System.h"

namespace engine {

using Json = nlohmann::json;

// Absent when the file cannot be read as a resource (logs "Can not find " + path,
// then the reason unless the file is simply missing) or holds no JSON: empty, or not valid JSON (logs path + " don't have data").
std::optional<Json> decodeFile(const std::filesystem::path& path);
// The same for a name in a base directory; a refused name counts as not found.
std::optional<Json> decodeFile(const System& system, std::string_view name, BaseDir base = BaseDir::Resource);

}  // namespace engine
