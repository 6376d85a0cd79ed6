/*
 * Makes display objects swallow touches and does the measuring and moving that stacks objects in a
 * bar. The blockers sit in one map reached through services(), keyed by object address and shared
 * by the blocker functions. The bar functions answer distances and keep no running offset, so the
 * caller adds them up itself.
 */
#include "ui/WidgetGroupUtils.h"

#include <map>

#include "base/Services.h"

namespace tintara {

namespace {
// Keyed weakly, so an object that has gone leaves no live entry behind.
struct Blocker {
  // A later object may reuse the address that serves as the key; this pointer tells whether the
  // entry still belongs to a living object.
  std::weak_ptr<engine::DisplayObject> object;
  engine::ListenerId id = 0;
};
struct Blockers {
  std::map<const engine::DisplayObject*, Blocker> map;
};
std::map<const engine::DisplayObject*, Blocker>& blockers() { return services().get<Blockers>().map; }
void dropStale() {
  auto& map = blockers();
  for (auto it = map.begin(); it != map.end();) it = it->second.object.expired() ? map.erase(it) : ++it;
}
}  // namespace

void WidgetGroupUtils::addInputBlocker(engine::DisplayObject& object) {
  dropStale();
  if (hasInputBlocker(object)) return;
  const engine::ListenerId id = object.addTouchListener([](const engine::TouchEvent&) { return true; });
  // The object must already be owned by a shared_ptr: otherwise weak_from_this is empty and the
  // entry counts as gone at once.
  blockers()[&object] = Blocker{object.weak_from_this(), id};
}

void WidgetGroupUtils::removeInputBlocker(engine::DisplayObject& object) {
  auto& map = blockers();
  auto it = map.find(&object);
  if (it == map.end()) return;
  if (!it->second.object.expired()) object.removeTouchListener(it->second.id);
  map.erase(it);
}

bool WidgetGroupUtils::hasInputBlocker(const engine::DisplayObject& object) {
  auto it = blockers().find(&object);
  return it != blockers().end() && !it->second.object.expired();
}

engine::Bounds WidgetGroupUtils::boundsInParent(const engine::DisplayObject& object) {
  return object.localTransform().mapBounds(object.localBox());
}

double WidgetGroupUtils::placeBackground(engine::Group& bar, const std::shared_ptr<engine::DisplayObject>& background,
                                         bool vertical) {
  bar.insert(background);
  background->setPosition(0, 0);
  addInputBlocker(*background);
  const engine::Bounds b = boundsInParent(*background);
  // A background 100 high and centred on its origin has yMin -50, so the answer is 50.
  return -(vertical ? b.yMin : b.xMin);
}

double WidgetGroupUtils::placeInBar(engine::Group& bar, const std::shared_ptr<engine::DisplayObject>& object,
                                    double offset, bool vertical) {
  bar.insert(object);
  if (vertical) object->setX(0);
  else object->setY(0);
  // Moving by the difference works wherever the object's origin lies: with offset 120 and yMin -20
  // it moves by 140, and its top lands on 120.
  const engine::Bounds b = boundsInParent(*object);
  if (vertical) object->translate(0, offset - b.yMin);
  else object->translate(offset - b.xMin, 0);
  return vertical ? b.height() : b.width();
}

std::optional<double> WidgetGroupUtils::removeFromBar(engine::Group& bar, engine::DisplayObject& object,
                                                      bool vertical) {
  if (object.parent() != &bar) return std::nullopt;
  // Measured first, while the object is still in the bar.
  const engine::Bounds b = boundsInParent(object);
  object.removeSelf();
  return vertical ? b.height() : b.width();
}

}  // namespace tintara
