#pragma once
// Touch blockers for any display object.
#include "engine/display/DisplayObject.h"

namespace tintara {

class WidgetGroupUtils {
 public:
  // Attaches a touch handler, `inputBlocker`, that swallows every touch.
  static void addInputBlocker(engine::DisplayObject& object);
  static void removeInputBlocker(engine::DisplayObject& object);
  static bool hasInputBlocker(const engine::DisplayObject& object);
  // The bounds of an object in its parent's coordinates.
  static engine::Bounds boundsInParent(const engine::DisplayObject& object);
};

}  // namespace tintara
