#pragma once
// The screen on which a game is played: the board in its frame, the row timer
// bar, the next-colour cell, the level and slow-time clock displays, the score
// display with its flying pops, the pause menu, the bonus help popups and the
// result popup. The scene owns the game of the rules, advances it by each
// frame's time while nothing holds it, applies the board's inputs to it, and
// shows its outcomes on the board and around it.
//
// A game may be driven instead (a replay watched, the bot's demo; see
// GameDrivers.h): the driver moves the game on each frame, the player's
// touches are no inputs, the keys 1, 2 and 4 (and the shoulder buttons) set
// the speed, a label says what plays, and nothing is written. Entered with the parameter `mode` ("classic", "super",
// "frozen"; "super" when absent); resumes the mode's saved game, saves it when
// the player leaves through the pause menu (and when the system suspends or
// closes the application), deletes it at game over. Built afresh on each
// visit and discarded when left; every delayed call and tween it starts is
// recorded and cancelled then.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/GameBoard.h"
#include "ingame/GameDrivers.h"
#include "core/TimerBar.h"
#include "engine/anim/Timer.h"
#include "engine/anim/Transition.h"
#include "engine/display/Text.h"
#include "engine/Subscription.h"
#include "engine/scene/Scene.h"
#include "model/Game.h"
#include "persistence/GameDataManager.h"
#include "persistence/Statistics.h"
#include "ui/LayoutGroup.h"

namespace tintara {

class ActionButton;
class MenuIngame;
class NextColorCell;
class PopupBonus;
class PopupResult;
class ScoreEffects;
class ScoreText;
class ScoreView;
struct TaskArgs;

// Why the game is held: the player's pause button, or anything else (the back
// key, the system, a help popup); shown in dumps as "user" and "unknow".
enum class PauseReason { User, Other };
const char* pauseReasonText(PauseReason reason);

class IngameScene : public engine::Scene, public std::enable_shared_from_this<IngameScene> {
 public:
  static constexpr const char* kName = "IngameScene";
  static std::shared_ptr<engine::Scene> make() { return std::make_shared<IngameScene>(); }
  IngameScene();
  ~IngameScene() override;

  void onCreate(const engine::SceneEvent& event) override;
  void onShow(const engine::SceneEvent& event) override;
  void onHide(const engine::SceneEvent& event) override;
  void onDestroy(const engine::SceneEvent& event) override;
  std::optional<bool> onKeyEvent() override;
  std::optional<bool> onSystemEvent(const engine::SystemEvent& event) override;
  engine::Json dumpState() const override;

  // The game.
  void createGameboard();
  void loadGame();
  void startGame(const std::optional<SavedGame>& record = std::nullopt);
  // The game of the rules now played (null between games).
  const model::Game* game() const { return game_ ? &*game_ : nullptr; }
  // A driven game in place of the one on screen.
  void playDriven(GameDriver driver);
  bool isDriven() const { return driver_.has_value(); }
  // Game time per frame time of a driven game: 1, 2 or 4.
  int speed() const { return driver_ ? driver_->speed : 1; }
  void setSpeed(int speed);
  // The key names that step the speed down and up.
  static inline const char* const kSpeedDownKey = "pad_leftshoulder";
  static inline const char* const kSpeedUpKey = "pad_rightshoulder";
  static inline const char* const kDrivenLabel = "drivenLabel";
  void onPause(PauseReason reason = PauseReason::Other);
  void onResume();
  void saveGame();
  // Saves the running game through the save queue after a change: at once when `now`
  // (a pause), else at most once every kAutosaveMs and with the board at rest, so a kill
  // loses at most the last two seconds.
  void autosave(bool now = false);
  static constexpr double kAutosaveMs = 2000;
  static constexpr double kAutosaveRestMs = 100;  // how often a moving board is looked at again
  void gameOver(int finalScore);
  void endGame();
  // A new game in place of the one played: a fresh one, or the saved one given.
  void resetGame(const std::optional<SavedGame>& record = std::nullopt);
  void onQuit();
  void goBackMain();
  void getBonus(const std::string& color);
  void showBonusHelp(const std::string& color, TaskArgs& task);
  // The pause button and the back key: pause and show the pause menu.
  void showPauseMenu(PauseReason reason = PauseReason::Other);

  // The score display and its pops.
  void setScore(long long value);
  void addScore(long long points);
  // The score as displayed; it lags behind the board's while pops fly.
  long long score() const;
  void playSpark(double y);

  // Levels, the clock and slow time.
  void setLevel(int value);
  void showLevel(int value);
  void updateClock(const std::string& text);
  void showClock();
  void hideClock();
  void resetLevelView();

  // A delayed call and a tween the scene records, so that leaving cancels them.
  engine::TimerHandle delay(double ms, std::function<void()> fn);
  engine::TweenHandle tween(engine::DisplayObject& target, engine::TweenParams params);

