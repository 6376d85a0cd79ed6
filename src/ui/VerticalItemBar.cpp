#include "ui/VerticalItemBar.h"

#include "ui/WidgetGroupUtils.h"

namespace tintara {

namespace {
void placeBackground(Widget& bar, const DisplayObjectPtr& background) {
  bar.insert(background);
  background->setPosition(0, 0);
  WidgetGroupUtils::addInputBlocker(*background);
}
}  // namespace

VerticalItemBar::VerticalItemBar(const ItemBarOptions& options)
    : Widget(true), gap_(options.gap), currentYOffset_(options.startOffset), background_(options.background) {
  if (background_) {
    placeBackground(*this, background_);
    // Rows start at the background's top edge.
    currentYOffset_ -= 0 - WidgetGroupUtils::boundsInParent(*background_).yMin;
  }
}

void VerticalItemBar::insertItemBottom(const DisplayObjectPtr& object, double gap) {
  const bool empty = numChildren() == 0;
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
  insert(object);
  object->setX(0);
  const engine::Bounds b = WidgetGroupUtils::boundsInParent(*object);
  object->translate(0, currentYOffset_ + extraGap - b.yMin);
  currentYOffset_ += b.height() + gap_ + extraGap;
}

void VerticalItemBar::removeItem(engine::DisplayObject& object) {
  if (object.parent() != this) return;
  const double h = WidgetGroupUtils::boundsInParent(object).height();
  object.removeSelf();
  currentYOffset_ -= h + gap_;
}

HorizontalItemBar::HorizontalItemBar(const ItemBarOptions& options)
    : Widget(true), gap_(options.gap), currentXOffset_(options.startOffset), background_(options.background) {
  if (background_) {
    placeBackground(*this, background_);
    currentXOffset_ -= 0 - WidgetGroupUtils::boundsInParent(*background_).xMin;
  }
}

void HorizontalItemBar::addItem(const DisplayObjectPtr& object, double extraGap) {
  insert(object);
  object->setY(0);
  const engine::Bounds b = WidgetGroupUtils::boundsInParent(*object);
  object->translate(currentXOffset_ + extraGap - b.xMin, 0);
  currentXOffset_ += b.width() + gap_ + extraGap;
}

void HorizontalItemBar::removeItem(engine::DisplayObject& object) {
  if (object.parent() != this) return;
  const double w = WidgetGroupUtils::boundsInParent(object).width();
  object.removeSelf();
  currentXOffset_ -= w + gap_;
}

}  // namespace tintara
