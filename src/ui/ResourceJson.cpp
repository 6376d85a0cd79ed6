#include "ui/ResourceJson.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "ui/Globals.h"

namespace tintara {

namespace {
std::optional<nlohmann::json> readJson(const std::filesystem::path& path, bool logMissing) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (logMissing) engine::log("Can not find " + path.string());
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  auto value = nlohmann::json::parse(text.str(), nullptr, false);
  if (value.is_discarded() || text.str().empty()) {
    engine::log(path.string() + " don't have data");
    return std::nullopt;
  }
  return value;
}
}  // namespace

std::optional<nlohmann::json> readResourceJson(const std::string& relativePath) {
  return readJson(app().display().resolve(relativePath), true);
}

std::string modulePath(const std::string& moduleName) {
  std::string path = moduleName;
  for (char& c : path)
    if (c == '.') c = '/';
  return path + ".json";
}

std::optional<nlohmann::json> loadDataModule(const std::string& moduleName) {
  return readJson(app().display().resolve(modulePath(moduleName)), false);
}

}  // namespace tintara
