#pragma once
// The toolkit tests' engine: resources from the small fixture tree
// tests/data/ui/res, and helpers for bounds and error messages.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/audio/Audio.h"
#include "ui/HeadlessUiFixture.h"
#include "ui/SoundManager.h"
#include "ui/TextureManager.h"
#include "ui/ZephraUI.h"

namespace tintara::uitest {

// HeadlessUi with helpers for the layout library; call chooseProfile() for
// the game's two profiles ("iPhone4" then "iPhone") when a test needs one.
class UiEngine : public HeadlessUi {
 public:
  explicit UiEngine(int width = 720, int height = 1280) : HeadlessUi(width, height) {}

  void chooseProfile(const std::vector<std::string>& names = {"iPhone4", "iPhone"}) {
    ZephraUI::addSupportedResolutions(names);
  }
  void loadWidgets() { ZephraUI::loadWidgetDefinitions({"ActionButton", "ActionZoomButton", "ToggleButton"}); }

  engine::Engine& e() { return h.engine(); }
  engine::Audio& audio() { return h.engine().audio(); }
  engine::Group& root() { return h.engine().stage().root(); }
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
