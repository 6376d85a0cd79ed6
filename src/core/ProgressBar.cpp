/*
 * Measures the active picture once at construction, then turns each fraction into a scale and
 * shift of one mask; the inactive picture stays outside the masked group and is never clipped.
 */
#include "core/ProgressBar.h"

#include "engine/Engine.h"
#include "ui/Globals.h"

namespace tintara {

std::shared_ptr<ProgressBar> ProgressBar::create(ProgressBarParams params) {
  return std::make_shared<ProgressBar>(std::move(params));
}

ProgressBar::ProgressBar(ProgressBarParams params) : engine::Group(app().display().context()) {
  if (params.inactive) insert(params.inactive);
  bar_ = app().display().newGroup(this);
  if (params.active) bar_->insert(params.active);
  const engine::Bounds b = bar_->contentBounds();
  maxWidth_ = b.width();
  barHeight_ = b.height();
  // The mask is placed from the picture's centre, wherever its anchor puts it.
  centreX_ = (b.xMin + b.xMax) / 2;
  centreY_ = (b.yMin + b.yMax) / 2;
  auto mask = app().display().newMask(params.maskImage);
  if (mask->width() > 0) maskWidth_ = mask->width();
  if (mask->height() > 0) maskHeight_ = mask->height();
  bar_->setMask(mask);
}

void ProgressBar::setProgress(double fraction) {
  double w = fraction * maxWidth_;
  if (w == 0) w = 1;
  bar_->setMaskScaleX(w / maskWidth_);
  bar_->setMaskScaleY(barHeight_ / maskHeight_);
  // Scaling works about the mask's centre, so shifting left by half the hidden width holds the
  // left edge: maxWidth_ 200 at 0.25 gives w 50 and a shift of 75.
  bar_->setMaskX(centreX_ - (maxWidth_ - w) / 2);
  bar_->setMaskY(centreY_);
}

}  // namespace tintara
