#pragma once
// The short banners of play: a chain combo ("combo_label.png" and "x" + the
// chain count), a collected bonus ("bonus_effect_" + colour) and a level-up.
// A banner is built hidden on top of the stage, runs its motion once and then
// removes itself.
#include <functional>
#include <memory>
#include <string>

#include "engine/display/Group.h"
#include "engine/display/Sprite.h"
#include "ingame/ScoreText.h"

namespace tintara {

class ScoreEffect : public engine::Group {
 public:
  struct ShowOptions {
    std::string direct = "right";    // "right": across the screen; "up": from below to the middle and away
    std::function<void()> callBack;  // when the banner stands in the middle
  };

  // type "combo" (id: the chain count), "bonus" (id: the colour letter) or
  // "level"; any other type throws std::invalid_argument.
  static std::shared_ptr<ScoreEffect> create(const std::string& id, const std::string& type);
  ScoreEffect(const std::string& id, const std::string& type);

  void show(ShowOptions options);

  const std::string& type() const { return type_; }
  const std::shared_ptr<engine::Sprite>& label() const { return label_; }
  // The combo banner's "x" and count; null for the other types.
  const std::shared_ptr<ScoreText>& text() const { return text_; }

 private:
  void flyRight(std::function<void()> callBack);
  void riseUp(std::function<void()> callBack);
  std::string type_;
  std::shared_ptr<engine::Sprite> label_;
  std::shared_ptr<ScoreText> text_;
};

}  // namespace tintara
