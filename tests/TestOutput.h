#pragma once
// Where a test keeps what it writes for a look (screenshots, runs of the
// binary): the build folder, or the folder a run of the whole binary was
// given, so that two runs of one test at the same time never share a file.
#include <cstdlib>
#include <filesystem>

namespace tintara::test {

inline std::filesystem::path outputRoot() {
  const char* out = std::getenv("TINTARA_TEST_OUT");
  return out && *out ? std::filesystem::path(out) : std::filesystem::temp_directory_path();
}

}  // namespace tintara::test
