#pragma once
// A private documents directory for one fuzzing process, a quick file write and the
// protected form of a payload.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/Services.h"
#include "persistence/utils.h"

namespace tintara::fuzz {

inline const std::filesystem::path& documents() {
  // The fuzzing process is one run: its services last as long as it does.
  static Services services;
  static const std::filesystem::path dir = [] {
    const char* base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string pattern = std::string(base) + "/tintara-fuzz-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data())) std::abort();
    std::filesystem::path made = buffer.data();
    utils::setDocumentsDirectory(made);
    std::atexit([] { std::error_code ignored; std::filesystem::remove_all(utils::documentsDirectory(), ignored); });
    return made;
  }();
  return dir;
}

inline void writeFile(const std::string& name, const std::string& content) {
  std::FILE* f = std::fopen((documents() / name).c_str(), "wb");
  if (!f) std::abort();
  if (!content.empty() && std::fwrite(content.data(), 1, content.size(), f) != content.size()) std::abort();
  std::fclose(f);
}

// A protected file around any payload text, with a correct check (the fuzzer cannot forge one).
inline std::string envelopeOf(const std::string& payload) {
  return utils::encodeJson({{"warning", "w"}, {"data", payload}, {"check", utils::checkOf(payload)}});
}

}  // namespace tintara::fuzz
