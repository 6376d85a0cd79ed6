#pragma once
// JSON documents among the application's resources, and data modules named
// with dots ("gfx.imageTexture_hd" is the file "gfx/imageTexture_hd.json").
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace tintara {

// Absent when the file cannot be opened ("Can not find " + path is logged)
// or holds no JSON (path + " don't have data").
std::optional<nlohmann::json> readResourceJson(const std::string& relativePath);
// Absent, without a log line, when no such module exists.
std::optional<nlohmann::json> loadDataModule(const std::string& moduleName);

}  // namespace tintara
