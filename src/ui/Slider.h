#pragma once
// A horizontal slider from 0 to 100: a track, a fill up to the value and a
// knob. A finger (or the mouse) sets the value where it is on the track, and
// drags it; every change dispatches "onChange" with `value`. Keys and
// controllers move it through buttons beside it, so it is no button itself.
#include <memory>

#include "engine/display/Shapes.h"
#include "engine/display/Sprite.h"
#include "ui/Widget.h"

namespace tintara {

class Slider : public Widget {
 public:
  static constexpr int kMax = 100;

  // The track, the fill and the knob by sprite name; the track's centre is the origin.
  Slider(const std::string& track, const std::string& fill, const std::string& knob);

  bool onPress(const WidgetTouch& event) override;
  bool onDrag(const WidgetTouch& event) override;
  bool onRelease(const WidgetTouch& event) override;
  bool handlesPress() const override { return true; }
  bool handlesDrag() const override { return true; }
  bool handlesRelease() const override { return true; }

  int value() const { return value_; }
  // Clamped to 0..100; dispatches "onChange" when the value changes and `notify` is set.
  void setValue(int value, bool notify = false);

  const std::shared_ptr<engine::Sprite>& knob() const { return knob_; }
  const std::shared_ptr<engine::Sprite>& fill() const { return fill_; }

 private:
  int valueAt(double contentX) const;
  std::shared_ptr<engine::Sprite> track_;
  std::shared_ptr<engine::Sprite> fill_;
  std::shared_ptr<engine::Sprite> knob_;
  std::shared_ptr<engine::Rect> hitArea_;
  double trackWidth_ = 0;
  double fillScale_ = 1;  // the fill's own scale at full length
  int value_ = 0;
};

}  // namespace tintara
