/*
 * Keeps the run's engine pointer, debug flag, touch blocker and back-key stack in one record held
 * by the services, and offers the functions that work on them. bindApp has to come before anything
 * that calls app(), which throws without an engine. The blocker and the popups are held weakly, so
 * this record keeps neither alive. The colour and mask helpers translate the game's units into the
 * engine's.
 */
#include "ui/Globals.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "base/Services.h"
#include "engine/Engine.h"
#include "engine/Log.h"

namespace tintara {
namespace {

struct Globals {
  engine::Engine* engine = nullptr;
  bool debug = false;
  // Owned by the stage once inserted; weak so a test's dying engine takes it along.
  std::weak_ptr<engine::Rect> blocker;
  std::vector<std::weak_ptr<BackKeyHandler>> popups;
};

Globals& globals() { return services().get<Globals>(); }

std::vector<std::weak_ptr<BackKeyHandler>>& stack() { return globals().popups; }

}  // namespace

engine::Engine& app() {
  engine::Engine* engine = hasServices() ? globals().engine : nullptr;
  if (!engine) throw std::logic_error("tintara::app(): no engine bound");
  return *engine;
}

void bindApp(engine::Engine& engine) { globals().engine = &engine; }

void unbindApp() {
  // Callable without services, when there is nothing to clear.
  if (!hasServices()) return;
  globals().engine = nullptr;
  globals().blocker.reset();
  stack().clear();
}

bool hasApp() { return hasServices() && globals().engine != nullptr; }

std::vector<std::weak_ptr<BackKeyHandler>>& hidablePopups() { return stack(); }

void addHidablePopup(const std::shared_ptr<BackKeyHandler>& popup) {
  // Removing first moves a popup shown again to the top instead of listing it twice.
  removeHidablePopup(popup.get());
  stack().push_back(popup);
}

void removeHidablePopup(const BackKeyHandler* popup) {
  auto& s = stack();
  s.erase(std::remove_if(s.begin(), s.end(),
                         [&](const std::weak_ptr<BackKeyHandler>& w) {
                           auto p = w.lock();
                           // Dead entries go too, so a null popup just prunes the stack.
                           return !p || p.get() == popup;
                         }),
          s.end());
}

std::shared_ptr<BackKeyHandler> topHidablePopup() {
  auto& s = stack();
  while (!s.empty()) {
    if (auto p = s.back().lock()) return p;
    // Only dead entries above the answer are dropped; those below it stay until they reach the top
    // or a removal prunes them.
    s.pop_back();
  }
  return nullptr;
}

void installColorConvention(engine::Engine& engine) {
  engine.display().setColorHook([](double r, double g, double b, std::optional<double> a) {
    return engine::Color{r / 255, g / 255, b / 255, a ? *a / 255 : 1.0};
  });
}

void createTouchBlocker() {
  auto& display = app().display();
  auto rect = display.newRect(nullptr, display.contentWidth() / 2, display.contentHeight() / 2,
                              display.contentWidth(), display.contentHeight());
  rect->setName("touchBlocker");
  rect->setFillColor(engine::Color{0, 0, 0, 1});
  // Returning true consumes the touch, so it does not go on to what lies beneath.
  rect->addTouchListener([](const engine::TouchEvent&) { return true; });
  globals().blocker = rect;
}

void enableTouch(bool enabled, double alpha) {
  auto rect = globals().blocker.lock();
  if (!rect) return;
  if (enabled) {
    // isTouchBlocked reads the visibility, so hiding the rectangle is what unblocks. The caller's
    // alpha appears only in the log line on this path.
    rect->setVisible(false);
    rect->setAlpha(0.01);
  } else {
    rect->setVisible(true);
    // Objects inserted since the last call may lie above the blocker, so it is raised each time.
    rect->toFront();
    rect->setAlpha(alpha);
  }
  engine::log("enableTouch: enabled = " + std::string(enabled ? "true" : "false") + " alpha = " +
              std::to_string(alpha) + " -> " + std::to_string(rect->alpha()));
}

bool isTouchBlocked() {
  auto rect = globals().blocker.lock();
  return rect && rect->isVisible();
}

std::shared_ptr<engine::Mask> newMask() {
  // Always the hd picture: its 554 units are what setMask's scales are shares of.
  return app().display().newMask("gfx/image/hd/mask_default.png");
}

void setMask(engine::DisplayObject& object, std::shared_ptr<engine::Mask> mask, std::optional<double> x,
             std::optional<double> y, std::optional<double> width, std::optional<double> height) {
  object.setMask(std::move(mask));
  if (x) object.setMaskX(*x);
  if (y) object.setMaskY(*y);
  // A width of 277 gives a scale of 0.5. Absent values write nothing to the object.
  if (width) object.setMaskScaleX(*width / kMaskPictureSize);
  if (height) object.setMaskScaleY(*height / kMaskPictureSize);
}

bool debugMode() { return globals().debug; }
void setDebugMode(bool on) { globals().debug = on; }

}  // namespace tintara
