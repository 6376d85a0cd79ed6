#pragma once
// The result of a game: the score counts up from 0 with a tick, stars fill
// as it passes every 2000 points, and a score above the best slams a "new
// record" stamp on the panel. The buttons work only once that is over:
// retry and quit fly the popup out and then send "onRetry" / "onQuit", share
// sends "onShare" at once; each carries `score`. Made once per visit and
// shown for every game over.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/Subscription.h"
#include "ingame/PopupLayout.h"
#include "ingame/ScoreText.h"
#include "ingame/StarRank.h"
#include "ui/ActionZoomButton.h"
#include "ui/Popup.h"

namespace tintara {

class PopupResult : public Popup {
 public:
  static constexpr double kTickMs = 20;
  // The tick's sound repeats no faster than this: at the 20 ms of the count it would buzz.
  static constexpr double kTickSoundMs = 60;
  static constexpr long long kStep = 75;
  static constexpr double kLongestCountMs = 3000;
  static constexpr double kPointsPerHalfStar = 2000;
  static constexpr double kStarsRight = 20;  // right of pRight, times the device scale
  static constexpr double kStampMs = 400;
  static constexpr double kStampStartScale = 5;
  static constexpr double kPulseMs = 200;
  static constexpr double kPulseScale = 1.1;

  struct ShowOptions {
    long long score = 0;
    long long best = 0;
    // A new best that did not reach the disk gets no stamp: the notice that says why
    // stands beside the popup instead, and the best shown stays the one on disk.
    bool recordWritten = true;
    // A game watched again or the bot's demo is no one's record: no stamp, the best stays.
    bool canBeRecord = true;
  };

  // The points added per tick for a score.
  static long long stepFor(long long score);
  // The rank in half stars of a count.
  static double rankOf(long long count);

  // Make it with Popup::create<PopupResult>(): it starts hidden on the stage.
  PopupResult();

  std::string className() const override { return "PopupResult"; }
  // Counts `score` up; `done` runs when the count (and the stamp) is over.
  void show(ShowOptions options, Completion done = nullptr);
  void show(Completion done = nullptr) override { show(ShowOptions{}, std::move(done)); }

  long long total_score() const { return totalScore_; }
  long long count() const { return count_; }
  bool counting() const { return counting_; }
  // True once the count (and the stamp, if any) is over: the buttons work.
  bool finished() const { return finished_; }

  const std::shared_ptr<LayoutGroup>& gui() const { return layout_.gui; }
  const std::shared_ptr<ScoreText>& scoreText() const { return scoreText_; }
  const std::shared_ptr<ScoreText>& bestText() const { return bestText_; }
  const std::shared_ptr<StarRank>& starRank() const { return starRank_; }
  const std::shared_ptr<engine::Group>& newRecord() const { return newRecord_; }
  std::shared_ptr<ActionZoomButton> btnRetry() const { return layout_.gui->get<ActionZoomButton>("btnRetry"); }
  std::shared_ptr<ActionZoomButton> btnQuit() const { return layout_.gui->get<ActionZoomButton>("btnQuit"); }
  std::shared_ptr<ActionZoomButton> btnShare() const { return layout_.gui->get<ActionZoomButton>("btnShare"); }

 protected:
  void destroyTree() override;

 private:
  void wire();
  void startCount();
  void tick();
  void stamp();
  void finish();
  void leave(const std::string& event);
  void share();
  engine::Event scoreEvent(const std::string& name);
  std::weak_ptr<PopupResult> weakResult();

  PopupLayout layout_;
  std::shared_ptr<ScoreText> scoreText_;
  std::shared_ptr<ScoreText> bestText_;
  std::shared_ptr<StarRank> starRank_;
  std::shared_ptr<engine::Group> newRecord_;
  engine::Point recordAt_;
  long long totalScore_ = 0;
  long long best_ = 0;
  bool recordWritten_ = true;
  bool canBeRecord_ = true;
  long long step_ = kStep;
  long long count_ = 0;
  double shownRank_ = 0;
  double lastTick_ = 0;
  std::optional<double> lastTickSound_;
  bool counting_ = false;
  bool finished_ = false;
  bool wired_ = false;
  Completion done_;
  engine::Subscription frames_;
};

}  // namespace tintara
