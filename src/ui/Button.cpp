#include "ui/Button.h"

#include "ui/SoundManager.h"

namespace tintara {

Button::Button(const WidgetParams& params) : Widget(false), soundFx_(params.text("soundFx", "click")) {}

bool Button::onPress(const WidgetTouch& event) {
  onTouchIn(event);
  gainFocus();
  return true;
}

bool Button::onDrag(const WidgetTouch& event) {
  const bool inside = isWithinBounds(event.x, event.y);
  if (isFocused() && !inside) {
    releaseFocus();
    onTouchOut(event);
    return false;
  }
  if (!isFocused() && inside) {
    gainFocus();
    onTouchIn(event);
    return true;
  }
  return false;
}

bool Button::onRelease(const WidgetTouch& event) {
  if (isFocused() && isWithinBounds(event.x, event.y)) {
    auto self = shared_from_this();  // the action may remove the button
    performAction(event);
    releaseFocus();
    return true;
  }
  // A release off the button never acts, but the focus must not outlive the touch.
  if (isFocused()) releaseFocus();
  return false;
}

void Button::playSound() { SoundManager::playSound(soundFx_); }

void Button::assignProperty(const std::string& name, const ParamValue& value) {
  if (name == "soundFx") {
    if (auto* s = std::get_if<std::string>(&value)) soundFx_ = *s;
  }
  Widget::assignProperty(name, value);
}

}  // namespace tintara
