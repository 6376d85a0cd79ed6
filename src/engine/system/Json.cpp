/*
 * Turns a resource file into a JSON value, with failures logged and returned as an absent result
 * instead of thrown. The overload taking a name resolves it through System first, then hands the
 * path to the other one.
 */
#include "engine/system/Json.h"

#include <string>

#include "engine/Log.h"
#include "base/FileReader.h"

namespace engine {

std::optional<Json> decodeFile(const std::filesystem::path& path) {
  FileRead file = readFile(path, FileKind::Resource);
  if (!file.ok()) {
    log("Can not find " + path.string());
    // Why, when there is more to it than a missing file.
    if (file.status != FileRead::Status::Missing) log("System: " + file.error);
    return std::nullopt;
  }
  Json value = Json::parse(file.bytes, nullptr, /*allow_exceptions=*/false);
  // A discarded value marks a syntax error, since exceptions are off. A file holding just null
  // parses, so it returns a present optional with a JSON null inside.
  if (file.bytes.empty() || value.is_discarded()) {
    log(path.string() + " don't have data");
    return std::nullopt;
  }
  return value;
}

std::optional<Json> decodeFile(const System& system, std::string_view name, BaseDir base) {
  const auto path = system.pathForFile(name, base);
  if (!path) {
    log("Can not find " + std::string(name));
    return std::nullopt;
  }
  return decodeFile(*path);
}

}  // namespace engine
