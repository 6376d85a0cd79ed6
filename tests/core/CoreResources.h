#pragma once
// The core tests' resources (the fixture atlas and the timer mask), a
// headless engine's options that point at them, and such an engine bound as
// the game's app().
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "base/Services.h"
#include "engine/HeadlessEngine.h"
#include "ui/Device.h"
#include "ui/Globals.h"
#include "ui/TextureManager.h"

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

// A headless engine bound as app(), with the device profile of its size and
// the fixture atlas loaded. It is a run of its own: its services are fresh,
// made before its engine and dropped after it.
class CoreEngine {
 public:
  CoreEngine(int width, int height, const std::string& platform) : h(width, height, coreOptions()) {
    bindApp(h.engine());
    device().getInfo(width, height, platform);
    atlas = TextureManager::loadAtlas("coreTest_hd");
  }
  ~CoreEngine() {
    // What the engine takes down with it finds no engine to call.
    unbindApp();
  }
  CoreEngine(const CoreEngine&) = delete;
  CoreEngine& operator=(const CoreEngine&) = delete;

 private:
  Services services_;

 public:
  engine::HeadlessEngine h;
  std::shared_ptr<TextureAtlas> atlas;
};

}  // namespace tintara::coretest