  // What the controls, the dumps and the tests read (the names of the rules).
  const std::string& gameMode() const { return gameMode_; }
  const std::shared_ptr<LayoutGroup>& gui() const { return gui_; }
  const std::shared_ptr<GameBoard>& gameBoard() const { return gameBoard_; }
  const std::shared_ptr<TimerBar>& timerBar() const { return timerBar_; }
  const std::shared_ptr<NextColorCell>& nextColor() const { return nextColor_; }
  const std::shared_ptr<MenuIngame>& menuIngame() const { return menuIngame_; }
  const std::shared_ptr<PopupResult>& popupResult() const { return popupResult_; }
  // The bonus help on screen, if any.
  const std::shared_ptr<PopupBonus>& popupBonus() const { return popupBonus_; }
  const std::shared_ptr<ActionButton>& btnPause() const { return btnPause_; }
  int level() const { return level_; }
  int slowTime() const { return slowTime_; }
  const std::shared_ptr<engine::Group>& levelView() const { return levelView_; }
  const std::shared_ptr<engine::Group>& clockView() const { return clockView_; }
  const std::shared_ptr<ScoreView>& scoreView() const { return scoreView_; }
  const std::shared_ptr<ScoreText>& levelNumber() const { return levelNumber_; }
  // The pops, banners and sparks of the current game (null between games), and the layer its pops fly in.
  ScoreEffects* effects() const { return effects_.get(); }
  const std::shared_ptr<engine::Group>& popLayer() const { return popLayer_; }
  bool playing() const { return playing_; }
  bool showResult() const { return showResult_; }
  std::optional<PauseReason> pauseReason() const { return pauseReason_; }
  // The visit is over: nothing that was pending may act on the scene any more.
  bool isLeft() const { return isLeft_; }

  // The bonus-help queue, one a run (an entry of the services object): one help popup at a time.
  static class Queue& bonusHelpQueue();

  // A key of a driven game: speed keys, and any other key but pause ends a demo;
  // true when it was the driven game's. The controls ask first in play.
  bool onDrivenKey(const engine::KeyEvent& e);

 private:
  std::weak_ptr<IngameScene> weak() { return weak_from_this(); }
  // fn runs only while the scene's visit lasts.
  std::function<void()> guarded(std::function<void()> fn);
  void buildLayout();
  void buildLevelAndScore();
  void buildPauseMenu();
  void buildNextColor();
  void buildTimerBar();
  void buildResultPopup();
  void wireBoard();
  // Each frame: the game's clock moves on by the frame's time, in whole milliseconds.
  void onFrame(double timeMs);
  // What the game did, on the board and around it.
  void showOutcomes(const model::Outcomes& outcomes);
  void showTimer();
  void startSlowTime(int seconds);
  void endSlowTime();
  void popsFor(const model::Scored& scored);
  void showChainStep(const model::ChainStep& step);
  void showBonusEffect(const model::BonusTriggered& bonus);
  void newEffects();
  void endEffects();
  void openResult(long long finalScore, long long best);
  void onShare();
  void cancelPending();
  void prune();
  // Keeps the finished game: its replay, the statistics and the replay a new record sends.
  void recordGame();
  std::string gameMode_ = "super";
  std::shared_ptr<LayoutGroup> gui_;
  BoardArea boardParams_;
  std::shared_ptr<GameBoard> gameBoard_;
  std::shared_ptr<TimerBar> timerBar_;
  std::shared_ptr<NextColorCell> nextColor_;
  std::shared_ptr<MenuIngame> menuIngame_;
  std::shared_ptr<PopupResult> popupResult_;
  std::shared_ptr<PopupBonus> popupBonus_;
  std::shared_ptr<ActionButton> btnPause_;
  int level_ = 1;
  int slowTime_ = 0;
  std::shared_ptr<engine::Group> levelView_;
  std::shared_ptr<engine::Group> clockView_;
  std::shared_ptr<ScoreView> scoreView_;
  std::shared_ptr<ScoreText> levelNumber_;
  std::shared_ptr<ScoreText> clockNumber_;
  std::unique_ptr<ScoreEffects> effects_;
  std::shared_ptr<engine::Group> popLayer_;
  double pLevel_ = 0;  // x of the anchor: the right edge of next_bg
  bool playing_ = false;
  bool showResult_ = false;
  std::optional<PauseReason> pauseReason_;
  double enterTime_ = 0;
  std::vector<engine::TimerHandle> timers_;
  std::vector<engine::TweenHandle> transitions_;
  bool isLeft_ = false;
  std::optional<model::Game> game_;
  std::optional<GameDriver> driver_;
  // The parameters the driver came from, to play it again on retry.
  std::optional<nlohmann::json> drivenParams_;
  engine::Subscription keys_;
  std::shared_ptr<engine::Text> label_;
  // A touch or key of the player during a demo ends it.
  void playerInterrupts();
  void showLabel();
  // The saved-game record the game resumed from (null for a new game), its shots so far
  // and its share of the statistics.
  nlohmann::json resumedFrom_ = nullptr;
  int shots_ = 0;
  GameTally tally_;
  engine::Subscription frame_;
  std::optional<double> lastFrameMs_;
  double carryMs_ = 0;  // the fraction of a millisecond the game has not had yet
  // The running bonus-help task, ended when the scene goes.
  std::function<void()> helpTaskDone_;
  // Counts the games of the visit; a banner's late callback for an old game does nothing.
  int gameId_ = 0;
  double lastAutosaveMs_ = 0;
  bool autosaveWaiting_ = false;  // a later autosave is due
  double pLevelX_ = 0;
  double levelY_ = 0;
};

}  // namespace tintara
