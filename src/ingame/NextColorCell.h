#pragma once
// The small button that shows the colour announced as next and, while colours
// are forced, how many forced shots are left. Tapping it sends "onChangeColor".
#include <memory>
#include <string>

#include "ingame/ScoreText.h"
#include "ui/ActionButton.h"

namespace tintara {

class NextColorCell : public ActionButton {
 public:
  NextColorCell();

  // One of the palette letters "r", "g", "b", "o", "p"; any other throws std::invalid_argument.
  void setColor(const std::string& color);
  // 0 or less: the count reads "0" and is hidden.
  void setCount(int n);
  // Sends "onChangeColor" besides what every action button does.
  void performAction(const WidgetTouch& event) override;

  const std::shared_ptr<Widget>& content() const { return content_; }
  const std::shared_ptr<ScoreText>& label() const { return label_; }
  const std::string& color() const { return content_->displayState(); }

 private:
  NextColorCell(std::shared_ptr<Widget> content);
  std::shared_ptr<Widget> content_;
  std::shared_ptr<ScoreText> label_;
};

}  // namespace tintara
