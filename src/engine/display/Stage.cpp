/*
 * Finds the display objects under a content point and hands touches to them. A touch gets its
 * start point, then goes to its focused object or, without one, down the hit list until a listener
 * accepts it. State is kept per touch id from its first event until it ends or is cancelled. Focus
 * is held weakly, so it does not keep an object alive.
 */
#include "engine/display/Stage.h"

#include <cmath>

#include "engine/display/DisplayContext.h"

namespace engine {
namespace {

bool collect(const std::shared_ptr<DisplayObject>& o, const Affine& parent, double x, double y,
             std::vector<std::shared_ptr<DisplayObject>>& out) {
  if (o->isDestroyed()) return false;
  const bool shown = o->isVisible() && o->alpha() > 0;
  const Affine m = parent * o->localTransform();
  if (auto clip = o->maskContentBounds()) {
    if (!clip->contains(x, y)) return false;
  }
  if (o->isGroup()) {
    if (!shown && !o->isHitTestable()) return false;
    const auto& kids = static_cast<const Group&>(*o).children();
    bool any = false;
    // The call stands before `|| any` so that short-circuiting can't skip the siblings below a
    // hit.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) any = collect(*it, m, x, y, out) || any;
    if (any) out.push_back(o);
    return any;
  }
  if (!shown && !o->isHitTestable()) return false;
  // A transform that flattens the object, such as a zero scale, has no inverse to map the point
  // back with.
  if (!m.invertible()) return false;
  const Point p = m.inverted().apply(x, y);
  const Bounds box = o->localBox();
  bool inside = box.contains(p.x, p.y);
  if (inside && o->kind() == ObjectKind::Circle) {
    const double cx = (box.xMin + box.xMax) / 2, cy = (box.yMin + box.yMax) / 2, r = box.width() / 2;
    // In a 10 by 10 box, (1, 1) is about 5.7 from the centre, beyond the radius of 5: a miss.
    inside = std::hypot(p.x - cx, p.y - cy) <= r;
  }
  if (inside) out.push_back(o);
  return inside;
}

}  // namespace

Stage::Stage(std::shared_ptr<DisplayContext> ctx, double contentWidth, double contentHeight)
    : ctx_(std::move(ctx)),
      width_(contentWidth),
      height_(contentHeight),
      root_(std::make_shared<Group>(ctx_)),
      top_(std::make_shared<Group>(ctx_)) {
  root_->setName("stage");
  top_->setName("topLayer");
}

void Stage::setFocus(DisplayObject* object, std::optional<int> touchId) {
  std::weak_ptr<DisplayObject> w;
  if (object && !object->isDestroyed()) w = object->weak_from_this();
  if (touchId) {
    if (object)
      focus_[*touchId] = w;
    else
      focus_.erase(*touchId);
  } else {
    // Entries for single ids stay and still win in focus(); only null drops them too.
    focusAll_ = w;
    if (!object) focus_.clear();
  }
}

DisplayObject* Stage::focus(int touchId) const {
  auto it = focus_.find(touchId);
  if (it != focus_.end()) {
    auto o = it->second.lock();
    if (o && !o->isDestroyed()) return o.get();
  }
  auto o = focusAll_.lock();
  if (o && !o->isDestroyed()) return o.get();
  return nullptr;
}

std::vector<std::shared_ptr<DisplayObject>> Stage::hitTest(double x, double y) const {
  std::vector<std::shared_ptr<DisplayObject>> out;
  collect(top_, Affine{}, x, y, out);
  collect(root_, Affine{}, x, y, out);
  return out;
}

bool Stage::dispatchTouch(TouchEvent event) {
  // A touch whose "began" was not seen starts at its first event.
  if (event.phase == TouchPhase::Began || !starts_.count(event.id)) starts_[event.id] = {event.x, event.y};
  const Point start = starts_[event.id];
  event.xStart = start.x;
  event.yStart = start.y;
  last_[event.id] = {event.x, event.y};
  if (watcher_) watcher_(event);
  const bool ending = event.phase == TouchPhase::Ended || event.phase == TouchPhase::Cancelled;

  bool handled = false;
  if (DisplayObject* f = focus(event.id)) {
    handled = f->deliverTouch(event);  // keeps itself alive through its listeners
  } else {
    // The list holds shared pointers, so listeners may change the tree during the loop.
    for (const auto& o : hitTest(event.x, event.y)) {
      if (o->isDestroyed() || !o->hasTouchListeners()) continue;  // removed by an earlier listener
      if (o->deliverTouch(event)) {
        handled = true;
        break;
      }
    }
  }
  if (ending) {
    starts_.erase(event.id);
    last_.erase(event.id);
    focus_.erase(event.id);
  }
  return handled;
}

void Stage::cancelAllTouches(double timeMs) {
  // A copy, because dispatchTouch erases each cancelled id from last_.
  const auto active = last_;
  for (const auto& [id, p] : active) {
    TouchEvent e;
    e.phase = TouchPhase::Cancelled;
    e.x = p.x;
    e.y = p.y;
    e.id = id;
    e.timeMs = timeMs;
    dispatchTouch(e);
  }
}

}  // namespace engine
