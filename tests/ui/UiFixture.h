#pragma once
// A headless engine bound as the game's app(), with the device profile of its
// size and the toolkit's modules fresh for every test. Resources come from the
// small fixture tree tests/data/ui/res.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/HeadlessEngine.h"
#include "engine/audio/Audio.h"
#include "ui/Device.h"
#include "ui/Globals.h"
#include "ui/SoundManager.h"
#include "ui/TextureManager.h"
#include "ui/ZephraUI.h"

namespace tintara::uitest {

inline std::filesystem::path fixtureRes() {
  const char* data = std::getenv("TINTARA_TEST_DATA");
  return std::filesystem::path(data ? data : "tests/data") / "ui" / "res";
}

inline engine::EngineOptions fixtureOptions() {
  engine::EngineOptions options;
  options.system.resourceDirectory = fixtureRes();
  return options;
}

// An engine of the given content size; call chooseProfile() for the game's
// two profiles ("iPhone4" then "iPhone") when a test needs one.
class UiEngine {
 public:
  explicit UiEngine(int width = 720, int height = 1280) : h(width, height, fixtureOptions()) {
    resetModules();
    bindApp(h.engine());
    device().getInfo(width, height, "Linux");
    SoundManager::reset();
  }
  ~UiEngine() {
    resetModules();
    unbindApp();
    SoundManager::reset();  // drops the handles of this engine
    device() = Device{};
  }
  UiEngine(const UiEngine&) = delete;
  UiEngine& operator=(const UiEngine&) = delete;

  void chooseProfile(const std::vector<std::string>& names = {"iPhone4", "iPhone"}) {
    ZephraUI::addSupportedResolutions(names);
  }
  void loadWidgets() { ZephraUI::loadWidgetDefinitions({"ActionButton", "ActionZoomButton", "ToggleButton"}); }

  engine::Engine& e() { return h.engine(); }
  engine::Audio& audio() { return h.engine().audio(); }
  engine::Group& root() { return h.engine().stage().root(); }

  engine::HeadlessEngine h;

 private:
  static void resetModules() {
    ZephraUI::reset();
    TextureManager::reset();
  }
};

// Bounds as a comparable tuple.
struct Box {
  double xMin, yMin, xMax, yMax;
};
inline Box boxOf(const engine::DisplayObject& o) {
  const engine::Bounds b = o.contentBounds();
  return {b.xMin, b.yMin, b.xMax, b.yMax};
}

#define EXPECT_BOX_NEAR(object, x0, y0, x1, y1)            \
  do {                                                     \
    const ::tintara::uitest::Box box_ = ::tintara::uitest::boxOf(object); \
    EXPECT_NEAR(box_.xMin, (x0), 1e-6);                    \
    EXPECT_NEAR(box_.yMin, (y0), 1e-6);                    \
    EXPECT_NEAR(box_.xMax, (x1), 1e-6);                    \
    EXPECT_NEAR(box_.yMax, (y1), 1e-6);                    \
  } while (0)

// The message of the std::runtime_error that fn throws, or "" when it throws none.
template <typename Fn>
std::string errorOf(Fn&& fn) {
  try {
    fn();
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "";
}

}  // namespace tintara::uitest
