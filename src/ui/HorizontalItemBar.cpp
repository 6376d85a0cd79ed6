/*
 * Keeps one running x offset for the row: adding an item places it there and moves the offset on,
 * and removing one moves it back.
 */
#include "ui/HorizontalItemBar.h"

#include "ui/WidgetGroupUtils.h"

namespace tintara {

HorizontalItemBar::HorizontalItemBar(const ItemBarOptions& options)
    : Widget(true), gap_(options.gap), currentXOffset_(options.startOffset), background_(options.background) {
  // Items start at the background's left edge.
  if (background_) currentXOffset_ -= WidgetGroupUtils::placeBackground(*this, background_, false);
}

void HorizontalItemBar::addItem(const DisplayObjectPtr& object, double extraGap) {
  const double w = WidgetGroupUtils::placeInBar(*this, object, currentXOffset_ + extraGap, false);
  // With gap 10, offset 0 and extra gap 5, a returned width of 50 leaves the offset at 65.
  currentXOffset_ += w + gap_ + extraGap;
}

void HorizontalItemBar::removeItem(engine::DisplayObject& object) {
  if (auto w = WidgetGroupUtils::removeFromBar(*this, object, false)) currentXOffset_ -= *w + gap_;
}

}  // namespace tintara
