#pragma once
// The keyboard and controller focus among the buttons of the screen: it moves
// over the buttons a touch can reach now (so never to one under a popup or
// the touch blocker), in screen order, and presses the focused one with a
// touch at its centre, so the button shows its pressed look, plays its sound
// and acts exactly as under a finger. A ring drawn on the stage's top layer
// marks it once keys are in use.
//
// One per run, bound to the engine of app(); a new engine starts afresh.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Geometry.h"

namespace engine {
struct KeyEvent;
class DisplayObject;
class Group;
class Stage;
}  // namespace engine

namespace tintara {

class Focus {
 public:
  // The touch id of presses made by keys and controllers.
  static constexpr int kTouchId = 900;

  static Focus& instance();

  // The buttons a touch can reach now, in screen order: rows from the top
  // (buttons whose centres lie within half a button's height of each other
  // share a row), each row from the left.
  static std::vector<std::shared_ptr<engine::DisplayObject>> focusable(const engine::Stage& stage);

  // The focused button: kept while it is reachable; otherwise the one focused
  // before it that is reachable again (a closed popup gives the focus back),
  // else the screen's default button if it is reachable, else the first.
  // Null when no button can be reached.
  std::shared_ptr<engine::DisplayObject> current();
  // The layout name (else class name) of current(), or empty.
  std::string currentName();

  // Left and right: the previous or next button in screen order (wrapping).
  // Up and down: the nearest button of the row above or below (wrapping).
  void moveBy(int step);
  void moveRow(int step);
  void focusOn(const std::shared_ptr<engine::DisplayObject>& button);
  // Where the focus starts on a screen whose first button in screen order is a
  // corner icon (the menu starts on Play, not on the settings).
  void setDefault(const std::shared_ptr<engine::DisplayObject>& button);

  // Key down: a touch goes down at the focused button's centre; key up: it is
  // released there. False when nothing is focused (or nothing was pressed).
  bool pressDown();
  bool pressUp();
  // A press whose key is never released to us (the window lost its focus):
  // the touch slides off the button and lifts, so nothing is pressed.
  void cancelPress();
  bool isPressing() const { return pressing_.has_value(); }

  // The ring shows from the first use of a key until a touch or the mouse is used.
  void setRingVisible(bool visible);
  bool ringVisible() const { return ringVisible_; }
  // Per frame: follows the focused button with the ring; shown false hides it
  // for now (in play, where keys do not move the focus).
  void update(bool shown = true);

  // The ring around bounds that are no button (an engine alert's), or hidden.
  void ringAround(const std::optional<engine::Bounds>& bounds);

  // A text field being typed in takes the keys first, those that move and
  // press the focus among them; it answers whether it took the key. Null: none.
  void setTextEntry(std::function<bool(const engine::KeyEvent&)> entry) { textEntry_ = std::move(entry); }
  bool typeKey(const engine::KeyEvent& event) { return textEntry_ && textEntry_(event); }

  // Forgets everything (a new engine, a test).
  void reset();

 private:
  void bind();
  void remember(const std::shared_ptr<engine::DisplayObject>& button);
  void placeRing(const std::shared_ptr<engine::DisplayObject>& button);
  void placeRing(const std::optional<engine::Bounds>& bounds);
  const void* engine_ = nullptr;
  std::weak_ptr<engine::Group> stageRoot_;
  std::weak_ptr<engine::DisplayObject> focused_;
  std::vector<std::weak_ptr<engine::DisplayObject>> history_;
  std::vector<std::weak_ptr<engine::DisplayObject>> defaults_;
  std::weak_ptr<engine::Group> ring_;
  bool ringVisible_ = false;
  std::optional<engine::Point> pressing_;
  std::function<bool(const engine::KeyEvent&)> textEntry_;
};

// A ring of two rounded bands (dark outside, bright inside), so that it shows
// on light and dark art alike; made in `parent`, hidden, not touchable.
std::shared_ptr<engine::Group> makeFocusRing(engine::Group& parent);
// Puts the ring around content bounds (a few pixels outside them), rounded as
// the button inside: a circle around a round icon, the slab's corners around a
// wide button.
void fitFocusRing(engine::Group& ring, const engine::Bounds& around);
// The corner radius of a button of that size, as the art draws it.
double focusRingRadius(double width, double height, double scale);

}  // namespace tintara
