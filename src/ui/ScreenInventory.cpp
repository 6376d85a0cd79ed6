/*
 * Walks the display tree of a stage to list the popups that show and the buttons a touch would
 * reach. Both queries share one walk, so their results follow drawing order. The button query asks
 * the stage's own hit test who gets a touch at each button's centre, and the JSON form is built
 * from that list, so the two agree. Nothing is kept between calls.
 */
#include "ui/ScreenInventory.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <typeinfo>

#include "engine/display/Stage.h"
#include "ui/ActionButton.h"
#include "ui/ActionZoomButton.h"
#include "ui/Button.h"
#include "ui/Popup.h"
#include "ui/ToggleButton.h"

namespace tintara {
namespace {

// Depth first, drawing order; invisible subtrees are skipped (nothing in them shows).
void visitShown(const engine::DisplayObject& object, const std::function<void(const engine::DisplayObject&)>& fn) {
  // Returning before the children hides a whole branch: a visible button inside an invisible group
  // is not reported.
  if (object.isDestroyed() || !object.isVisible()) return;
  fn(object);
  if (!object.isGroup()) return;
  for (const auto& child : static_cast<const engine::Group&>(object).children()) {
    if (child) visitShown(*child, fn);
  }
}

// Visits the root tree before the top layer, so what lies in the top layer comes last in every
// list. The cast only opens the two accessors; the callbacks still get const objects.
void visitStage(const engine::Stage& stage, const std::function<void(const engine::DisplayObject&)>& fn) {
  auto& s = const_cast<engine::Stage&>(stage);
  visitShown(s.root(), fn);
  visitShown(s.topLayer(), fn);
}

// Only these three classes are asked; a button of another class counts as enabled.
bool isEnabled(const engine::DisplayObject& object) {
  if (auto* b = dynamic_cast<const ActionButton*>(&object)) return b->isEnabled();
  if (auto* b = dynamic_cast<const ActionZoomButton*>(&object)) return b->isEnabled();
  if (auto* b = dynamic_cast<const ToggleButton*>(&object)) return b->isEnabled();
  return true;
}

// Climbs the parent chain starting at the object itself, so an object is inside itself.
bool isInside(const engine::DisplayObject& object, const engine::DisplayObject& ancestor) {
  for (const engine::DisplayObject* o = &object; o; o = o->parent()) {
    if (o == &ancestor) return true;
  }
  return false;
}

// Rounded to a tenth of a pixel, so dumps compare across runs.
double tidy(double v) { return std::round(v * 10) / 10; }

}  // namespace

// typeid on a reference gives the dynamic type, so a derived popup reports its own class. For
// "tintara::ActionButton" the last "::" is at 7 and the text from 9 on is kept. If demangling
// fails, the mangled name is used.
std::string classNameOf(const engine::DisplayObject& object) {
  const char* mangled = typeid(object).name();
  int status = 0;
  // __cxa_demangle allocates its result with malloc, hence std::free as the deleter.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  std::string name = status == 0 && demangled ? demangled.get() : mangled;
  if (auto colon = name.rfind("::"); colon != std::string::npos) name = name.substr(colon + 2);
  return name;
}

nlohmann::json popupsOnScreen(const engine::Stage& stage) {
  nlohmann::json out = nlohmann::json::array();
  visitStage(stage, [&](const engine::DisplayObject& o) {
    if (dynamic_cast<const Popup*>(&o)) out.push_back(classNameOf(o));
  });
  return out;
}

std::vector<std::shared_ptr<engine::DisplayObject>> reachableButtonObjects(const engine::Stage& stage) {
  std::vector<std::shared_ptr<engine::DisplayObject>> out;
  visitStage(stage, [&](const engine::DisplayObject& o) {
    if (!dynamic_cast<const Button*>(&o) || !isEnabled(o)) return;
    const engine::Bounds b = o.contentBounds();
    if (b.width() <= 0 || b.height() <= 0) return;
    const double cx = (b.xMin + b.xMax) / 2, cy = (b.yMin + b.yMax) / 2;
    // No finger reaches past the screen's edge (a popup flying in is still partly above it).
    if (cx < 0 || cy < 0 || cx > stage.contentWidth() || cy > stage.contentHeight()) return;
    // The touch goes to the first object under the point that listens to touches.
    for (const auto& hit : stage.hitTest(cx, cy)) {
      // Objects without touch listeners are passed over. The first one that listens settles it:
      // the button counts if that object is the button or one of its descendants, otherwise it is
      // covered.
      if (!hit->hasTouchListeners()) continue;
      if (isInside(*hit, o)) out.push_back(const_cast<engine::DisplayObject&>(o).shared_from_this());
      return;
    }
  });
  return out;
}

nlohmann::json reachableButtons(const engine::Stage& stage) {
  nlohmann::json out = nlohmann::json::array();
  for (const auto& o : reachableButtonObjects(stage)) {
    const engine::Bounds b = o->contentBounds();
    out.push_back({{"name", o->name().empty() ? classNameOf(*o) : o->name()},
                   {"x", tidy((b.xMin + b.xMax) / 2)},
                   {"y", tidy((b.yMin + b.yMax) / 2)},
                   {"width", tidy(b.width())},
                   {"height", tidy(b.height())}});
  }
  return out;
}

}  // namespace tintara
