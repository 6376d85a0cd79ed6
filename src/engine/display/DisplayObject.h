#pragma once
// The base of everything on the stage.
//
// Lifetime: objects are made by the Display factories and held by
// std::shared_ptr; a Group owns its children, `parent()` is non-owning.
// removeSelf() detaches the object and destroys its subtree: every object in
// it is marked destroyed, loses its listeners and the touch focus, and its
// tweens and sprite animations end without completing. A destroyed object
// never receives an event again; a shared_ptr still held elsewhere keeps the
// memory alive, not the object.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include "engine/Color.h"
#include "engine/Events.h"
#include "engine/Geometry.h"
#include "engine/Subscription.h"

namespace engine {

class Group;
class Mask;
struct DisplayContext;

enum class ObjectKind { Group, Rect, Circle, Image, Sprite, Text };

using TouchListener = std::function<bool(const TouchEvent&)>;  // true: handled, stops propagation
using EventListener = std::function<void(const Event&)>;

// Properties a tween can drive.
enum class Property { X, Y, XScale, YScale, Alpha, Rotation, Width, Height };

class DisplayObject : public std::enable_shared_from_this<DisplayObject> {
 public:
  DisplayObject(const DisplayObject&) = delete;
  DisplayObject& operator=(const DisplayObject&) = delete;
  virtual ~DisplayObject();

  ObjectKind kind() const { return kind_; }
  bool isGroup() const { return kind_ == ObjectKind::Group; }

  // Transform: (x, y) is where the anchor point sits in the parent.
  double x() const { return x_; }
  double y() const { return y_; }
  void setX(double v) { assign(x_, v); }
  void setY(double v) { assign(y_, v); }
  void setPosition(double x, double y) { assign(x_, x); assign(y_, y); }
  void translate(double dx, double dy) { assign(x_, x_ + dx); assign(y_, y_ + dy); }
  double xScale() const { return xScale_; }
  double yScale() const { return yScale_; }
  void setXScale(double v) { assign(xScale_, v); }
  void setYScale(double v) { assign(yScale_, v); }
  void setScale(double both) { assign(xScale_, both); assign(yScale_, both); }
  void setScale(double sx, double sy) { assign(xScale_, sx); assign(yScale_, sy); }
  double rotation() const { return rotation_; }  // degrees, clockwise
  void setRotation(double deg) { assign(rotation_, deg); }
  void rotate(double deg) { assign(rotation_, rotation_ + deg); }
  // Anchor of the object's own box, 0..1 (0.5 = centred). Groups ignore it:
  // their origin is (x, y).
  double anchorX() const { return anchorX_; }
  double anchorY() const { return anchorY_; }
  void setAnchorX(double v) { assign(anchorX_, v); }
  void setAnchorY(double v) { assign(anchorY_, v); }
  void setAnchor(double ax, double ay) { assign(anchorX_, ax); assign(anchorY_, ay); }

  double alpha() const { return alpha_; }
  void setAlpha(double a);  // clamped to 0..1
  bool isVisible() const { return visible_; }
  void setVisible(bool v) { assign(visible_, v); }
  // Hit even while invisible or at alpha 0.
  bool isHitTestable() const { return hitTestable_; }
  void setHitTestable(bool v) { hitTestable_ = v; }
  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }

  // Size of the object's own box before its scale (groups: their children's bounds).
  virtual double width() const { return width_; }
  virtual double height() const { return height_; }
  virtual void setWidth(double w) { assign(width_, w); }
  virtual void setHeight(double h) { assign(height_, h); }
  void setSize(double w, double h) { setWidth(w); setHeight(h); }

  // Fill (or tint, for pictures and text) through the colour hook of the
  // display service; the engine's own convention is 0-1. Groups ignore it.
  virtual void setFillColor(double r, double g, double b, std::optional<double> a = std::nullopt);
  void setFillColor(Color unit);  // 0-1, bypasses the hook
  Color fillColor() const { return fill_; }
  // Stroke (rectangles and circles), 0-1 components, width in pixels.
  void setStrokeColor(double r, double g, double b, double a = 1) { assign(stroke_, Color{r, g, b, a}); }
  Color strokeColor() const { return stroke_; }
  double strokeWidth() const { return strokeWidth_; }
  void setStrokeWidth(double w) { assign(strokeWidth_, w); }

