/*
 * Implements what all display objects have in common: transforms, order among siblings,
 * destruction, and event and touch delivery. Setters go through assign(), which marks the shared
 * context dirty only on a real change. Content coordinates come from walking the parent chain
 * afresh on each call, so there is no cached transform to invalidate. Once destroyed_ is set,
 * adding listeners and delivering events or touches do nothing.
 */
#include "engine/display/DisplayObject.h"

#include <algorithm>

#include "engine/display/DisplayContext.h"
#include "engine/display/Group.h"
#include "engine/display/Mask.h"

namespace engine {

DisplayObject::DisplayObject(ObjectKind kind, std::shared_ptr<DisplayContext> ctx) : kind_(kind), ctx_(std::move(ctx)) {}

DisplayObject::~DisplayObject() = default;

void DisplayObject::setAlpha(double a) { assign(alpha_, std::clamp(a, 0.0, 1.0)); }

void DisplayObject::markDirty() {
  if (ctx_) ctx_->dirty = true;
}

void DisplayObject::setFillColor(double r, double g, double b, std::optional<double> a) {
  // Without a context or a hook, the components are taken as 0-1 values.
  assign(fill_, ctx_ && ctx_->colorHook ? ctx_->colorHook(r, g, b, a) : unitColor(r, g, b, a));
}

void DisplayObject::setFillColor(Color unit) {
  // This overload is not virtual, so groups are ruled out here.
  if (!isGroup()) assign(fill_, unit);
}

Affine DisplayObject::contentTransform() const {
  Affine m = localTransform();
  // Each parent multiplies from the left, so a point passes through the object's own transform
  // first and the topmost group's last.
  for (const Group* p = parent_; p; p = p->parent_) m = p->localTransform() * m;
  return m;
}

Bounds DisplayObject::localBox() const {
  const double w = width(), h = height();
  // The anchor is the local origin: for a width of 100, anchor 0.5 gives -50 to 50 and anchor 0
  // gives 0 to 100.
  return {-anchorX_ * w, -anchorY_ * h, (1 - anchorX_) * w, (1 - anchorY_) * h};
}

Bounds DisplayObject::contentBounds() const { return contentTransform().mapBounds(localBox()); }

std::optional<Bounds> DisplayObject::maskContentBounds() const {
  if (!mask_) return std::nullopt;
  // abs() keeps left below right for a mirrored mask. Width 100, scale -2 and maskX 10 give -90 to
  // 110.
  const double w = mask_->width() * std::abs(maskScaleX_), h = mask_->height() * std::abs(maskScaleY_);
  const Bounds local{maskX_ - w / 2, maskY_ - h / 2, maskX_ + w / 2, maskY_ + h / 2};
  return contentTransform().mapBounds(local);
}

Point DisplayObject::localToContent(double x, double y) const { return contentTransform().apply(x, y); }

Point DisplayObject::contentToLocal(double x, double y) const { return contentTransform().inverted().apply(x, y); }

void DisplayObject::toFront() {
  if (!parent_) return;
  auto& kids = parent_->children_;
  auto it = std::find_if(kids.begin(), kids.end(), [this](const auto& c) { return c.get() == this; });
  // The end of the list is the front. Moving B forward in A B C D gives A C D B; the others keep
  // their order.
  if (it != kids.end()) std::rotate(it, it + 1, kids.end());
  markDirty();
}

void DisplayObject::toBack() {
  if (!parent_) return;
  auto& kids = parent_->children_;
  auto it = std::find_if(kids.begin(), kids.end(), [this](const auto& c) { return c.get() == this; });
  // The mirror of toFront(): moving C back in A B C D gives C A B D.
  if (it != kids.end()) std::rotate(kids.begin(), it, it + 1);
  markDirty();
}

void DisplayObject::removeSelf() {
  if (destroyed_) return;
  // Keep ourselves alive until the subtree is marked: the parent may hold the last reference.
  std::shared_ptr<DisplayObject> keep = weak_from_this().lock();
  // Detaching comes first, so the parent no longer lists the object when it is marked destroyed.
  if (parent_) parent_->detach(*this);
  destroyTree();
}

void DisplayObject::destroyTree() {
  destroyed_ = true;
  markDirty();
  // Dropping the listeners also releases whatever their closures hold, even if someone still keeps
  // a pointer to this object.
  events_.clear();
  touch_.clear();
  mask_.reset();
}

const DisplayObject* DisplayObject::root() const {
  const DisplayObject* o = this;
  while (o->parent_) o = o->parent_;
  return o;
}

ListenerId DisplayObject::addEventListener(std::string name, EventListener fn) {
  // Id 0 means that nothing was added.
  if (destroyed_) return 0;
  return events_.add(Named{std::move(name), std::move(fn)});
}

bool DisplayObject::removeEventListener(ListenerId id) { return events_.remove(id); }

Subscription DisplayObject::subscribeEvent(std::string name, EventListener fn) {
  if (destroyed_) return {};
  return events_.subscription(addEventListener(std::move(name), std::move(fn)));
}

Subscription DisplayObject::subscribeTouch(TouchListener fn) {
  if (destroyed_) return {};
  return touch_.subscription(addTouchListener(std::move(fn)));
}

void DisplayObject::dispatchEvent(Event event) {
  if (destroyed_) return;
  if (!event.target) event.target = this;
  // Holds the object through the dispatch, since a listener may remove it and drop the last other
  // reference.
  auto keep = weak_from_this().lock();
  events_.dispatch([&](const Named& n) {
    if (n.name == event.name && n.fn) n.fn(event);
    // Returning false lets the walk go on, so several listeners of the same name can all run.
    return false;
  });
}

ListenerId DisplayObject::addTouchListener(TouchListener fn) {
  if (destroyed_) return 0;
  return touch_.add(std::move(fn));
}

bool DisplayObject::removeTouchListener(ListenerId id) { return touch_.remove(id); }

bool DisplayObject::deliverTouch(TouchEvent event) {
  if (destroyed_) return false;
  // Unlike dispatchEvent(), this overwrites any target already set; the event is a copy, so the
  // caller's stays as it was.
  event.target = this;
  auto keep = weak_from_this().lock();
  // destroyed_ is tested before each listener because an earlier one may have removed the object.
  return touch_.dispatch([&](const TouchListener& fn) { return !destroyed_ && fn && fn(event); });
}

double DisplayObject::property(Property p) const {
  switch (p) {
    case Property::X: return x_;
    case Property::Y: return y_;
    case Property::XScale: return xScale_;
    case Property::YScale: return yScale_;
    case Property::Alpha: return alpha_;
    case Property::Rotation: return rotation_;
    // Size goes through the virtual getters, as a subclass may compute it.
    case Property::Width: return width();
    case Property::Height: return height();
  }
  return 0;
}

void DisplayObject::setProperty(Property p, double v) {
  // Uses the setters rather than the fields, so tweened values get the same clamping, overrides
  // and dirty marking as direct calls; an alpha of 1.2 ends up as 1.
  switch (p) {
    case Property::X: setX(v); break;
    case Property::Y: setY(v); break;
    case Property::XScale: setXScale(v); break;
    case Property::YScale: setYScale(v); break;
    case Property::Alpha: setAlpha(v); break;
    case Property::Rotation: setRotation(v); break;
    case Property::Width: setWidth(v); break;
    case Property::Height: setHeight(v); break;
  }
}

}  // namespace engine
