#pragma once
// Widget classes by name, as layout files name them. Stands in for a global
// class lookup: the layout library builds "ActionButton", "ActionZoomButton"
// and "ToggleButton" (registered from the start) and any class a module adds.
#include <functional>
#include <memory>
#include <string>

#include "ui/WidgetParams.h"

namespace tintara {

class Widget;

using WidgetConstructor = std::function<std::shared_ptr<Widget>(const WidgetParams&)>;

class WidgetRegistry {
 public:
  static void registerClass(const std::string& name, WidgetConstructor constructor);
  static bool has(const std::string& name);
  // Throws std::runtime_error naming an unknown class.
  static std::shared_ptr<Widget> create(const std::string& name, const WidgetParams& params);
};

}  // namespace tintara
