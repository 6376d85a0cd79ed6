/*
 * Runs a game on screen: it builds the layout, board, displays and popups, feeds a model game with
 * frame time and touches, and turns the outcomes that come back into board moves, pops, sounds and
 * level or clock changes. onCreate() builds, onShow() loads or starts a game, and frames and
 * touches meet in showOutcomes(), from which gameOver() leads to the result. resetGame() replaces
 * board and game and keeps the rest of the scene. With driver_ set, the driver moves the game and
 * no saved game, score or statistics are written. Late callbacks hold the scene weakly and test
 * isLeft_.
 */
#include "ingame/IngameScene.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

#include "base/Services.h"
#include "core/SharedRandom.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "gameNetwork/Analytics.h"
#include "gameNetwork/FacebookManager.h"
#include "gameNetwork/GameNetworkFunction.h"
#include "model/Levels.h"
#include "ingame/MenuIngame.h"
#include "ingame/ModeLabel.h"
#include "ingame/NextColorCell.h"
#include "ingame/Notification.h"
#include "ingame/PopupBonus.h"
#include "ingame/PopupResult.h"
#include "ingame/RateReminder.h"
#include "ingame/ScoreEffects.h"
#include "ingame/ScreenTexts.h"
#include "ingame/ScoreFonts.h"
#include "ingame/ScoreText.h"
#include "ingame/ScoreView.h"
#include "base/Envelope.h"
#include "model/Replay.h"
#include "persistence/GameConfig.h"
#include "persistence/Queue.h"
#include "persistence/ReplayStore.h"
#include "persistence/ScoreManager.h"
#include "persistence/SettingManager.h"
#include "ui/ActionButton.h"
#include "ui/Device.h"
#include "ui/Globals.h"
#include "ui/PlayerSettings.h"
#include "ui/PopupStyle.h"
#include "ui/SoundManager.h"
#include "ui/TextureManager.h"
#include "ui/Toast.h"
#include "ui/Widget.h"
#include "ui/ZephraUI.h"

