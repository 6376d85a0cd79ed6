#pragma once
// A headless engine bound as the game's app(), with the game's 0-255 colour
// convention, the device profile of its size and the toolkit fixtures (or the
// given folder) as its resources. Undoes every module-wide state it touched when it goes.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/HeadlessEngine.h"
#include "ui/Device.h"
#include "ui/Globals.h"
#include "ui/TextureManager.h"
#include "ui/Toast.h"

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
      if (e.keyName != "back" || e.phase != "up") return false;
      if (auto popup = topHidablePopup()) popup->onKeyEvent();
      else ++sceneBackKeys;
      return true;
    });
  }
  ~HeadlessUi() {
    backRouter_.reset();
    Toast::reset();
    TextureManager::reset();
    unbindApp();
    device() = Device{};
  }
  HeadlessUi(const HeadlessUi&) = delete;
  HeadlessUi& operator=(const HeadlessUi&) = delete;

  engine::HeadlessEngine h;
  int sceneBackKeys = 0;  // back keys no popup answered

 private:
  engine::Subscription backRouter_;
};

// Where a test may write pictures: the build folder when known.
inline std::filesystem::path outputDir() {
  const char* res = std::getenv("TINTARA_TEST_RES");
  return res ? std::filesystem::path(res).parent_path() : std::filesystem::temp_directory_path();
}

}  // namespace tintara::uitest
