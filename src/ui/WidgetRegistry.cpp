/*
 * Builds widgets from class names through a table of constructors. The table is a function-local
 * static, filled with the built-in classes on first use, so a registration made during static
 * initialisation finds it ready.
 */
#include "ui/WidgetRegistry.h"

#include <map>
#include <stdexcept>

#include "ui/ActionButton.h"
#include "ui/ActionZoomButton.h"
#include "ui/ToggleButton.h"

namespace tintara {

namespace {
std::map<std::string, WidgetConstructor>& classes() {
  static std::map<std::string, WidgetConstructor> map = {
      {"ActionButton", [](const WidgetParams& p) { return std::make_shared<ActionButton>(p); }},
      {"ActionZoomButton", [](const WidgetParams& p) { return std::make_shared<ActionZoomButton>(p); }},
      {"ToggleButton", [](const WidgetParams& p) { return std::make_shared<ToggleButton>(p); }},
  };
  return map;
}
}  // namespace

void WidgetRegistry::registerClass(const std::string& name, WidgetConstructor constructor) {
  // Registering a name again replaces its constructor, built-in classes included; widgets already
  // made are unaffected.
  classes()[name] = std::move(constructor);
}

bool WidgetRegistry::has(const std::string& name) { return classes().count(name) != 0; }

std::shared_ptr<Widget> WidgetRegistry::create(const std::string& name, const WidgetParams& params) {
  auto it = classes().find(name);
  // Checked here because the iterator is dereferenced next.
  if (it == classes().end()) throw std::runtime_error("ZephraUI: Unknown widget class " + name);
  return it->second(params);
}

}  // namespace tintara
