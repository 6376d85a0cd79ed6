/*
 * Draws a horizontal slider and turns touches into whole values from 0 to kMax. The constructor
 * lays out the parts around the track's centre; after that setValue is the one place that moves
 * the knob and fill. A press takes the focus, drags and the release act only while it is held, and
 * all three go through valueAt and setValue with notification on.
 */
#include "ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/display/Shapes.h"
#include "ui/Globals.h"
#include "ui/TextureManager.h"

namespace tintara {

Slider::Slider(const std::string& track, const std::string& fill, const std::string& knob) : Widget(false) {
  track_ = TextureManager::getSprite(track);
  fill_ = TextureManager::getSprite(fill);
  knob_ = TextureManager::getSprite(knob);
  trackWidth_ = track_->contentBounds().width();
  const double knobSize = knob_->contentBounds().height();
  // A finger finds the slider anywhere over the knob's height, a little past both ends.
  hitArea_ = app().display().newRect(this, 0, 0, trackWidth_ + knobSize, std::max(knobSize, track_->contentBounds().height()));
  hitArea_->setFillColor(engine::Color{0, 0, 0, 0});
  hitArea_->setHitTestable(true);
  for (const auto& part : {track_, fill_, knob_}) insert(part);
  track_->setPosition(0, 0);
  // The fill grows from the track's left end.
  fillScale_ = fill_->xScale();
  fill_->setAnchorX(0);
  fill_->setPosition(-trackWidth_ / 2, 0);
  // The value is already 0, so this call changes no number; it puts the knob at the left end and
  // hides the fill.
  setValue(0);
}

int Slider::valueAt(double contentX) const {
  const engine::Point local = contentToLocal(contentX, 0);
  // Shifts the origin from the track's centre to its left end: on a track 200 wide, x = 50 gives
  // (50 + 100) / 200 = 0.75, so the value is 75. A track without width gives 0 instead of a
  // division by zero.
  const double share = trackWidth_ > 0 ? (local.x + trackWidth_ / 2) / trackWidth_ : 0;
  return static_cast<int>(std::lround(std::clamp(share, 0.0, 1.0) * kMax));
}

void Slider::setValue(int value, bool notify) {
  value = std::clamp(value, 0, kMax);
  const bool changed = value != value_;
  value_ = value;
  const double share = static_cast<double>(value_) / kMax;
  // The lower limit keeps the scale from reaching 0; at value 0 the fill is hidden anyway.
  fill_->setXScale(fillScale_ * std::max(share, 0.001));
  fill_->setVisible(value_ > 0);
  knob_->setPosition(-trackWidth_ / 2 + share * trackWidth_, 0);
  // Dragging within the same whole value sends nothing. The value and the parts are updated first,
  // so a listener already sees the new state.
  if (changed && notify) {
    engine::Event e = widgetEvent("onChange", this);
    e.fields["value"] = value_;
    dispatchEvent(std::move(e));
  }
}

bool Slider::onPress(const WidgetTouch& event) {
  gainFocus();
  setValue(valueAt(event.x), true);
  return true;
}

bool Slider::onDrag(const WidgetTouch& event) {
  if (!isFocused()) return false;
  setValue(valueAt(event.x), true);
  return true;
}

bool Slider::onRelease(const WidgetTouch& event) {
  if (!isFocused()) return false;
  setValue(valueAt(event.x), true);
  releaseFocus();
  return true;
}

}  // namespace tintara
