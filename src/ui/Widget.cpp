/*
 * Base for interface elements, joining touch handling, named pictures and placement. A touch
 * listener passes each phase to onPress, onDrag or onRelease, which subclasses can build on
 * together with the focus calls. Display states map names to child pictures, of which
 * setDisplayState leaves one visible. The static align functions place any display object by its
 * edges, either at once or through a tween that links the old and the aligned position.
 */
#include "ui/Widget.h"

#include <stdexcept>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "ui/Globals.h"

namespace tintara {

namespace {
// The game runs with no content scaling and the screen origin at 0, 0.
constexpr double kContentScaleX = 1;
constexpr double kScreenOriginX = 0;

// Moves the object by the distance between each given edge and the matching side of the box: yMin
// 30 with top 10 gives a dy of -20. An axis with no edge given stays put. Shifts on the same axis
// add up, so give one edge per axis.
void applyEdges(engine::DisplayObject& object, const Edges& edges, const engine::Bounds& b) {
  double dx = 0, dy = 0;
  if (edges.top) dy -= b.yMin - *edges.top;
  if (edges.left) dx -= b.xMin - *edges.left;
  if (edges.right) dx -= b.xMax - *edges.right;
  if (edges.bottom) dy -= b.yMax - *edges.bottom;
  object.translate(dx, dy);
}
}  // namespace

Edges Edges::fromMap(const std::map<std::string, double>& edges) {
  Edges out;
  for (const auto& [key, value] : edges) {
    if (key == "top") out.top = value;
    else if (key == "left") out.left = value;
    else if (key == "right") out.right = value;
    else if (key == "bottom") out.bottom = value;
    else throw std::runtime_error("Invalid value for edge:" + key);
  }
  return out;
}

Widget::Widget(bool noTouch) : engine::Group(app().display().context()) {
  if (!noTouch) {
    // The listener lives inside this object, so it never outlives it.
    touchId_ = addTouchListener([this](const engine::TouchEvent& e) { return handleTouch(WidgetTouch{e}); });
  }
}

Widget::~Widget() = default;

bool Widget::handleTouch(const WidgetTouch& event) {
  switch (event.phase) {
    case engine::TouchPhase::Began:
      return onPress(event);
    case engine::TouchPhase::Moved:
      return onDrag(event);
    case engine::TouchPhase::Ended:
    // A cancelled touch also ends in onRelease, so a press does not stay open when the touch is
    // taken away.
    case engine::TouchPhase::Cancelled:
      return onRelease(event);
  }
  return false;
}

bool Widget::isWithinBounds(double x, double y) const { return contentBounds().contains(x, y); }

void Widget::gainFocus() {
  if (hasApp()) app().stage().setFocus(this);
  isFocused_ = true;
}

void Widget::releaseFocus() {
  // A widget that does not hold the focus must not clear it, since the stage's focus may belong to
  // another one.
  if (!isFocused_) return;
  if (hasApp()) app().stage().setFocus(nullptr);
  isFocused_ = false;
}

void Widget::align(engine::DisplayObject& object, const Edges& edges) {
  applyEdges(object, edges, object.contentBounds());
}

void Widget::alignBounds(engine::DisplayObject& object, const Edges& edges) {
  engine::Bounds b = object.contentBounds();
  b.xMin = b.xMin / kContentScaleX + kScreenOriginX;
  b.xMax = b.xMax / kContentScaleX - kScreenOriginX;
  b.yMin /= kContentScaleX;
  b.yMax /= kContentScaleX;
  applyEdges(object, edges, b);
}

// Sets the position from half the size instead of measuring the box, which fits objects whose
// origin is at their centre. Height 40 with top 10 gives y 30. If both edges of an axis are given,
// right and bottom win, as they are set last.
void Widget::alignGroup(engine::DisplayObject& object, const Edges& edges) {
  const double w = object.width(), h = object.height();
  if (edges.top) object.setY(h / 2 + *edges.top);
  if (edges.left) object.setX(w / 2 + *edges.left);
  if (edges.right) object.setX(*edges.right - w / 2);
  if (edges.bottom) object.setY(*edges.bottom - h / 2);
}

namespace {
template <typename AlignFn>
engine::TweenHandle alignThenTween(engine::DisplayObject& object, const Edges& edges, engine::TweenParams tween,
                                   AlignFn alignFn, bool from) {
  // The position has to be read before aligning, which overwrites it. It then replaces any x and y
  // in the caller's tween: as the start for from, as the goal for to. An object at x 100 aligned
  // to 20 travels from 100 to 20 in the first case and from 20 to 100 in the second.
  const double oldX = object.x(), oldY = object.y();
  alignFn(object, edges);
  tween.x = oldX;
  tween.y = oldY;
  auto& transition = app().transition();
  return from ? transition.from(object, std::move(tween)) : transition.to(object, std::move(tween));
}
}  // namespace

engine::TweenHandle Widget::alignWithTransition(engine::DisplayObject& object, const Edges& edges,
                                                engine::TweenParams tween) {
  return alignThenTween(object, edges, std::move(tween), [](auto& o, const Edges& e) { align(o, e); }, true);
}

engine::TweenHandle Widget::alignGroupWithTransition(engine::DisplayObject& object, const Edges& edges,
                                                     engine::TweenParams tween) {
  return alignThenTween(object, edges, std::move(tween), [](auto& o, const Edges& e) { alignGroup(o, e); }, true);
}

engine::TweenHandle Widget::moveFromAlignment(engine::DisplayObject& object, const Edges& edges,
                                              engine::TweenParams tween) {
  return alignThenTween(object, edges, std::move(tween), [](auto& o, const Edges& e) { align(o, e); }, false);
}

engine::TweenHandle Widget::moveFromAlignmentGroup(engine::DisplayObject& object, const Edges& edges,
                                                   engine::TweenParams tween) {
  return alignThenTween(object, edges, std::move(tween), [](auto& o, const Edges& e) { alignGroup(o, e); }, false);
}

void Widget::putInPlaceholder(engine::DisplayObject& object, double x, double y) {
  engine::Point p{x, y};
  // align compares against content bounds, so a point in the parent's coordinates is converted
  // first. Without a parent, x and y are taken as content coordinates already.
  if (object.parent()) p = object.parent()->localToContent(x, y);
  align(object, Edges::topLeft(p.y, p.x));
}

void Widget::simulateTouch() {
  // Read once, so both events carry the same point, the top left corner, even if the first handler
  // moves the widget.
  const engine::Bounds b = contentBounds();
  engine::TouchEvent e;
  e.phase = engine::TouchPhase::Began;
  e.x = e.xStart = b.xMin;
  e.y = e.yStart = b.yMin;
  e.target = this;
  auto self = shared_from_this();  // a handler may remove the widget
  deliverTouch(e);
  e.phase = engine::TouchPhase::Ended;
  // Skipped when the first event destroyed the widget; holding self keeps the object alive long
  // enough to ask.
  if (!isDestroyed()) deliverTouch(e);
}

void Widget::addDisplayStates(const std::map<std::string, DisplayObjectPtr>& states) {
  for (const auto& [name, object] : states) {
    if (!object) continue;  // a state not given stays unknown
    auto it = states_.find(name);
    // The replaced picture is removed only while it is still a child of this widget; one that has
    // moved to another parent is left there.
    if (it != states_.end() && it->second && it->second != object && it->second->parent() == this) {
      // Another state may share the object (copyDisplayState): keep it then.
      bool shared = false;
      for (const auto& [other, obj] : states_)
        if (other != name && obj == it->second) shared = true;
      if (!shared) it->second->removeSelf();
    }
    states_[name] = object;
    insert(object);
    // Every picture sits at the widget's origin, so switching states does not shift it. Visibility
    // is not touched here; setDisplayState decides it.
    object->setPosition(0, 0);
  }
}

DisplayObjectPtr Widget::getDisplayState(const std::string& name) const {
  auto it = states_.find(name);
  return it == states_.end() ? nullptr : it->second;
}

void Widget::setDisplayState(const std::string& name) {
  // All pictures are hidden before one is shown, because two names may share an object and hiding
  // it afterwards would blank the chosen state.
  for (const auto& [n, object] : states_)
    if (object) object->setVisible(false);
  auto it = states_.find(name);
  if (it == states_.end()) {
    for (const auto& [n, object] : states_) engine::log("Widget: known state " + n);
    throw std::runtime_error("Unknown state:" + name);
  }
  if (it->second) it->second->setVisible(true);
  displayState_ = name;
}

void Widget::copyDisplayState(const std::string& from, const std::string& to) {
  auto it = states_.find(from);
  if (it == states_.end()) throw std::runtime_error("State " + from + " does not exist");
  // Shares the picture instead of cloning it: after copying "inactive" to "disabled", both names
  // show the same child.
  states_[to] = it->second;
}

void Widget::assignProperty(const std::string& name, const ParamValue& value) { properties_[name] = value; }

// Null means the name was never assigned. The pointer leads into the map, so a later assignment to
// the same name changes the value it points to.
const ParamValue* Widget::property(const std::string& name) const {
  auto it = properties_.find(name);
  return it == properties_.end() ? nullptr : &it->second;
}

}  // namespace tintara
