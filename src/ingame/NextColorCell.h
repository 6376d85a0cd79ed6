#pragma once
// The small button that shows the colour announced as next and, while colours
// are forced, how many forced shots are left (in a badge on the disk's lower
// right, clear of the colour's shape). Tapping it sends "onChangeColor".
#include <memory>
#include <string>

#include "engine/display/Shapes.h"
#include "ingame/ScoreText.h"
#include "ui/ActionButton.h"

namespace tintara {

class NextColorCell : public ActionButton {
 public:
  // The badge's centre, in from the face's lower-right corner, and its radius, as shares of the face.
  static constexpr double kBadgeInset = 0.16;
  static constexpr double kBadgeRadius = 0.2;

  NextColorCell();

  // One of the palette letters "r", "g", "b", "o", "p"; any other throws std::invalid_argument.
  void setColor(const std::string& color);
  // 0 or less: the count reads "0" and is hidden.
  void setCount(int n);
  // Sends "onChangeColor" besides what every action button does.
  void performAction(const WidgetTouch& event) override;

  const std::shared_ptr<Widget>& content() const { return content_; }
  const std::shared_ptr<ScoreText>& label() const { return label_; }
  const std::shared_ptr<engine::Circle>& badge() const { return badge_; }
  const std::string& color() const { return content_->displayState(); }

 private:
  NextColorCell(std::shared_ptr<Widget> content);
  std::shared_ptr<Widget> content_;
  std::shared_ptr<ScoreText> label_;
  std::shared_ptr<engine::Circle> badge_;
};

}  // namespace tintara