namespace tintara {
namespace {

double ds() { return device().deviceScale; }

// Local x that puts the object's left (or right) edge at `edge` in its parent's coordinates.
void placeLeft(engine::DisplayObject& o, double edge) {
  // For a box starting at -20, a scale of 0.5 and an edge at 100, x becomes 110, and the drawn
  // edge lies at 110 - 10 = 100.
  o.setX(edge - o.localBox().xMin * o.xScale());
}
void placeCentreY(engine::DisplayObject& o, double y) {
  // The box need not be centred on the object's origin: with a box from -10 to 30 at scale 1, a
  // centre at 50 needs y = 40.
  const engine::Bounds b = o.localBox();
  o.setY(y - (b.yMin + b.yMax) / 2 * o.yScale());
}
// By content bounds: the object's bounds centred on a content point.
void centreOn(engine::DisplayObject& o, double x, double y) {
  const engine::Bounds b = o.contentBounds();
  o.translate(x - (b.xMin + b.xMax) / 2, y - (b.yMin + b.yMax) / 2);
}
double contentWidthOf(const engine::DisplayObject& o) { return o.contentBounds().width(); }

// A point placeholder of the layout in content coordinates (a missing one is an error in the layout).
engine::Point pointOf(const LayoutGroup& gui, const std::string& name) {
  auto p = gui.point(name);
  if (!p) throw std::runtime_error("IngameScene: layout point " + name + " is missing");
  return gui.localToContent(p->x, p->y);
}

// The time of one half of the flip; shrinking and growing back take twice this.
constexpr double kLevelFlipMs = 300;
constexpr double kLevelFadeMs = 150;
constexpr double kSwapMs = 200;
// How long the new level stays in view before a clock that is still running takes its place again.
constexpr double kClockBackDelayMs = 1000;

}  // namespace

IngameScene::IngameScene() = default;
IngameScene::~IngameScene() = default;

namespace {
// The bonus help waits its turn across scenes: one queue per run.
struct BonusHelpState {
  std::unique_ptr<Queue> queue = std::make_unique<Queue>();
};
}  // namespace

// The queue is shared by all scenes of the run, so a task can come up after the scene that added
// it has gone; tasks must therefore check their scene and still report their end.
Queue& IngameScene::bonusHelpQueue() { return *services().get<BonusHelpState>().queue; }

// The result may outlive the scene. It runs fn only while the scene exists and has not been left,
// and holds it alive during the call, which is why fn may capture a plain this.
std::function<void()> IngameScene::guarded(std::function<void()> fn) {
  return [w = weak(), fn = std::move(fn)] {
    auto self = w.lock();
    if (self && !self->isLeft_ && fn) fn();
  };
}

// The handle is recorded so that cancelPending() can stop the call when the game or the scene
// ends. Use this rather than the app's timer for anything that touches the game.
engine::TimerHandle IngameScene::delay(double ms, std::function<void()> fn) {
  prune();
  // Owned by the view: the call goes with it, whatever the records say.
  auto handle = app().timer().performWithDelay(std::shared_ptr<engine::DisplayObject>(viewPtr()), ms, guarded(std::move(fn)));
  timers_.push_back(handle);
  return handle;
}

// Wraps onComplete in the same check as guarded(), so completions may capture this, and records
// the handle for cancelPending().
engine::TweenHandle IngameScene::tween(engine::DisplayObject& target, engine::TweenParams params) {
  prune();
  if (params.onComplete) {
    params.onComplete = [w = weak(), fn = std::move(params.onComplete)](engine::DisplayObject& target) {
      auto self = w.lock();
      if (self && !self->isLeft_) fn(target);
    };
  }
  auto handle = app().transition().to(target, std::move(params));
  transitions_.push_back(handle);
  return handle;
}

// Finished calls and tweens leave the records, so that a long game does not grow them.
void IngameScene::prune() {
  // Sweeping waits until a record holds more than 64 handles. Active ones stay, so the size is not
  // capped at 64.
  if (timers_.size() > 64) std::erase_if(timers_, [](const engine::TimerHandle& h) { return !h.active(); });
  if (transitions_.size() > 64) std::erase_if(transitions_, [](const engine::TweenHandle& h) { return !h.active(); });
}

// A waiting autosave is cancelled with the rest and cannot clear autosaveWaiting_ itself;
// startGame() does that for the next game.
void IngameScene::cancelPending() {
  for (auto& t : timers_) t.cancel();
  for (auto& t : transitions_) t.cancel();
  timers_.clear();
  transitions_.clear();
}

// --- creation -------------------------------------------------------------------

void IngameScene::onCreate(const engine::SceneEvent& event) {
  timers_.clear();
  transitions_.clear();
  gameMode_ = "super";
  if (event.params.is_object()) {
    if (auto it = event.params.find("mode"); it != event.params.end() && it->is_string()) gameMode_ = it->get<std::string>();
  }
  // From here on gameMode_ names a mode the game knows; other code uses it as the key for saves
  // and scores.
  if (!isGameMode(gameMode_)) {
    engine::log("IngameScene: unknown mode " + gameMode_ + ", playing super");
    gameMode_ = "super";
  }
  // A driver's own mode overrides the "mode" parameter, since a replay carries its mode with it.
  // The parameters are kept so that a retry can build a fresh driver.
  driver_ = event.params.is_object() ? driverFor(event.params) : std::nullopt;
  if (driver_) drivenParams_ = event.params;
  if (driver_) gameMode_ = std::string(model::modeName(driver_->config.mode));
  // The order matters: buildLayout() sets gui_ and boardParams_ for the steps after it, and
  // createGameboard() needs levelView_ and timerBar_ to exist.
  buildLayout();
  buildLevelAndScore();
  buildPauseMenu();
  buildNextColor();
  buildTimerBar();
  createGameboard();
  buildResultPopup();
  ModeLabel::make(view(), *gui_, gameMode_, boardParams_.top);
  // The listener answers whether the key was used up. For a player's own game onDrivenKey()
  // answers false, so keys go on as usual.
  keys_ = app().runtime().addKeyListener([w = weak()](const engine::KeyEvent& e) {
    auto self = w.lock();
    return self && !self->isLeft_ && self->onDrivenKey(e);
  });
  showLabel();
}

void IngameScene::buildLayout() {
  gui_ = ZephraUI::loadGUI({"IngameScene", {"IngameScene_hd", "IngameScene_sd"}});
  view().insert(gui_);
  const double s = ds();
  auto top = gui_->get("bg_top");
  auto bottom = gui_->get("bg_bottom");
  auto left = gui_->get("bg_left");
  auto right = gui_->get("bg_right");
  boardParams_.top = top->contentBounds().yMax - 11 * s;
  boardParams_.bottom = bottom->contentBounds().yMin + 11 * s;
  const double sideHeight = left->contentBounds().height();
  // A side image without height would make the factor below a division by zero.
  if (sideHeight > 0) {
    // Stretches the side images to the board's height plus 10 units and then sets them 5 above its
    // top, so that they reach 5 units past the board at both ends. A 200 high image for a 390 high
    // board at scale 1 gets the factor 2.
    const double factor = (boardParams_.bottom - boardParams_.top + 10 * s) / sideHeight;
    for (auto& side : {left, right}) {
      side->setYScale(side->yScale() * factor);
      Widget::align(*side, Edges::topLeft(boardParams_.top - 5 * s, side->contentBounds().xMin));
    }
  }
  // Read last, from the side images in their final place; the board is laid out between these
  // edges.
  boardParams_.left = left->contentBounds().xMax;
  boardParams_.right = right->contentBounds().xMin;
  btnPause_ = gui_->get<ActionButton>("btnPause");
  // The button's listener holds the scene weakly: a strong reference would be a cycle, as the
  // scene's view owns the button.
  btnPause_->addEventListener("performAction", [w = weak()](const engine::Event&) {
    if (auto self = w.lock(); self && !self->isLeft_) self->showPauseMenu(PauseReason::User);
  });
}

void IngameScene::buildLevelAndScore() {
  const double s = ds();
  pLevel_ = gui_->get("next_bg")->contentBounds().xMax;
  levelY_ = pointOf(*gui_, "pLevel").y;
  pLevelX_ = pointOf(*gui_, "pLevel").x;
  // Builds a label with a number to its right. The label is inserted first on purpose: setLevel()
  // and updateClock() find it as child(0).
  auto makeDisplay = [&](const std::string& sprite, std::shared_ptr<ScoreText>& number, double gap) {
    auto group = app().display().newGroup(&view());
    auto label = TextureManager::getSprite(sprite);
    group->insert(label);
    number = std::make_shared<ScoreText>(ScoreFonts::smallScore());
    group->insert(number);
    number->setText("1");
    placeLeft(*number, label->localBox().xMax * label->xScale() + label->x() + gap * s);
    placeCentreY(*number, label->y());
    return group;
  };
  levelView_ = makeDisplay("level.png", levelNumber_, 20);
  levelView_->setName("levelView");
  clockView_ = makeDisplay("slowtime.png", clockNumber_, 10);
  clockView_->setName("clockView");
  level_ = 1;
  slowTime_ = 0;
  // Places both displays, so it has to come after they are made and after pLevel_ and levelY_ are
  // read.
  resetLevelView();

  const engine::Point scorePoint = pointOf(*gui_, "pScore");
  scoreView_ = std::make_shared<ScoreView>(scorePoint.x, scorePoint.y);
  view().insert(scoreView_);
  scoreView_->setName("scoreView");
  setScore(0);
}

void IngameScene::buildPauseMenu() {
  menuIngame_ = Popup::create<MenuIngame>();
  // Named, so that a script finds them.
  menuIngame_->btnResume()->setName("btnResume");
  menuIngame_->btnMainmenu()->setName("btnMainmenu");
  menuIngame_->addEventListener("onResume", [w = weak()](const engine::Event&) {
    if (auto self = w.lock(); self && !self->isLeft_) self->onResume();
  });
  menuIngame_->addEventListener("onQuit", [w = weak()](const engine::Event&) {
    auto self = w.lock();
    if (!self || self->isLeft_) return;
    // Saving comes before endGame(), which drops the game; afterwards saveGame() would find
    // nothing to store.
    self->saveGame();
    self->endGame();
    self->onQuit();
  });
}

void IngameScene::buildNextColor() {
  nextColor_ = std::make_shared<NextColorCell>();
  view().insert(nextColor_);
  const engine::Point p = pointOf(*gui_, "pNext");
  centreOn(*nextColor_, p.x, p.y);
  // Placeholder colour and count until the first Colors outcome of a game sets the real ones.
  nextColor_->setColor("r");
  nextColor_->setCount(0);
  // A tap counts only while a game is being played and not paused. In a driven game it never
  // reaches the model: it ends a demo and is ignored by a replay.
  nextColor_->addEventListener("onChangeColor", [w = weak()](const engine::Event&) {
    auto self = w.lock();
    if (!self || self->isLeft_ || !self->game_ || !self->playing_ || self->pauseReason_) return;
    if (self->driver_) return self->playerInterrupts();
    self->showOutcomes(self->game_->tapNextColor());
  });
}

void IngameScene::buildTimerBar() {
  timerBar_ = TimerBar::create();
  view().insert(timerBar_);
  const engine::Point p = pointOf(*gui_, "pBar");
  centreOn(*timerBar_, p.x, p.y);
  // Placeholder values; startGame() sets the colour and showTimer() the progress once there is a
  // game.
  timerBar_->setColor("r");
  timerBar_->setProgress(0.5);
}

// Called for the first game and again by resetGame(), so the new board has to be placed, ordered
// and wired in full each time.
void IngameScene::createGameboard() {
  // A driven game is shown on its own grid, whatever this screen would hold.
  std::optional<GameBoard::Size> size;
  if (driver_) size = GameBoard::Size{driver_->config.columns, driver_->config.rows};
  gameBoard_ = GameBoard::create(boardParams_, size);
  levelView_->setVisible(true);
  view().insert(gameBoard_);
  // The layout's own rectangle is preferred; without one, the board goes to the corner measured
  // from the frame images in buildLayout().
  if (auto rect = gui_->rect("pBoard")) {
    const engine::Point at = gui_->localToContent(rect->x, rect->y);
    Widget::align(*gameBoard_, Edges::topLeft(at.y, at.x));
  } else {
    Widget::align(*gameBoard_, Edges::topLeft(boardParams_.top, boardParams_.left));
  }
  gameBoard_->updatePosition();
  // Just inserted, the board would lie over the layout and the displays, above all after a reset,
  // when they already exist.
  gameBoard_->toBack();
  wireBoard();
  // The board's danger state makes the timer bar pulse. The bar is held weakly, so the board does
  // not keep it alive.
  gameBoard_->danger().setListener([bar = std::weak_ptr<TimerBar>(timerBar_)](bool on) {
    if (auto b = bar.lock()) b->setPulse(on);
  });
  gameBoard_->initTouchReceiver();
}

void IngameScene::wireBoard() {
  // The board's touches become the game's inputs while the game is played.
  GameBoard::Inputs inputs;
  // Touches on the board are dropped before the game starts, while it is paused and after it ends.
  // A touch in a driven game is passed to playerInterrupts() and never to the model, which would
  // make a replay go astray.
  inputs.shoot = [w = weak()](int column) {
    auto self = w.lock();
    if (!self || self->isLeft_ || !self->game_ || !self->playing_ || self->pauseReason_) return;
    if (self->driver_) return self->playerInterrupts();
    self->showOutcomes(self->game_->shoot(column));
  };
  inputs.tapCell = [w = weak()](int row, int column) {
    auto self = w.lock();
    if (!self || self->isLeft_ || !self->game_ || !self->playing_ || self->pauseReason_) return;
    if (self->driver_) return self->playerInterrupts();
    self->showOutcomes(self->game_->tapCell(row, column));
  };
  // Set just for a driver that ends on player input, so that a touch that is neither a shot nor a
  // cell tap can end the demo as well.
  if (driver_ && driver_->endsOnPlayerInput) {
    inputs.touched = [w = weak()] {
      if (auto self = w.lock(); self && !self->isLeft_) self->playerInterrupts();
    };
  }
  gameBoard_->setInputs(std::move(inputs));
}

void IngameScene::buildResultPopup() {
  popupResult_ = Popup::create<PopupResult>();
  popupResult_->addEventListener("onRetry", [w = weak()](const engine::Event&) {
    auto self = w.lock();
    if (!self || self->isLeft_) return;
    self->showResult_ = false;
    // The old driver carries the state of the game it has played, so it cannot be used twice. If
    // the parameters no longer give a driver, there is nothing to play and the main menu opens.
    if (self->driver_) {
      // A driven game plays again from its start: a fresh driver from the same parameters.
      auto again = self->drivenParams_ ? driverFor(*self->drivenParams_) : std::nullopt;
      if (!again) return self->goBackMain();
      self->driver_ = std::move(again);
    }
    self->resetGame();
    SoundManager::playBackgroundMusic("bgmingame");
  });
  popupResult_->addEventListener("onQuit", [w = weak()](const engine::Event&) {
    auto self = w.lock();
    if (!self || self->isLeft_) return;
    // Unlike quitting from the pause menu, nothing is saved here: the game is over, and gameOver()
    // has already removed its saved data.
    self->endGame();
    self->onQuit();
  });
  popupResult_->addEventListener("onShare", [w = weak()](const engine::Event&) {
    if (auto self = w.lock(); self && !self->isLeft_) self->onShare();
  });
}

// --- entering and leaving ----------------------------------------------------------

void IngameScene::onShow(const engine::SceneEvent& event) {
  // Starting waits for the Did phase, so the game does not run while the scene is still coming in.
  if (event.phase != engine::ScenePhase::Did) return;
  SoundManager::playBackgroundMusic("bgmingame");
  playing_ = false;
  loadGame();
  enterTime_ = app().runtime().timeMs();
  Analytics::logEvent("PlayIngame", "Start", gameMode_);
}

void IngameScene::onHide(const engine::SceneEvent& event) {
  if (event.phase == engine::ScenePhase::Will) {
    // Milliseconds to seconds: 90500 ms since entering is logged as 90.5.
    const double playTime = (app().runtime().timeMs() - enterTime_) / 1000.0;
    Analytics::logEvent("PlayIngame", "End", gameMode_, playTime);
    return;
  }
  // Left: nothing that was pending acts any more, and the next visit builds afresh.
  isLeft_ = true;
  // isLeft_ is already true here, so a guarded callback that still runs during this cleanup does
  // nothing.
  cancelPending();
  endEffects();
  frame_.reset();
  keys_.reset();
  if (timerBar_) timerBar_->pause();
  app().composer().removeScene(kName);
  SettingManager::instance().save();
}

// Repeats the cleanup of onHide(); each step copes with having been done before. After it come the
// popups, which removing the view would leave behind.
void IngameScene::onDestroy(const engine::SceneEvent&) {
  isLeft_ = true;
  cancelPending();
  endEffects();
  frame_.reset();
  // The popups live on the stage, outside the view: they go with the scene.
  if (popupBonus_) popupBonus_->removeSelf();
  popupBonus_.reset();
  // The help queue outlives this scene, so a help that was still open must report its end or the
  // tasks behind it would keep waiting. The member is emptied before the call, so the callback
  // cannot run twice.
  if (helpTaskDone_) std::exchange(helpTaskDone_, nullptr)();
  for (engine::DisplayObject* popup :
       {static_cast<engine::DisplayObject*>(menuIngame_.get()), static_cast<engine::DisplayObject*>(popupResult_.get())}) {
    if (popup) popup->removeSelf();
  }
  menuIngame_.reset();
  popupResult_.reset();
}

void IngameScene::goBackMain() {
  app().composer().gotoScene("MainmenuScene", {"fade", 200, {{"from", kName}}});
}

void IngameScene::onQuit() { goBackMain(); }

// --- the game ------------------------------------------------------------------------

void IngameScene::loadGame() {
  // A driven game plays from its own start, never from the player's saved game.
  if (driver_) {
    startGame();
    return;
  }
  const GameDataManager::Result result = GameDataManager::instance().getData(gameMode_);
  // While the question is open playing_ is false, so touches, frames and autosaves do nothing and
  // the modified data stays as it is until the player chooses.
  if (result.modified) {
    NotificationOptions notice;
    notice.tittle = "Warning!";
    notice.message = "Saved data has been modified, do you want to start new game? ";
    notice.acceptAction = guarded([this] { startGame(); });
    notice.cancelAction = guarded([this] { goBackMain(); });
    Notification::show(std::move(notice));
    return;
  }
  // No record, or one that readSavedGame() turns down, starts a new game.
  startGame(result.record ? readSavedGame(*result.record) : std::nullopt);
}

// Sets up everything a game needs on an existing board: the configuration, an optional record to
// resume from, the model, the displays and the frame listener. The board must have been created
// first, as the grid size is read from it.
void IngameScene::startGame(const std::optional<SavedGame>& record) {
  // Callbacks of a level-up banner compare this number, so one that began in an earlier game
  // cannot change the new one.
  ++gameId_;
  if (!effects_) newEffects();
  slowTime_ = 0;
  pauseReason_.reset();
  model::Config config;
  config.mode = model::modeFromName(gameMode_).value_or(model::Mode::Super);
  // From the shared generator, so that a seeded run plays the same game.
  config.seed = random()();
  config.columns = gameBoard_->numColumns();
  config.rows = gameBoard_->numRows();
  config.dropFall = gameBoard_->dropFall();
  std::optional<model::Record> saved;
  if (driver_) {
    // Replaces the whole configuration, seed and grid included: a replay gives the same game only
    // under the settings it was played with.
    config = driver_->config;
    saved = driver_->resumed;
  }
  resumedFrom_ = nullptr;
  shots_ = 0;
  tally_ = GameTally{};
  if (record && !driver_) {
    SavedGame stored = *record;
    stored.mode = gameMode_;
    // Kept until the game is over, when recordGame() puts it into the replay: without its starting
    // point a resumed game could not be played again.
    resumedFrom_ = makeSavedGameRecord(stored);
    model::Record r;
    r.level = record->level;
    r.score = record->score;
    r.progress = record->progress;
    r.color = record->color;
    r.slowTime = record->slowTime;
    r.board = record->boardData;
    saved = std::move(r);
  }
  // The board holds a pointer to the game, and emplace() destroys the game it points to. It is
  // detached first and attached to the new one after.
  gameBoard_->showGame(nullptr);
  game_.emplace(config, saved);
  gameBoard_->setAnimationSpeed(speed());
  gameBoard_->showGame(&*game_);
  level_ = game_->level();
  clockView_->setVisible(false);
  setLevel(level_);
  timerBar_->setColor(game_->currentColor());
  setScore(game_->score());
  playing_ = true;
  autosaveWaiting_ = false;
  lastAutosaveMs_ = app().runtime().timeMs();
  // The opening goes through the same path as later outcomes, so colours and board are set by one
  // piece of code. playing_ is already true, as showTimer() reads it.
  showOutcomes(game_->opening());
  // Time from before this game must not count: the first frame then measures 0 ms, and no fraction
  // is carried over.
  lastFrameMs_.reset();
  carryMs_ = 0;
  frame_ = app().runtime().addEnterFrame([this](const engine::FrameEvent& e) { onFrame(e.timeMs); });
}

void IngameScene::onFrame(double timeMs) {
  // While the game stands, the last frame time is forgotten, so the first frame afterwards counts
  // as 0 ms and the pause is not played in one jump.
  if (isLeft_ || !game_ || !playing_ || pauseReason_ || game_->isOver()) {
    lastFrameMs_.reset();
    return;
  }
  const double dt = lastFrameMs_ ? std::max(0.0, timeMs - *lastFrameMs_) : 0;
  lastFrameMs_ = timeMs;
  // The model takes whole milliseconds, and the fraction is carried to the next frame. Two frames
  // of 16.7 ms at speed 1 advance 16 and then 17 (0.7 + 16.7 = 17.4), leaving 0.4.
  carryMs_ += dt * speed();
  const double whole = std::floor(carryMs_);
  carryMs_ -= whole;
  // The outcomes can lead out of the scene; this reference keeps the object alive until the method
  // is done.
  auto keep = shared_from_this();
  if (whole > 0) {
    const auto ms = static_cast<model::Ms>(whole);
    showOutcomes(driver_ && driver_->frame ? driver_->frame(*game_, ms) : game_->advance(ms));
  }
  showTimer();
}

void IngameScene::showTimer() {
  if (!game_ || !timerBar_) return;
  timerBar_->setSpeed(game_->rowSpeed());
  timerBar_->setSpeedScale(game_->rowSpeedScale());
  // Once the game is over the bar is no longer moved, so it stays where gameOver() stopped it.
  if (!game_->isOver()) timerBar_->follow(game_->rowProgress(), playing_ && !game_->isPaused());
}

// Both the clock and the inputs end up here. The board gets the whole list first, and then each
// outcome, in order, drives the displays, the effects and the sounds around it.
void IngameScene::showOutcomes(const model::Outcomes& outcomes) {
  if (!game_ || !gameBoard_) return;
  auto keep = shared_from_this();
  // The game's grid changes only with outcomes: a frame without any leaves the board as it is.
  if (!outcomes.empty()) gameBoard_->play(outcomes);
  // Shots and tally are gathered as the game goes, for the replay and the statistics that
  // recordGame() writes.
  shots_ += model::countShots(outcomes);
  tally_.add(outcomes);
  bool changed = false;
  for (const auto& outcome : outcomes) {
    // Handling one outcome may leave the scene or drop the game, so this is tested again before
    // the next one.
    if (isLeft_ || !game_) return;
    // An outcome type without a branch here is passed over in silence; a new one needs its own
    // branch to be seen outside the board.
    std::visit(
        [&](const auto& e) {
          using E = std::decay_t<decltype(e)>;
          if constexpr (std::is_same_v<E, model::Colors>) {
            gameBoard_->changeColor(e.current);
            nextColor_->setColor(e.next);
            nextColor_->setCount(e.forced);
            // During slow time the bar keeps the colour "x" from startSlowTime(); endSlowTime()
            // then fetches the current colour.
            if (slowTime_ == 0) timerBar_->setColor(e.current);
            changed = true;
          } else if constexpr (std::is_same_v<E, model::Scored>) {
            popsFor(e);
          } else if constexpr (std::is_same_v<E, model::ChainStep>) {
            showChainStep(e);
          } else if constexpr (std::is_same_v<E, model::BonusTriggered>) {
            showBonusEffect(e);
          } else if constexpr (std::is_same_v<E, model::BonusFormed>) {
            getBonus(e.color);
          } else if constexpr (std::is_same_v<E, model::LevelReached>) {
            level_ = e.level;
            showLevel(level_);
          } else if constexpr (std::is_same_v<E, model::SlowTimeStarted>) {
            startSlowTime(e.seconds);
          } else if constexpr (std::is_same_v<E, model::SlowTimeTick>) {
            slowTime_ = e.seconds;
            updateClock(std::to_string(slowTime_));
          } else if constexpr (std::is_same_v<E, model::SlowTimeEnded>) {
            endSlowTime();
          } else if constexpr (std::is_same_v<E, model::RowPushed>) {
            // Nothing to draw here, since the board has been given the row already; it just makes
            // the autosave below due.
            changed = true;
          } else if constexpr (std::is_same_v<E, model::GameOver>) {
            gameBoard_->pause();
            gameOver(e.score);
          }
        },
        outcome.event);
  }
  showTimer();
  // A shot, a tapped next colour or a new row changed the game.
  if (changed && &outcomes != &game_->opening()) autosave();
}

const char* pauseReasonText(PauseReason reason) { return reason == PauseReason::User ? "user" : "unknow"; }

void IngameScene::onPause(PauseReason reason) {
  // The first reason stands and later pauses are ignored, so a single onResume() is enough to go
  // on, however many times a pause was asked for.
  if (pauseReason_) return;
  // The game holds where it is: a shot in flight lands after the resume.
  if (game_) game_->pause();
  lastFrameMs_.reset();
  pauseReason_ = reason;
  showTimer();
  // Saves at once, as the player may well not come back from a pause. For a driven game this does
  // nothing.
  autosave(true);
}

void IngameScene::onResume() {
  if (!pauseReason_) return;
  if (game_) game_->resume();
  // Forgets the last frame time, so the time spent paused is not added to the game.
  lastFrameMs_.reset();
  pauseReason_.reset();
  showTimer();
}

void IngameScene::showPauseMenu(PauseReason reason) {
  // The menu stays away when a result is due, when no game runs, and while it is locked or already
  // shown. Callers can thus ask for it without checks of their own.
  if (showResult_ || !playing_ || menuIngame_->locked() || menuIngame_->isVisible()) return;
  onPause(reason);
  menuIngame_->show();
}

std::optional<bool> IngameScene::onKeyEvent() {
  if (!isLeft_) showPauseMenu();
  return true;
}

std::optional<bool> IngameScene::onSystemEvent(const engine::SystemEvent& event) {
  if (isLeft_) return false;
  if (event.type == engine::SystemEventType::Suspend) {
    // The player comes back to a paused game and resumes it on purpose.
    if (playing_ && !showResult_) {
      // An open bonus help already holds the game; the menu would only cover it.
      if (!popupBonus_) showPauseMenu();
      // Needed although onPause() saves too: with a bonus help open or the menu already up, no new
      // pause takes place and so no save either.
      saveGame();
    }
  } else if (event.type == engine::SystemEventType::Exit) {
    if (playing_ && !showResult_) saveGame();
    SettingManager::instance().save();
  }
  return false;
}

void IngameScene::saveGame() {
  // A game that is over (or gone) has nothing to resume; a driven one is not the player's.
  if (!game_ || game_->isOver() || showResult_ || driver_) return;
  // The record is copied field by field here and back again in startGame(); a field added to one
  // side is lost unless the other gets it too.
  const model::Record r = game_->snapshot();
  SavedGame game;
  game.mode = gameMode_;
  game.level = r.level;
  game.score = r.score;
  game.progress = r.progress;
  game.boardData = r.board;
  game.slowTime = r.slowTime;
  game.color = r.color;
  GameDataManager::instance().saveData(makeSavedGameRecord(game));
}

// With now set it saves on the spot. Otherwise it makes sure that one timer is waiting, so a burst
// of shots leads to a single save.
void IngameScene::autosave(bool now) {
  if (isLeft_ || !playing_ || showResult_ || !game_ || game_->isOver() || driver_) return;
  if (now) {
    saveGame();
    lastAutosaveMs_ = app().runtime().timeMs();
    return;
  }
  if (autosaveWaiting_) return;
  autosaveWaiting_ = true;
  // Time left until the next save is allowed: with an interval of 10000 ms and a save 4000 ms ago,
  // that is 6000. When the interval is already over the value is negative, and kAutosaveRestMs is
  // used instead.
  const double wait = lastAutosaveMs_ + kAutosaveMs - app().runtime().timeMs();
  delay(std::max(kAutosaveRestMs, wait), [this] {
    autosaveWaiting_ = false;
    // Between a shot and its rest the board is mid-move; its rest is what resumes well.
    const bool rested = game_ && game_->canShoot();
    const bool due = app().runtime().timeMs() - lastAutosaveMs_ >= kAutosaveMs;
    // If the board is not at rest or the save is not yet due, this passes false and so sets the
    // timer again. The retries end with a save, or when the game stops being played.
    autosave(rested && due);
  });
}

namespace {
// UTC now, ISO 8601 to the second.
std::string isoNow() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  // The text takes 20 characters and its terminator, which fits the buffer of 32.
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}
}  // namespace

