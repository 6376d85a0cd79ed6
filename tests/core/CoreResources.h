#pragma once
// The core tests' resources (the fixture atlas and the timer mask) and a
// headless engine's options that point at them.
#include <cstdlib>
#include <filesystem>

#include "engine/HeadlessEngine.h"

namespace tintara::coretest {

inline std::filesystem::path coreResources() {
  if (const char* data = std::getenv("TINTARA_TEST_DATA")) return std::filesystem::path(data) / "core" / "res";
  // Benchmarks run without the test environment: the fixture sits beside this header.
  return std::filesystem::path(__FILE__).parent_path().parent_path() / "data" / "core" / "res";
}

inline engine::EngineOptions coreOptions() {
  engine::EngineOptions o;
  o.system.resourceDirectory = coreResources();
  return o;
}

}  // namespace tintara::coretest
