#pragma once
// Stand-in until the next-colour cell lands.
#include <memory>
#include <string>

#include "ui/ActionButton.h"
#include "ui/TextureManager.h"

namespace tintara {

class NextColorCell : public Button {
 public:
  NextColorCell() {
    content_ = std::make_shared<Widget>(true);
    content_->addDisplayStates({{"r", TextureManager::getSprite("red_next.png")},
                                {"g", TextureManager::getSprite("green_next.png")},
                                {"b", TextureManager::getSprite("blue_next.png")},
                                {"o", TextureManager::getSprite("orange_next.png")},
                                {"p", TextureManager::getSprite("purple_next.png")}});
    insert(content_);
    setColor("r");
  }
  void setColor(const std::string& color) { content_->setDisplayState(color); }
  void setCount(int n) { count_ = n; }
  int count() const { return count_; }
  void performAction(const WidgetTouch&) override { dispatchEvent(widgetEvent("onChangeColor", this)); }

 private:
  std::shared_ptr<Widget> content_;
  int count_ = 0;
};

}  // namespace tintara
