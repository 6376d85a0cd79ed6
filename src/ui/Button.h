#pragma once
// A widget that acts when a press is released over it. It takes the touch
// focus on press; dragging off releases it (the action is cancelled) and
// dragging back on takes it again.
#include <string>

#include "ui/Widget.h"
#include "ui/WidgetParams.h"

namespace tintara {

class Button : public Widget {
 public:
  // params.soundFx: the sound played on action, "click" when absent.
  explicit Button(const WidgetParams& params = {});

  bool onPress(const WidgetTouch& event) override;
  bool onDrag(const WidgetTouch& event) override;
  bool onRelease(const WidgetTouch& event) override;
  bool handlesPress() const override { return true; }
  bool handlesDrag() const override { return true; }
  bool handlesRelease() const override { return true; }

  // Through the sound manager, which stays silent while effects are off.
  void playSound();
  void setSoundFx(std::string name) { soundFx_ = std::move(name); }
  const std::string& soundFx() const { return soundFx_; }

  virtual void onTouchIn(const WidgetTouch&) {}
  virtual void onTouchOut(const WidgetTouch&) {}
  virtual void performAction(const WidgetTouch&) {}

  void assignProperty(const std::string& name, const ParamValue& value) override;

 private:
  std::string soundFx_;
};

}  // namespace tintara
