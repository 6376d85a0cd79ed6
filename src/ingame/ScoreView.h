#pragma once
// The score display of the in-game screen: the label "score.png" and the
// number beside it, kept with its right edge on a given x.
#include <memory>

#include "engine/display/Group.h"
#include "engine/display/Sprite.h"
#include "ingame/ScoreText.h"

namespace tintara {

class ScoreView : public engine::Group {
 public:
  static constexpr double kGap = 10;  // between label and number, times the device scale

  // `rightX`, `y`: the layout's score point (the display's right edge and its height).
  ScoreView(double rightX, double y);

  // Shows the value; the display's right edge stays on rightX.
  void setScore(long long value);
  void addScore(long long points) { setScore(score_ + points); }
  long long value() const { return score_; }

  // Where a pop lands: the number's position on the screen.
  engine::Point target() const;

  const std::shared_ptr<engine::Sprite>& label() const { return label_; }
  const std::shared_ptr<ScoreText>& score() const { return number_; }

 private:
  double rightX_;
  long long score_ = 0;
  std::shared_ptr<engine::Sprite> label_;
  std::shared_ptr<ScoreText> number_;
};

}  // namespace tintara