// Writes down a finished game of the player: the replay, the statistics, and a provider that can
// hand the wrapped replay to whoever sends the score.
void IngameScene::recordGame() {
  if (!game_) return;
  const model::Replay replay = model::recordReplay(*game_, resumedFrom_, shots_, isoNow());
  replays::save(replay);
  Statistics statistics = Statistics::load();
  statistics.addGame(game_->config().mode, game_->score(), game_->now(), tally_);
  statistics.save();
  // A new record of this game sends this game's replay.
  const GameConfig& config = gameConfig();
  std::string text = envelope::wrap(model::writeReplay(replay), {config.checkSaltLead, config.checkSaltTrail});
  // The provider answers only for this very mode and score, so another record is not sent with
  // this game's replay. It owns a copy of the text and does not need the scene any more.
  GameNetworkFunction::setReplayProvider(
      [text = std::move(text), mode = gameMode_, score = replay.score](const std::string& m, int s) -> std::optional<std::string> {
        if (m != mode || s != score) return std::nullopt;
        return text;
      });
}

void IngameScene::gameOver(int finalScore) {
  timerBar_->stop();
  playing_ = false;
  // slowTime_ goes to 0 before the level display comes back, so a delayed level-up callback does
  // not bring the clock in again.
  if (slowTime_ > 0) {
    slowTime_ = 0;
    hideClock();
  }
  timerBar_->setSpeedScale(1);
  if (driver_) {
    // A driven game writes nothing: it goes on with the next one, or shows its result.
    if (driver_->next) {
      // The next driver is made first, so that parameters that give none lead to the main menu at
      // once.
      auto next = driverFor(*driver_->next);
      if (!next) return goBackMain();
      // The change of game is put off with a delay of 0 because this runs inside the loop of
      // showOutcomes(): dropping the game and the board there would pull them away from under it.
      delay(0, [this, params = *driver_->next, next = std::move(*next)]() mutable {
        playDriven(std::move(next));
        // Set after playDriven(), which clears drivenParams_.
        drivenParams_ = std::move(params);
      });
      return;
    }
    showResult_ = true;
    SoundManager::playSound("gameover");
    // Only reads the best score; a driven game must not set one.
    openResult(finalScore, ScoreManager::instance().getHighScore(gameMode_));
    return;
  }
  // Comes before the high score check, so that the replay provider is in place when a new record
  // is found.
  recordGame();
  const long long best = ScoreManager::instance().checkNewHighScore(gameMode_, finalScore).previousBest;
  showResult_ = true;
  // A finished game must not be offered for resuming at the next visit.
  GameDataManager::instance().removeData(gameMode_);
  const bool remind = RateReminder::addPlayCount(1);
  SoundManager::playSound("gameover");
  SoundManager::playBackgroundMusic("bgmgameover");
  if (remind) {
    // The result waits for the reminder's callback, so the two popups do not lie on top of each
    // other. The callback does nothing if the scene has been left meanwhile.
    RateReminder::showReminder(guarded([this, finalScore, best] { openResult(finalScore, best); }));
  } else {
    openResult(finalScore, best);
  }
}

