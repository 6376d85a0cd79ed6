#pragma once
// The chain as it builds: one line in the game's font ("COMBO x2") in the band
// between the heads-up and the board, counting up in place at each step of the
// chain and fading out once the chain has had time to end. From a chain of 3
// the board gives a small bump. Reduced motion keeps the count and drops the
// pop and the bump. It only shows; nothing of the game waits for it.
#include <memory>
#include <string>

#include "engine/Geometry.h"
#include "engine/Subscription.h"
#include "engine/anim/Transition.h"
#include "engine/display/Group.h"
#include "engine/display/Text.h"

namespace tintara {

class LayoutGroup;

class ChainDisplay {
 public:
  static constexpr double kFontSize = 28;    // x deviceScale
  static constexpr double kHoldMs = 1200;    // after the last step; the chain itself ends 1000 ms after it
  static constexpr double kFadeMs = 200;
  static constexpr double kPopMs = 160;
  static constexpr double kBumpFrom = 3;     // chain
  static constexpr double kBumpDepth = 5;    // x deviceScale
  static constexpr double kBumpMs = 160;
  static inline const char* const kName = "chainDisplay";

  // The place: the band under the heads-up, right of the mode's name (the
  // layout's next_bg), centred over the rest of the board's width.
  static engine::Point placeFor(const LayoutGroup& gui, double boardTop, double boardRight);

  ChainDisplay(engine::Group& layer, engine::Point place);
  ~ChainDisplay();
  ChainDisplay(const ChainDisplay&) = delete;
  ChainDisplay& operator=(const ChainDisplay&) = delete;

  // A step of the chain (2 and up); `board` is bumped from a chain of 3.
  void show(int chain, const std::shared_ptr<engine::DisplayObject>& board);
  void hide();

  const std::shared_ptr<engine::Text>& text() const { return text_; }
  bool isShown() const { return text_ && text_->isVisible() && text_->alpha() > 0; }
  static std::string textFor(int chain) { return "COMBO x" + std::to_string(chain); }

 private:
  void bump(const std::shared_ptr<engine::DisplayObject>& board);
  std::shared_ptr<engine::Text> text_;
  engine::TweenHandle pop_, fade_;
  void endBump();
  std::weak_ptr<engine::DisplayObject> bumped_;
  double bumpBaseY_ = 0;
  double bumpStart_ = 0;
  engine::Subscription bumpFrame_;
};

}  // namespace tintara
