#pragma once
// The base of the game's widgets: a display group that turns the phases of a
// touch into press, drag and release calls, keeps named display states of
// which one is shown, and places any display object by its on-screen bounds.
//
// Widgets are made with std::make_shared on the engine bound by tintara::app()
// and inserted by their owner; removeSelf() destroys them with their subtree.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/Events.h"
#include "engine/anim/Transition.h"
#include "engine/display/Group.h"
#include "ui/WidgetParams.h"

namespace tintara {

// A touch as widgets see it. `skipPerfrom` is set by a list on the release it
// forwards to a row when the finger moved 10 px or more.
struct WidgetTouch : engine::TouchEvent {
  bool skipPerfrom = false;
};

// Edges in content coordinates; any subset.
struct Edges {
  std::optional<double> top, left, right, bottom;
  // From named edges; any other key throws "Invalid value for edge:" + key.
  static Edges fromMap(const std::map<std::string, double>& edges);
  static Edges topLeft(double top, double left) {
    Edges e;
    e.top = top;
    e.left = left;
    return e;
  }
};

// A widget event: a name and its target.
inline engine::Event widgetEvent(std::string name, engine::DisplayObject* target) {
  engine::Event e;
  e.name = std::move(name);
  e.target = target;
  return e;
}

class Widget : public engine::Group {
 public:
  // noTouch: no touch listener, touches pass straight through.
  explicit Widget(bool noTouch = false);
  ~Widget() override;

  // Touch hooks; true consumes the touch. A plain widget lets touches pass.
  virtual bool onPress(const WidgetTouch&) { return false; }
  virtual bool onDrag(const WidgetTouch&) { return false; }
  virtual bool onRelease(const WidgetTouch&) { return false; }
  // Whether the hooks do something: a list forwards only to handlers that exist.
  virtual bool handlesPress() const { return false; }
  virtual bool handlesDrag() const { return false; }
  virtual bool handlesRelease() const { return false; }
  // Routes one touch to the hooks by phase; what the touch listener calls.
  bool handleTouch(const WidgetTouch& event);

  bool isWithinBounds(double x, double y) const;
  void gainFocus();
  void releaseFocus();
  bool isFocused() const { return isFocused_; }

  // Placement by content bounds, usable on any display object.
  static void align(engine::DisplayObject& object, const Edges& edges);
  static void alignBounds(engine::DisplayObject& object, const Edges& edges);
  static void alignGroup(engine::DisplayObject& object, const Edges& edges);
  static engine::TweenHandle alignWithTransition(engine::DisplayObject& object, const Edges& edges,
                                                 engine::TweenParams tween);
  static engine::TweenHandle alignGroupWithTransition(engine::DisplayObject& object, const Edges& edges,
                                                      engine::TweenParams tween);
  static engine::TweenHandle moveFromAlignment(engine::DisplayObject& object, const Edges& edges,
                                               engine::TweenParams tween);
  static engine::TweenHandle moveFromAlignmentGroup(engine::DisplayObject& object, const Edges& edges,
                                                    engine::TweenParams tween);
  // A placeholder point in the coordinates of the object's parent.
  static void putInPlaceholder(engine::DisplayObject& object, double x, double y);

  void align(const Edges& edges) { align(*this, edges); }
  void alignGroup(const Edges& edges) { alignGroup(*this, edges); }
  void putInPlaceholder(double x, double y) { putInPlaceholder(*this, x, y); }

  // A "began" then an "ended" at the top-left corner of the bounds.
  void simulateTouch();

  // Display states.
  void addDisplayStates(const std::map<std::string, DisplayObjectPtr>& states);
  DisplayObjectPtr getDisplayState(const std::string& name) const;
  // Shows only that state; an unknown name throws "Unknown state:" + name.
  void setDisplayState(const std::string& name);
  // Throws "State " + from + " does not exist" when from is missing.
  void copyDisplayState(const std::string& from, const std::string& to);
  const std::string& displayState() const { return displayState_; }
  bool hasDisplayState(const std::string& name) const { return states_.count(name) != 0; }
  const std::map<std::string, DisplayObjectPtr>& states() const { return states_; }

  void show() { setVisible(true); }
  void hide() { setVisible(false); }

  // A property given by a layout after construction. Known names are taken by
  // the subclasses; the rest are kept and can be read back.
  virtual void assignProperty(const std::string& name, const ParamValue& value);
  const ParamValue* property(const std::string& name) const;
  using engine::DisplayObject::property;

  // The scale the layout library gives under smart layout, if any.
  std::optional<double> zephraScaleX;
  std::optional<double> zephraScaleY;

 private:
  engine::ListenerId touchId_ = 0;
  bool isFocused_ = false;
  std::map<std::string, DisplayObjectPtr> states_;
  std::string displayState_;
  std::map<std::string, ParamValue> properties_;
};

}  // namespace tintara