// The driver and the mode are set before resetGame(), because startGame() reads both. The label
// comes last, as the new driver may have another text.
void IngameScene::playDriven(GameDriver driver) {
  driver_ = std::move(driver);
  drivenParams_.reset();
  gameMode_ = std::string(model::modeName(driver_->config.mode));
  showResult_ = false;
  if (popupResult_ && popupResult_->isVisible()) popupResult_->hide();
  resetGame();
  showLabel();
}

void IngameScene::setSpeed(int value) {
  if (!driver_) return;
  // Rounds down to a speed that exists: 3 becomes 2, 8 becomes 4, and 0 or less becomes 1.
  driver_->speed = value >= 4 ? 4 : value >= 2 ? 2 : 1;
  if (gameBoard_) gameBoard_->setAnimationSpeed(driver_->speed);
}

bool IngameScene::onDrivenKey(const engine::KeyEvent& e) {
  if (!driver_) return false;
  const std::string& k = e.keyName;
  const bool speedKey = k == "1" || k == "2" || k == "4" || k == kSpeedDownKey || k == kSpeedUpKey;
  // The release of a speed key is used up like its press, so no other listener sees half a key
  // stroke.
  if (e.phase != engine::KeyPhase::Down) return speedKey;
  if (k == "1" || k == "2" || k == "4") {
    setSpeed(k[0] - '0');
    return true;
  }
  if (k == kSpeedDownKey || k == kSpeedUpKey) {
    const int now = speed();
    // Doubling at 4 gives 8, which setSpeed() brings back to 4; halving at 1 gives 0, which is
    // raised to 1.
    setSpeed(k == kSpeedUpKey ? now * 2 : std::max(1, now / 2));
    return true;
  }
  // The pause key pauses as usual; any other key of the player ends a demo.
  if (k == "back" || k == "p" || k == "pad_start") return false;
  // While no game is being played, as between two demo games, other keys are left alone.
  if (driver_->endsOnPlayerInput && playing_) {
    playerInterrupts();
    return true;
  }
  return false;
}

