/*
 * Stacks objects along y in two ways that do not share a position. addItem and removeItem move a
 * running offset, while insertItemBottom and insertItemTop measure the bar's actual box and leave
 * that offset unchanged.
 */
#include "ui/VerticalItemBar.h"

#include "ui/WidgetGroupUtils.h"

namespace tintara {

VerticalItemBar::VerticalItemBar(const ItemBarOptions& options)
    : Widget(true), gap_(options.gap), currentYOffset_(options.startOffset), background_(options.background) {
  // Rows start at the background's top edge.
  if (background_) currentYOffset_ -= WidgetGroupUtils::placeBackground(*this, background_, true);
}

void VerticalItemBar::insertItemBottom(const DisplayObjectPtr& object, double gap) {
  const bool empty = numChildren() == 0;
  // Measured before the insert, or the object would count towards the edge it is placed against.
  // With bottom 100, gap 10 and yMin -20 it moves by 130, so its top lands at 110.
  const double bottom = empty ? 0 : localBox().yMax;
  insert(object);
  object->translate(0, bottom + gap - WidgetGroupUtils::boundsInParent(*object).yMin);
}

void VerticalItemBar::insertItemTop(const DisplayObjectPtr& object, double gap) {
  const bool empty = numChildren() == 0;
  const double top = empty ? 0 : localBox().yMin;
  insert(object);
  object->setX(0);
  object->translate(0, top - gap - WidgetGroupUtils::boundsInParent(*object).yMax);
}

void VerticalItemBar::addItem(const DisplayObjectPtr& object, double extraGap) {
  const double h = WidgetGroupUtils::placeInBar(*this, object, currentYOffset_ + extraGap, true);
  currentYOffset_ += h + gap_ + extraGap;
}

void VerticalItemBar::removeItem(engine::DisplayObject& object) {
  if (auto h = WidgetGroupUtils::removeFromBar(*this, object, true)) currentYOffset_ -= *h + gap_;
}

}  // namespace tintara
