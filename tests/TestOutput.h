#pragma once
// Where a test keeps what it writes for a look (screenshots, runs of the
// binary): the build folder, or the folder a run of the whole binary was
// given, so that two runs of one test at the same time never share a file.
#include <cstdlib>
#include <filesystem>

#include <unistd.h>

namespace tintara::test {

inline std::filesystem::path outputRoot() {
  const char* out = std::getenv("TINTARA_TEST_OUT");
  return out && *out ? std::filesystem::path(out) : std::filesystem::temp_directory_path();
}

// Where `xvfb-run -a` starts looking for a free display: a number of this
// process's own, so that tests starting servers at the same moment do not race
// for the same number (xvfb-run's search is not atomic).
inline int privateDisplayStart() { return 100 + static_cast<int>(::getpid() % 20000) * 4; }

}  // namespace tintara::test
