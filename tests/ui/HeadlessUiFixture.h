#pragma once
// A headless engine bound as the game's app(), with the game's 0-255 colour
// convention, the device profile of its size and the toolkit fixtures (or the
// given folder) as its resources. It is a run of its own: its services are
// fresh, made before its engine and dropped after it.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "TestOutput.h"
#include "base/Services.h"
#include "engine/HeadlessEngine.h"
#include "ui/Device.h"
#include "ui/Globals.h"

namespace tintara::uitest {

inline std::filesystem::path fixtureResources() {
  const char* data = std::getenv("TINTARA_TEST_DATA");
  return std::filesystem::path(data ? data : "tests/data") / "ui" / "res";
}

inline engine::EngineOptions fixtureOptions(const std::filesystem::path& resources) {
  engine::EngineOptions options;
  options.system.resourceDirectory = resources;
  return options;
}

class HeadlessUi {
 public:
  explicit HeadlessUi(int width = 720, int height = 1280,
                      const std::filesystem::path& resources = fixtureResources())
      : h(width, height, fixtureOptions(resources)) {
    bindApp(h.engine());
    installColorConvention(h.engine());
    device().getInfo(width, height, "test");
    // The back key as start-up routes it: the top popup first, else the scene.
    backRouter_ = h->runtime().addKeyListener([this](const engine::KeyEvent& e) {
      if (e.keyName != "back" || e.phase != engine::KeyPhase::Up) return false;
      if (auto popup = topHidablePopup()) popup->onKeyEvent();
      else ++sceneBackKeys;
      return true;
    });
  }
  ~HeadlessUi() {
    backRouter_.reset();
    // What the engine takes down with it finds no engine to call.
    unbindApp();
  }
  HeadlessUi(const HeadlessUi&) = delete;
  HeadlessUi& operator=(const HeadlessUi&) = delete;

 private:
  Services services_;

 public:
  engine::HeadlessEngine h;
  int sceneBackKeys = 0;  // back keys no popup answered

 private:
  engine::Subscription backRouter_;
};

// Where a test may write pictures: the build folder when known.
inline std::filesystem::path outputDir() { return test::outputRoot(); }

}  // namespace tintara::uitest
