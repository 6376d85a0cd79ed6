#pragma once
// What the in-game screen makes of scoring: the flying pops that carry each
// part of a score event to the score display and add it there on arrival,
// the combo and bonus banners, the level banner and the ammo spark.
//
// Pops live in `layer` (the scene's view) and go with it; banners and sparks
// fly on top of the stage and are cut short by cancelAll(), which the scene
// calls when it is left, so nothing here touches the scene afterwards.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/Timer.h"
#include "engine/anim/Transition.h"
#include "engine/display/Group.h"
#include "ingame/ChainDisplay.h"
#include "ingame/PopPlacement.h"
#include "ingame/ScoreEffect.h"
#include "ingame/ScoreText.h"
#include "ingame/ScoreView.h"

namespace tintara {

class ScoreEffects {
 public:
  static constexpr double kBonusDelayMs = 200;
  static constexpr double kComboDelayMs = 400;
  static constexpr double kPopOffset = 50;  // sideways shift of the bonus and combo pops, times the device scale
  static constexpr double kSwellMs = 100;
  // A pop starts at a third of its size and swells to its own, the size its
  // font is drawn at: it never shows digits larger than their glyphs.
  static constexpr double kSwellFrom = 1.0 / 3;
  // A pop's name while it stands where it was made, and once it flies to the score.
  static inline const char* const kStandingPop = "pop";
  static inline const char* const kFlyingPop = "popFlying";
  static constexpr double kSparkMs = 1000;

  ScoreEffects(std::shared_ptr<engine::Group> layer, std::shared_ptr<ScoreView> scoreView);
  ~ScoreEffects();
  ScoreEffects(const ScoreEffects&) = delete;
  ScoreEffects& operator=(const ScoreEffects&) = delete;

  // The board's "onScore": one pop per part above 0 (normal at once, bonus
  // 200 ms and combo 400 ms later), each adding its points when it lands.
  // A normal part below 0 is taken off the display at once.
  // Each pop stands inside `area` (off its special cells) before it flies; without one, inside the screen.
  void onScore(long long normal, long long bonus, long long combo, double x, double y,
               std::optional<PopArea> area = std::nullopt);
  // Flies a hidden pop from (x, y) to the score number, then removes it and runs onArrival.
  void showScoreEffect(const std::shared_ptr<ScoreText>& pop, double x, double y, std::function<void()> onArrival,
                       const std::optional<PopArea>& area = std::nullopt);
  // The board's "scoreEffect": type "combo" counts the chain display up (and
  // bumps `board` from a chain of 3); type "bonus" flies its banner across at y
  // (content coordinates). Returns the banner, null for a chain step.
  std::shared_ptr<ScoreEffect> showComboEffect(const std::string& id, const std::string& type, double y,
                                               const std::shared_ptr<engine::DisplayObject>& board = nullptr);
  // Where the chain display stands (content coordinates); before it is set, the screen's top middle.
  void setChainPlace(engine::Point place) { chainPlace_ = place; }
  ChainDisplay* chainDisplay() const { return chain_.get(); }
  // The level banner, rising to the middle; callBack runs when it has arrived.
  std::shared_ptr<ScoreEffect> showLevelUp(std::function<void()> callBack);
  // The board's "playSpark": "ammo.png" across the screen at y (content coordinates).
  std::shared_ptr<engine::DisplayObject> playSpark(double y);

  // Cancels every pop's tweens and delayed calls and removes the banners and sparks in flight.
  void cancelAll();

  // What is recorded, for the scene's own records and for tests.
  const std::vector<engine::TweenHandle>& transitions() const { return transitions_; }
  const std::vector<engine::TimerHandle>& timers() const { return timers_; }
  std::size_t flying() const;

 private:
  std::shared_ptr<ScoreText> newPop(const BitmapFontOptions& font, long long points);
  void record(engine::TweenHandle handle);
  void record(engine::TimerHandle handle);
  void keepOnTop(const std::shared_ptr<engine::DisplayObject>& object);
  std::weak_ptr<engine::Group> layer_;
  std::weak_ptr<ScoreView> scoreView_;
  std::vector<engine::TweenHandle> transitions_;
  std::vector<engine::TimerHandle> timers_;
  std::vector<std::weak_ptr<engine::DisplayObject>> onTop_;
  std::optional<engine::Point> chainPlace_;
  std::unique_ptr<ChainDisplay> chain_;
  // Answers of delayed calls and banners check it, so none outlives this object.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tintara