void IngameScene::playerInterrupts() {
  if (driver_ && driver_->endsOnPlayerInput) goBackMain();
}

void IngameScene::showLabel() {
  // Called again for each driven game that follows, so the earlier label has to go first. A
  // player's own game ends up with none.
  if (label_) label_->removeSelf();
  label_.reset();
  if (!driver_ || driver_->label.empty() || !gui_) return;
  engine::TextOptions options;
  options.text = driver_->label;
  options.font = popupstyle::kFont;
  options.fontSize = ModeLabel::kFontSize * ds();
  options.align = engine::TextAlign::Center;
  options.bold = true;
  label_ = app().display().newText(&view(), options);
  label_->setName(kDrivenLabel);
  label_->setTextColor(popupstyle::kTitleGold[0], popupstyle::kTitleGold[1], popupstyle::kTitleGold[2], 255);
  // At the top of the screen, in the band between the heads-up and the board.
  const engine::Bounds plate = gui_->get("next_bg")->contentBounds();
  label_->setPosition(app().display().contentWidth() / 2, (plate.yMax + boardParams_.top) / 2);
}

void IngameScene::openResult(long long finalScore, long long best) {
  popupResult_->show({finalScore, best, ScoreManager::instance().isWritten(), !driver_});
}

void IngameScene::onShare() {
  // The answer comes later, so the scene and its popup are checked again before the score is read.
  // Without a connection nothing is shared.
  GameNetworkFunction::checkConnection(false, [w = weak()](bool reachable) {
    auto self = w.lock();
    if (!reachable || !self || self->isLeft_ || !self->popupResult_) return;
    FacebookManager::shareScore(static_cast<double>(self->popupResult_->total_score()), self->gameMode_, [](const LoginResult& result) {
      if (!result.success && result.message) Toast::show({*result.message, std::vector<double>{255, 10, 10}, {}, {}});
    });
  });
}

