/*
 * Finds JSON documents through the display's resource lookup and decodes them, either by relative
 * path or by dotted module name.
 */
#include "ui/ResourceJson.h"

#include <filesystem>

#include "engine/Engine.h"
#include "engine/system/Json.h"
#include "ui/Globals.h"

namespace tintara {

namespace {
std::string modulePath(const std::string& moduleName) {
  std::string path = moduleName;
  for (char& c : path)
    if (c == '.') c = '/';
  return path + ".json";
}
}  // namespace

std::optional<nlohmann::json> readResourceJson(const std::string& relativePath) {
  return engine::decodeFile(app().display().resolve(relativePath));
}

std::optional<nlohmann::json> loadDataModule(const std::string& moduleName) {
  const std::filesystem::path path = app().display().resolve(modulePath(moduleName));
  // A module that does not exist is no error: nothing is logged.
  std::error_code ec;
  // The error_code overload does not throw, so a path that cannot be examined also counts as an
  // absent module instead of ending the caller with an exception.
  if (!std::filesystem::exists(path, ec)) return std::nullopt;
  return engine::decodeFile(path);
}

}  // namespace tintara
