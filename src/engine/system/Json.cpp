#include "engine/system/Json.h"

#include <exception>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/Log.h"

namespace engine {

std::optional<Json> decodeFile(const std::filesystem::path& path) {
  std::error_code ec;
  std::ifstream in;
  // A directory opens as a stream on Linux but is no file to read.
  if (!std::filesystem::is_directory(path, ec)) in.open(path, std::ios::binary);
  if (!in.is_open()) {
    log("Can not find " + path.string());
    return std::nullopt;
  }
  std::string text;
  try {
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (const std::exception&) {
    text.clear();  // a read error leaves nothing to decode
  }
  Json value = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (text.empty() || value.is_discarded()) {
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
