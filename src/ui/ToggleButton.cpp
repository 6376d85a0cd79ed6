#include "ui/ToggleButton.h"

namespace tintara {

namespace {
WidgetParams withoutSound(const WidgetParams& params) {
  // soundFx is no state; every other member is a picture.
  WidgetParams p;
  if (auto s = params.text("soundFx")) p.set("soundFx", *s);
  return p;
}
}  // namespace

ToggleButton::ToggleButton(const WidgetParams& params) : Button(withoutSound(params)) {
  std::map<std::string, DisplayObjectPtr> states;
  for (const auto& [name, value] : params.values())
    if (auto* object = std::get_if<DisplayObjectPtr>(&value)) states[name] = *object;
  addDisplayStates(states);
  setState(false);
}

void ToggleButton::performAction(const WidgetTouch&) {
  if (!isEnabled_) return;
  auto self = shared_from_this();
  setState(!isActive());
  playSound();
  dispatchEvent(widgetEvent("toggle", this));
}

void ToggleButton::setState(bool active) {
  if (!isActive_ || *isActive_ != active) {
    isActive_ = active;
    dispatchEvent(widgetEvent("StateChange", this));
  }
  setDisplayState(active ? "active" : "inactive");
}

void ToggleButton::setEnabled(bool enabled) {
  isEnabled_ = enabled;
  // Enabling shows the state the button is in, so an "on" toggle never looks "off".
  setDisplayState(enabled ? (isActive() ? "active" : "inactive") : "disabled");
}

}  // namespace tintara