// Takes the game down from the outside in: first what could still call into it, then the board,
// and the model last. The board holds a pointer to the model and must let go of it before game_ is
// reset.
void IngameScene::endGame() {
  frame_.reset();
  // What the old game left in flight (pops, the level flip, the clock's return) ends with it.
  cancelPending();
  endEffects();
  if (gameBoard_) {
    gameBoard_->pause();
    gameBoard_->showGame(nullptr);
    gameBoard_->removeSelf();
    gameBoard_.reset();
  }
  game_.reset();
}

// The new board must exist before startGame() reads its grid size. resetLevelView() puts right
// what a cancelled flip or swap left half done.
void IngameScene::resetGame(const std::optional<SavedGame>& record) {
  endGame();
  createGameboard();
  resetLevelView();
  startGame(record);
}

void IngameScene::getBonus(const std::string& color) {
  if (color.empty() || PopupBonus::isHidden(color)) return;
  bonusHelpQueue().addTask(
      [w = weak(), color](const std::shared_ptr<TaskArgs>& args) {
        // The task must call taskCallback even when the scene has gone, since the queue goes on
        // with the helps of later scenes.
        auto self = w.lock();
        if (!self || self->isLeft_) {
          args->taskCallback();
          return;
        }
        self->showBonusHelp(color, *args);
      },
      nullptr, "bonusHelp " + color);
}

// Holds the game while the help is open. The end of the task is kept in helpTaskDone_, so that
// either closing the popup or onDestroy() can report it.
void IngameScene::showBonusHelp(const std::string& color, TaskArgs& task) {
  auto done = task.taskCallback;
  // The player may have hidden this colour's help while it was waiting.
  if (!playing_ || PopupBonus::isHidden(color)) {
    done();
    return;
  }
  popupBonus_ = Popup::create<PopupBonus>(color);
  helpTaskDone_ = done;
  // Remembers whether this help is what pauses the game. If the player had paused it already,
  // closing the help leaves it paused.
  const bool pauses = !pauseReason_;
  onPause();
  popupBonus_->addEventListener("onClose", [w = weak(), pauses](const engine::Event&) {
    auto self = w.lock();
    if (!self) return;
    self->popupBonus_.reset();
    if (!self->isLeft_ && pauses) self->onResume();
    // Comes after the resume: should the next help open from this call, it has to find the game
    // running, or it would take the pause for someone else's and never end it.
    if (self->helpTaskDone_) std::exchange(self->helpTaskDone_, nullptr)();
  });
  popupBonus_->show();
}

