#pragma once
// Touch blockers for any display object.
#include <optional>

#include "engine/display/Group.h"

namespace tintara {

class WidgetGroupUtils {
 public:
  // Attaches a touch handler, `inputBlocker`, that swallows every touch.
  static void addInputBlocker(engine::DisplayObject& object);
  static void removeInputBlocker(engine::DisplayObject& object);
  static bool hasInputBlocker(const engine::DisplayObject& object);
  // The bounds of an object in its parent's coordinates.
  static engine::Bounds boundsInParent(const engine::DisplayObject& object);

  // The item bars' shared steps, along y (vertical) or x.
  // Puts a background at the bar's origin, swallowing touches; answers how far
  // its leading edge (top or left) lies before the origin.
  static double placeBackground(engine::Group& bar, const std::shared_ptr<engine::DisplayObject>& background,
                                bool vertical);
  // Adds the object with its leading edge at `offset` and the other coordinate
  // at 0; answers its extent along the axis.
  static double placeInBar(engine::Group& bar, const std::shared_ptr<engine::DisplayObject>& object, double offset,
                           bool vertical);
  // Removes a child of the bar and answers its extent; nothing for another object.
  static std::optional<double> removeFromBar(engine::Group& bar, engine::DisplayObject& object, bool vertical);
};

}  // namespace tintara
