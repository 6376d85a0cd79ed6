/*
 * Shows a press by tweening the button's scale instead of swapping its picture. Button's touch
 * handling calls onTouchIn, onTouchOut and performAction, which all aim zoomTo at a multiple of
 * the base scale and do nothing while isEnabled_ is false. The optional text and labels are
 * children of the button, so they grow with it.
 */
#include "ui/ActionZoomButton.h"

#include "engine/Engine.h"
#include "ui/Globals.h"

namespace tintara {

namespace {
constexpr double kZoom = 1.05;
constexpr double kZoomMs = 50;
}  // namespace

ActionZoomButton::ActionZoomButton(const WidgetParams& params) : Button(params) {
  addDisplayStates({{"normal", params.object("normal")}, {"disabled", params.object("disabled")}});
  setDisplayState("normal");
  oldScale_ = params.number("scale", 1);
  setScale(oldScale_);
  if (auto text = params.text("text")) {
    engine::TextOptions options;
    options.text = *text;
    options.font = params.text("font", "");
    options.fontSize = params.number("fontSize", 20);
    text_ = app().display().newText(this, options);
    text_->setPosition(0, 0);
    // Fewer than three components leave the text's colour as it was; a fourth is passed on as
    // alpha.
    if (auto color = params.numbers("textColor"); color && color->size() >= 3) {
      const auto& c = *color;
      text_->setFillColor(c[0], c[1], c[2], c.size() > 3 ? std::optional<double>(c[3]) : std::nullopt);
    }
  }
  if ((activeLabel_ = params.object("activeLabel"))) {
    insert(activeLabel_);
    activeLabel_->setPosition(0, 0);
    activeLabel_->setVisible(false);
  }
  if ((label_ = params.object("label"))) {
    insert(label_);
    label_->setPosition(0, 0);
  }
}

void ActionZoomButton::zoomTo(double sx, double sy) {
  engine::TweenParams tween;
  tween.time = kZoomMs;
  tween.xScale = sx;
  tween.yScale = sy;
  app().transition().to(*this, std::move(tween));
}

void ActionZoomButton::onTouchIn(const WidgetTouch&) {
  if (!isEnabled_) return;
  if (activeLabel_) activeLabel_->setVisible(true);
  // Aims from the base scale, not the current one, so a press during a running tween cannot add
  // up: a base of 0.8 gives 0.84 each time.
  zoomTo(kZoom * baseScaleX(), kZoom * baseScaleY());
}

void ActionZoomButton::onTouchOut(const WidgetTouch&) {
  if (!isEnabled_) return;
  if (activeLabel_) activeLabel_->setVisible(false);
  zoomTo(baseScaleX(), baseScaleY());
}

void ActionZoomButton::performAction(const WidgetTouch&) {
  if (!isEnabled_) return;
  playSound();
  zoomTo(baseScaleX(), baseScaleY());
  dispatchEvent(widgetEvent("performAction", this));
}

void ActionZoomButton::setEnabled(bool enabled) {
  isEnabled_ = enabled;
  const char* state = enabled ? "normal" : "disabled";
  // Without a picture for the state the look stays as it is, and isEnabled_ alone stops the
  // touches.
  if (hasDisplayState(state)) setDisplayState(state);
}

void ActionZoomButton::setTextLabel(const std::string& text) {
  // The cast gives null for an empty label or a picture, and the call then does nothing. The text
  // made from params.text is a separate object and is not changed here.
  if (auto* t = dynamic_cast<engine::Text*>(label_.get())) t->setText(text);
}

void ActionZoomButton::setLabel(DisplayObjectPtr object, double x, double y) {
  if (label_) label_->removeSelf();
  label_ = std::move(object);
  if (label_) {
    insert(label_);
    label_->setPosition(x, y);
  }
}

}  // namespace tintara