// --- the score display and its pops ----------------------------------------------

void IngameScene::setScore(long long value) { scoreView_->setScore(value); }

void IngameScene::addScore(long long points) { scoreView_->addScore(points); }

long long IngameScene::score() const { return scoreView_ ? scoreView_->value() : 0; }

void IngameScene::newEffects() {
  endEffects();
  // Added to the view at the start of a game, so the pops are drawn above the board and the
  // displays built before.
  popLayer_ = app().display().newGroup(&view());
  popLayer_->setName("pops");
  effects_ = std::make_unique<ScoreEffects>(popLayer_, scoreView_);
  effects_->setChainPlace(ChainDisplay::placeFor(*gui_, boardParams_.top, boardParams_.right));
}

// The pops, banners and sparks of a game end with it.
void IngameScene::endEffects() {
  // The effects are cancelled before their layer is removed, so nothing goes on animating objects
  // that have left the screen.
  if (effects_) effects_->cancelAll();
  effects_.reset();
  if (popLayer_) popLayer_->removeSelf();
  popLayer_.reset();
}

// One pop position is worked out for the whole group of scored cells, and the three parts of the
// score are handed on separately.
void IngameScene::popsFor(const model::Scored& scored) {
  if (!effects_ || !gameBoard_) return;
  // The board gives its own coordinates; the pops fly on the screen.
  const GameBoard::TextPosition p = gameBoard_->findPositionForTransitionText(scored.cells);
  const engine::Point at = gameBoard_->localToContent(p.x, p.y);
  effects_->onScore(scored.score.normal, scored.score.bonus, scored.score.combo, at.x, at.y, popAreaOf(*gameBoard_));
}

void IngameScene::showChainStep(const model::ChainStep& step) {
  // A chain of 1 is just a single hit, so the count starts to show at 2.
  if (!effects_ || !gameBoard_ || step.chain <= 1) return;
  const engine::Point p = gameBoard_->boardToScreen(step.at.row, step.at.column);
  effects_->showComboEffect(std::to_string(step.chain), "combo", p.y + gameBoard_->y(), gameBoard_);
}

void IngameScene::showBonusEffect(const model::BonusTriggered& bonus) {
  if (!effects_ || !gameBoard_) return;
  const engine::Point p = gameBoard_->boardToScreen(bonus.place.row, bonus.place.column);
  effects_->showComboEffect(bonus.color, "bonus", p.y + gameBoard_->y(), gameBoard_);
  // The spark runs along the upper edge of its row: with a row centre at 100 and cells of 40, that
  // is 80, still in the board's coordinates.
  if (bonus.color == "o") playSpark(gameBoard_->boardToScreen(bonus.sparkRow, 1).y - gameBoard_->cellSize() / 2);
}

void IngameScene::playSpark(double y) {
  // Adds the board's own offset, turning a height on the board into one in the view. Callers must
  // not add it themselves.
  if (effects_) effects_->playSpark(y + (gameBoard_ ? gameBoard_->y() : 0));
}

// --- levels, the clock and slow time -----------------------------------------------

void IngameScene::setLevel(int value) {
  // Changes the number on show and not level_, which lets the flip in showLevel() display the new
  // value later than the game reaches it.
  levelNumber_->setText(std::to_string(value));
  auto label = levelView_->child(0);
  placeLeft(*levelNumber_, label->x() + label->localBox().xMax * label->xScale() + 20 * ds());
}

// The number changes its width, as from 10 to 9, so it is set against the label again and then the
// whole group is aligned anew.
void IngameScene::updateClock(const std::string& text) {
  clockNumber_->setText(text);
  auto label = clockView_->child(0);
  placeLeft(*clockNumber_, label->x() + label->localBox().xMax * label->xScale() + 10 * ds());
  Widget::align(*clockView_, Edges::fromMap({{"left", pLevelX_}}));
}

// Brings both displays to their state at the start of a game, whatever a cancelled tween left
// behind: level shown at full size, clock hidden, both at the same height.
void IngameScene::resetLevelView() {
  levelView_->setVisible(true);
  levelView_->setAlpha(1);
  levelView_->setScale(1);
  clockView_->setVisible(false);
  setLevel(1);
  Widget::align(*levelView_, Edges::fromMap({{"left", pLevel_}}));
  placeCentreY(*levelView_, levelY_);
  placeCentreY(*clockView_, levelY_);
}

void IngameScene::showLevel(int value) {
  // While the clock stands in its place the level comes back through the swap below.
  if (!clockView_->isVisible()) levelView_->setVisible(true);
  SoundManager::playSound("level_up");
  // Without effects there is no banner to wait for, and the number is left as it is.
  if (!effects_) return;
  effects_->showLevelUp(guarded([this, value, game = gameId_] {
                  // The banner may finish after a new game has begun in the same scene; guarded()
                  // does not notice that, the game's number does.
                  if (game != gameId_) return;
                  hideClock();
                  if (PlayerSettings::reducedMotion()) {
                    // Reduced motion: the number changes behind a short fade, not a flip.
                    tween(*levelView_, {.time = kLevelFadeMs,
                                       .alpha = 0.01,
                                       .onComplete = [this, value] {
                                         setLevel(value);
                                         tween(*levelView_, {.time = kLevelFadeMs, .alpha = 1.0, .onComplete = [this] {
                                                              // The clock comes back only if more than one second
                                                              // is left. This is tested before the wait and once
                                                              // more after it, as the slow time may run out in
                                                              // between.
                                                              if (slowTime_ > 1) delay(kClockBackDelayMs, [this] {
                                                                  if (slowTime_ > 1) showClock();
                                                                });
                                                            }});
                                       }});
                    return;
                  }
                  // The flip: the display is squeezed to a thin, tall line, the number is changed
                  // while it can hardly be seen, and the second tween opens it again.
                  tween(*levelView_, {.time = kLevelFlipMs,
                                     .transition = engine::easing::inOutQuad,
                                     .xScale = 0.01,
                                     .yScale = 2.0,
                                     .onComplete = [this, value] {
                                       setLevel(value);
                                       tween(*levelView_, {.time = kLevelFlipMs,
                                                          .transition = engine::easing::inOutQuad,
                                                          .xScale = 1.0,
                                                          .yScale = 1.0,
                                                          .onComplete = [this] {
                                                            if (slowTime_ > 1) delay(kClockBackDelayMs, [this] {
                                                                if (slowTime_ > 1) showClock();
                                                              });
                                                          }});
                                     }});
                }));
}