  // Mask: clips drawing and hit testing to the mask picture's box, centred on
  // the object's origin plus (maskX, maskY), scaled by maskScaleX/Y, in the
  // object's coordinates; drawn as the clip rectangle of its transformed bounds.
  void setMask(std::shared_ptr<Mask> mask) {
    mask_ = std::move(mask);
    markDirty();
  }
  const std::shared_ptr<Mask>& mask() const { return mask_; }
  double maskX() const { return maskX_; }
  double maskY() const { return maskY_; }
  double maskScaleX() const { return maskScaleX_; }
  double maskScaleY() const { return maskScaleY_; }
  void setMaskX(double v) { assign(maskX_, v); }
  void setMaskY(double v) { assign(maskY_, v); }
  void setMaskScaleX(double v) { assign(maskScaleX_, v); }
  void setMaskScaleY(double v) { assign(maskScaleY_, v); }
  // The mask's clip in content coordinates, if the object has a mask.
  std::optional<Bounds> maskContentBounds() const;

  // Geometry.
  Affine localTransform() const { return Affine::make(x_, y_, rotation_, xScale_, yScale_); }
  Affine contentTransform() const;  // local -> content (stage) coordinates
  // The own box in local coordinates (anchor applied); groups: children's bounds.
  virtual Bounds localBox() const;
  // Axis-aligned bounds on the screen (content coordinates).
  virtual Bounds contentBounds() const;
  Point localToContent(double x, double y) const;
  Point contentToLocal(double x, double y) const;

  // Tree.
  Group* parent() const { return parent_; }
  void toFront();
  void toBack();
  void removeSelf();
  bool isDestroyed() const { return destroyed_; }
  // The group at the top of this object's tree (the stage root when on stage).
  const DisplayObject* root() const;

  // Events by name ("sprite", "onScore", ...). Returns an id for removal.
  ListenerId addEventListener(std::string name, EventListener fn);
  bool removeEventListener(ListenerId id);
  // The same, removed when the subscription goes (for a listener whose owner
  // may die before the object); harmless after the object has gone.
  [[nodiscard]] Subscription subscribeEvent(std::string name, EventListener fn);
  // Calls the listeners of event.name; a null target becomes this object.
  void dispatchEvent(Event event);

  // Touch listeners, called top-down by the stage; the first to return true stops the touch.
  ListenerId addTouchListener(TouchListener fn);
  bool removeTouchListener(ListenerId id);
  [[nodiscard]] Subscription subscribeTouch(TouchListener fn);
  bool hasTouchListeners() const { return !touch_.empty(); }
  // Calls this object's touch listeners; true when one handled it.
  bool deliverTouch(TouchEvent event);

  // Tween access.
  virtual double property(Property p) const;
  virtual void setProperty(Property p, double v);

  const std::shared_ptr<DisplayContext>& context() const { return ctx_; }

 protected:
  DisplayObject(ObjectKind kind, std::shared_ptr<DisplayContext> ctx);
  // Marks this object (and, for groups, the subtree) destroyed.
  virtual void destroyTree();
  // Every change to what the stage shows comes through here: the next frame
  // is drawn (a frame that changes nothing is neither drawn nor presented).
  void markDirty();
  template <class T>
  void assign(T& field, const T& value) {
    if (field == value) return;
    field = value;
    markDirty();
  }

  double width_ = 0;
  double height_ = 0;

 private:
  friend class Group;
  ObjectKind kind_;
  std::shared_ptr<DisplayContext> ctx_;
  Group* parent_ = nullptr;
  double x_ = 0, y_ = 0, xScale_ = 1, yScale_ = 1, rotation_ = 0;
  double anchorX_ = 0.5, anchorY_ = 0.5;
  double alpha_ = 1;
  bool visible_ = true;
  bool hitTestable_ = false;
  bool destroyed_ = false;
  std::string name_;
  Color fill_{1, 1, 1, 1};
  Color stroke_{1, 1, 1, 1};
  double strokeWidth_ = 0;
  std::shared_ptr<Mask> mask_;
  double maskX_ = 0, maskY_ = 0, maskScaleX_ = 1, maskScaleY_ = 1;
  struct Named {
    std::string name;
    EventListener fn;
  };
  ListenerList<Named> events_;
  ListenerList<TouchListener> touch_;
};

// Objects are shared by their group and by tweens; a copy would be a second
// object with the same listeners and no parent.
static_assert(!std::is_copy_constructible_v<DisplayObject> && !std::is_copy_assignable_v<DisplayObject>);
static_assert(!std::is_move_constructible_v<DisplayObject>);

}  // namespace engine
