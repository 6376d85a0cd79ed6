/*
 * Keeps a label and a number as one group whose right edge stays put while the number's width
 * changes.
 */
#include "ingame/ScoreView.h"

#include "engine/Engine.h"
#include "ingame/ScoreFonts.h"
#include "ui/Device.h"
#include "ui/Digits.h"
#include "ui/Globals.h"
#include "ui/TextureManager.h"

namespace tintara {

ScoreView::ScoreView(double rightX, double y) : engine::Group(app().display().context()), rightX_(rightX) {
  label_ = TextureManager::getSprite("score.png");
  insert(label_);
  label_->setPosition(0, 0);
  number_ = std::make_shared<ScoreText>(ScoreFonts::smallScore());
  insert(number_);
  setY(y);
  // Comes last, because the layout needs both children in place.
  setScore(0);
}

void ScoreView::setScore(long long value) {
  score_ = value;
  number_->setText(digits::grouped(value));
  const double labelRight = label_->localTransform().mapBounds(label_->localBox()).xMax;
  // The number is centred on its x, hence half its width.
  number_->setX(labelRight + kGap * device().deviceScale + number_->textWidth() / 2);
  // Right edge on rightX, measured in the parent's coordinates.
  const double right = x() + localBox().xMax;
  // With x 0, a right edge at 120 and rightX 300, the group moves to x 180.
  setX(x() + rightX_ - right);
}

engine::Point ScoreView::target() const { return localToContent(number_->x(), number_->y()); }

}  // namespace tintara