void IngameScene::showClock() {
  // The seconds actually left (a resumed game may have fewer than a full slow time).
  updateClock(std::to_string(slowTime_ > 0 ? slowTime_ : levels::kSlowTimeSeconds));
  // Aligned at the left just to learn the x where the clock will rest. Below, its right edge is
  // put on the same line, so it starts one width further left: with pLevel_ at 100 and a width of
  // 60, it slides from 40 to 100.
  Widget::align(*clockView_, Edges::fromMap({{"left", pLevel_}}));
  const double home = clockView_->x();
  clockView_->setVisible(false);
  levelView_->setVisible(true);
  levelView_->setAlpha(1);
  Widget::align(*clockView_, Edges::fromMap({{"right", pLevel_}}));
  const double width = contentWidthOf(*clockView_);
  // One after the other: the level moves out to the right and fades, and its completion hides it
  // and lets the clock slide in.
  tween(*levelView_, {.time = kSwapMs,
                     .transition = engine::easing::inQuad,
                     .x = levelView_->x() + width,
                     .alpha = 0.01,
                     .onComplete = [this, home] {
                       levelView_->setVisible(false);
                       clockView_->setVisible(true);
                       clockView_->setAlpha(0.01);
                       tween(*clockView_, {.time = kSwapMs, .transition = engine::easing::outQuad, .x = home, .alpha = 1.0});
                     }});
}

// The reverse of showClock(): the resting x is measured first, then the level is moved one width
// to the left, to slide in once the clock has gone.
void IngameScene::hideClock() {
  Widget::align(*levelView_, Edges::fromMap({{"left", pLevel_}}));
  const double home = levelView_->x();
  levelView_->setVisible(false);
  Widget::align(*levelView_, Edges::fromMap({{"right", pLevel_}}));
  if (!clockView_->isVisible()) {
    // Nothing to swap out: the level simply comes back home.
    levelView_->setX(home);
    levelView_->setVisible(true);
    levelView_->setAlpha(1);
    return;
  }
  clockView_->setAlpha(1);
  const double width = contentWidthOf(*levelView_);
  tween(*clockView_, {.time = kSwapMs,
                     .transition = engine::easing::inQuad,
                     .x = clockView_->x() + width,
                     .alpha = 0.01,
                     .onComplete = [this, home] {
                       clockView_->setVisible(false);
                       levelView_->setVisible(true);
                       levelView_->setAlpha(0.01);
                       tween(*levelView_, {.time = kSwapMs, .transition = engine::easing::outQuad, .x = home, .alpha = 1.0});
                     }});
}

void IngameScene::startSlowTime(int seconds) {
  // A second clock while one runs: the new countdown replaces the old one, and
  // the clock already on its way in (or shown) stays.
  const bool running = slowTime_ > 0;
  slowTime_ = seconds;
  if (running) {
    updateClock(std::to_string(slowTime_));
  } else {
    showClock();
  }
  timerBar_->setColor("x");
}

void IngameScene::endSlowTime() {
  // Nothing to undo, as when gameOver() has already taken the clock away.
  if (slowTime_ == 0 && !clockView_->isVisible()) return;
  hideClock();
  slowTime_ = 0;
  // Colour changes during slow time did not reach the bar, so the current colour is asked for now.
  if (game_) timerBar_->setColor(game_->currentColor());
}

// --- the state a script reads ---------------------------------------------------------

engine::Json IngameScene::dumpState() const {
  engine::Json out = engine::Json::object();
  out["mode"] = gameMode_;
  out["playing"] = playing_;
  out["pauseReason"] = pauseReason_ ? engine::Json(pauseReasonText(*pauseReason_)) : engine::Json(nullptr);
  out["level"] = level_;
  out["slowTime"] = slowTime_;
  // "board" is the score the model counts, "displayed" what the score view holds.
  out["score"] = {{"board", game_ ? game_->score() : 0}, {"displayed", score()}};
  engine::Json board = nullptr;
  if (gameBoard_) {
    const GameBoard& b = *gameBoard_;
    board = engine::Json::object();
    board["color"] = game_ ? game_->currentColor() : b.currentColor();
    board["next"] = game_ ? engine::Json(game_->nextColor()) : engine::Json("");
    board["forced"] = game_ ? game_->forcedCount() : 0;
    board["chain"] = game_ ? game_->chain() : 0;
    board["isOver"] = game_ && game_->isOver();
    board["guideShown"] = b.guideShown();
    board["danger"] = b.danger().isOn();
    engine::Json columns = engine::Json::array();
    for (int c = 1; c <= b.numColumns(); ++c) {
      // The x of each column's centre on screen, rounded to one decimal: 123.456 becomes 123.5.
      // Rows and columns are counted from 1.
      columns.push_back(std::round(b.localToContent(b.boardToScreen(1, c).x, 0).x * 10) / 10);
    }
    board["columns"] = std::move(columns);
    // The y of each row's centre, so that a script can tap a cell (a bonus or a clock).
    engine::Json rows = engine::Json::array();
    for (int r = 1; r <= b.numRows(); ++r) {
      rows.push_back(std::round(b.localToContent(0, b.boardToScreen(r, 1).y).y * 10) / 10);
    }
    board["rows"] = std::move(rows);
    // The foot row, where only a travelling shot passes.
    board["aimY"] = std::round(b.localToContent(0, b.boardToScreen(b.numRows(), 1).y).y * 10) / 10;
    engine::Json grid = engine::Json::array();
    for (int r = 1; r <= b.numRows(); ++r) {
      engine::Json row = engine::Json::array();
      for (int c = 1; c <= b.numColumns(); ++c) {
        // A place outside the grid is treated like an empty cell and written as null, so each row
        // has the same length.
        const CellPtr& cell = b.grid().contains(r, c) ? b.grid().get(r, c) : nullptr;
        if (!cell) {
          row.push_back(nullptr);
          continue;
        }
        row.push_back({{"color", cell->color},
                       {"bonus", cell->bonus ? engine::Json(*cell->bonus) : engine::Json(nullptr)},
                       {"ice", cell->isBlocked ? engine::Json(*cell->isBlocked) : engine::Json(nullptr)}});
      }
      grid.push_back(std::move(row));
    }
    board["grid"] = std::move(grid);
  }
  out["board"] = std::move(board);
  out["texts"] = textsOnScreen(app().stage());
  // Kept to three decimals: 0.12345 becomes 0.123.
  out["timerBar"] = {{"progress", std::round(timerBar_->getProgress() * 1000) / 1000},
                     {"speed", timerBar_->getSpeed()},
                     {"speedScale", timerBar_->getSpeedScale()},
                     {"color", timerBar_->activeBar()->displayState()},
                     {"pulse", timerBar_->isPulsing()}};
  return out;
}

}  // namespace tintara
