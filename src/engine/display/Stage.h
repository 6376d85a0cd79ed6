#pragma once
// The stage: the root group, the top layer (engine dialogs) above it, hit
// testing and touch routing with the touch focus.
//
// Routing: a touch goes to the focused object of its id when there is one
// (setFocus), else to every object under the point, top-down: within a group
// its children from the top one down (each with its own subtree first), then
// the group itself. Objects that are invisible or at alpha 0 are not hit
// unless hit-testable; an invisible group hides its whole subtree; a mask
// clips hits as it clips drawing. Objects without touch listeners let the
// touch through; the first listener that returns true stops it.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "engine/Events.h"
#include "engine/display/Group.h"

namespace engine {

class Stage {
 public:
  Stage(std::shared_ptr<DisplayContext> ctx, double contentWidth, double contentHeight);

  Group& root() { return *root_; }
  const std::shared_ptr<Group>& rootPtr() const { return root_; }
  // Drawn above the root and hit first; holds the engine's own dialogs.
  Group& topLayer() { return *top_; }
  double contentWidth() const { return width_; }
  double contentHeight() const { return height_; }

  // Focus for one touch id, or for every touch when no id is given; null clears.
  void setFocus(DisplayObject* object, std::optional<int> touchId = std::nullopt);
  DisplayObject* focus(int touchId) const;

  // The objects hit at a content point, in routing order (see above).
  std::vector<std::shared_ptr<DisplayObject>> hitTest(double x, double y) const;

  // Routes a touch; fills xStart/yStart from the touch's "began". True when handled.
  bool dispatchTouch(TouchEvent event);
  // Sends "cancelled" for every touch that is down, to where it would go.
  void cancelAllTouches(double timeMs);
  bool touchActive(int id) const { return starts_.count(id) != 0; }
  // Sees every touch before it is routed (one watcher; null removes it).
  void setTouchWatcher(std::function<void(const TouchEvent&)> watcher) { watcher_ = std::move(watcher); }

 private:
  std::shared_ptr<DisplayContext> ctx_;
  double width_, height_;
  std::shared_ptr<Group> root_;
  std::shared_ptr<Group> top_;
  std::weak_ptr<DisplayObject> focusAll_;
  std::map<int, std::weak_ptr<DisplayObject>> focus_;
  std::map<int, Point> starts_;
  std::map<int, Point> last_;
  std::function<void(const TouchEvent&)> watcher_;
};

}  // namespace engine
