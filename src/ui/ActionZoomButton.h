#pragma once
// A button that grows by 5 % while pressed, optionally with a text or labels.
// Params: normal, disabled, scale (rest scale, 1), text, font, fontSize (20),
// textColor (0-255 components), activeLabel, label, soundFx.
#include <memory>
#include <optional>
#include <string>

#include "engine/display/Text.h"
#include "ui/Button.h"

namespace tintara {

class ActionZoomButton : public Button {
 public:
  explicit ActionZoomButton(const WidgetParams& params);

  void onTouchIn(const WidgetTouch& event) override;
  void onTouchOut(const WidgetTouch& event) override;
  void performAction(const WidgetTouch& event) override;
  void setEnabled(bool enabled);
  bool isEnabled() const { return isEnabled_; }

  // Sets the text of the label when the label is a text object.
  void setTextLabel(const std::string& text);
  // Replaces the label by `object`, placed at (x, y).
  void setLabel(DisplayObjectPtr object, double x = 0, double y = 0);

  // The layout's scale when it set one, else the rest scale.
  double baseScaleX() const { return zephraScaleX.value_or(oldScale_); }
  double baseScaleY() const { return zephraScaleY.value_or(oldScale_); }
  double oldScale() const { return oldScale_; }
  const std::shared_ptr<engine::Text>& text() const { return text_; }
  const DisplayObjectPtr& label() const { return label_; }
  const DisplayObjectPtr& activeLabel() const { return activeLabel_; }

 private:
  void zoomTo(double sx, double sy);
  bool isEnabled_ = true;
  double oldScale_ = 1;
  std::shared_ptr<engine::Text> text_;
  DisplayObjectPtr label_;
  DisplayObjectPtr activeLabel_;
};

}  // namespace tintara
