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
  o.setX(edge - o.localBox().xMin * o.xScale());
}
void placeCentreY(engine::DisplayObject& o, double y) {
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

constexpr double kLevelFlipMs = 300;
constexpr double kLevelFadeMs = 150;
constexpr double kSwapMs = 200;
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

Queue& IngameScene::bonusHelpQueue() { return *services().get<BonusHelpState>().queue; }

std::function<void()> IngameScene::guarded(std::function<void()> fn) {
  return [w = weak(), fn = std::move(fn)] {
    auto self = w.lock();
    if (self && !self->isLeft && fn) fn();
  };
}

engine::TimerHandle IngameScene::delay(double ms, std::function<void()> fn) {
  prune();
  // Owned by the view: the call goes with it, whatever the records say.
  auto handle = app().timer().performWithDelay(std::shared_ptr<engine::DisplayObject>(viewPtr()), ms, guarded(std::move(fn)));
  timers.push_back(handle);
  return handle;
}

engine::TweenHandle IngameScene::tween(engine::DisplayObject& target, engine::TweenParams params) {
  prune();
  if (params.onComplete) {
    params.onComplete = [w = weak(), fn = std::move(params.onComplete)](engine::DisplayObject& target) {
      auto self = w.lock();
      if (self && !self->isLeft) fn(target);
    };
  }
  auto handle = app().transition().to(target, std::move(params));
  transitions.push_back(handle);
  return handle;
}

// Finished calls and tweens leave the records, so that a long game does not grow them.
void IngameScene::prune() {
  if (timers.size() > 64) std::erase_if(timers, [](const engine::TimerHandle& h) { return !h.active(); });
  if (transitions.size() > 64) std::erase_if(transitions, [](const engine::TweenHandle& h) { return !h.active(); });
}

void IngameScene::cancelPending() {
  for (auto& t : timers) t.cancel();
  for (auto& t : transitions) t.cancel();
  timers.clear();
  transitions.clear();
}

// --- creation -------------------------------------------------------------------

void IngameScene::onCreate(const engine::SceneEvent& event) {
  timers.clear();
  transitions.clear();
  gameMode = "super";
  if (event.params.is_object()) {
    if (auto it = event.params.find("mode"); it != event.params.end() && it->is_string()) gameMode = it->get<std::string>();
  }
  if (!isGameMode(gameMode)) {
    engine::log("IngameScene: unknown mode " + gameMode + ", playing super");
    gameMode = "super";
  }
  driver_ = event.params.is_object() ? driverFor(event.params) : std::nullopt;
  if (driver_) drivenParams_ = event.params;
  if (driver_) gameMode = std::string(model::modeName(driver_->config.mode));
  buildLayout();
  buildLevelAndScore();
  buildPauseMenu();
  buildNextColor();
  buildTimerBar();
  createGameboard();
  buildResultPopup();
  ModeLabel::make(view(), *gui, gameMode, boardParams.top);
  keys_ = app().runtime().addKeyListener([w = weak()](const engine::KeyEvent& e) {
    auto self = w.lock();
    return self && !self->isLeft && self->onDrivenKey(e);
  });
  showLabel();
}

void IngameScene::buildLayout() {
  gui = ZephraUI::loadGUI({"IngameScene", {"IngameScene_hd", "IngameScene_sd"}});
  view().insert(gui);
  const double s = ds();
  auto top = gui->get("bg_top");
  auto bottom = gui->get("bg_bottom");
  auto left = gui->get("bg_left");
  auto right = gui->get("bg_right");
  boardParams.top = top->contentBounds().yMax - 11 * s;
  boardParams.bottom = bottom->contentBounds().yMin + 11 * s;
  const double sideHeight = left->contentBounds().height();
  if (sideHeight > 0) {
    const double factor = (boardParams.bottom - boardParams.top + 10 * s) / sideHeight;
    for (auto& side : {left, right}) {
      side->setYScale(side->yScale() * factor);
      Widget::align(*side, Edges::topLeft(boardParams.top - 5 * s, side->contentBounds().xMin));
    }
  }
  boardParams.left = left->contentBounds().xMax;
  boardParams.right = right->contentBounds().xMin;
  btnPause = gui->get<ActionButton>("btnPause");
  btnPause->addEventListener("performAction", [w = weak()](const engine::Event&) {
    if (auto self = w.lock(); self && !self->isLeft) self->showPauseMenu(PauseReason::User);
  });
}

void IngameScene::buildLevelAndScore() {
  const double s = ds();
  pLevel = gui->get("next_bg")->contentBounds().xMax;
  levelY_ = pointOf(*gui, "pLevel").y;
  pLevelX_ = pointOf(*gui, "pLevel").x;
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
  levelView = makeDisplay("level.png", levelNumber, 20);
  levelView->setName("levelView");
  clockView = makeDisplay("slowtime.png", clockNumber, 10);
  clockView->setName("clockView");
  level = 1;
  slowTime = 0;
  resetLevelView();

  const engine::Point scorePoint = pointOf(*gui, "pScore");
  scoreView = std::make_shared<ScoreView>(scorePoint.x, scorePoint.y);
  view().insert(scoreView);
  scoreView->setName("scoreView");
  setScore(0);
}

void IngameScene::buildPauseMenu() {
  menuIngame = Popup::create<MenuIngame>();
  // Named, so that a script finds them.
  menuIngame->btnResume()->setName("btnResume");
  menuIngame->btnMainmenu()->setName("btnMainmenu");
  menuIngame->addEventListener("onResume", [w = weak()](const engine::Event&) {
    if (auto self = w.lock(); self && !self->isLeft) self->onResume();
  });
  menuIngame->addEventListener("onQuit", [w = weak()](const engine::Event&) {
    auto self = w.lock();
    if (!self || self->isLeft) return;
    self->saveGame();
    self->endGame();
    self->onQuit();
  });
}

void IngameScene::buildNextColor() {
  nextColor = std::make_shared<NextColorCell>();
  view().insert(nextColor);
  const engine::Point p = pointOf(*gui, "pNext");
  centreOn(*nextColor, p.x, p.y);
  nextColor->setColor("r");
  nextColor->setCount(0);
  nextColor->addEventListener("onChangeColor", [w = weak()](const engine::Event&) {
    auto self = w.lock();
    if (!self || self->isLeft || !self->game_ || !self->playing || self->pauseReason) return;
    if (self->driver_) return self->playerInterrupts();
    self->showOutcomes(self->game_->tapNextColor());
  });
}

void IngameScene::buildTimerBar() {
  timerBar = TimerBar::create();
  view().insert(timerBar);
  const engine::Point p = pointOf(*gui, "pBar");
  centreOn(*timerBar, p.x, p.y);
  timerBar->setColor("r");
  timerBar->setProgress(0.5);
}

void IngameScene::createGameboard() {
  // A driven game is shown on its own grid, whatever this screen would hold.
  std::optional<GameBoard::Size> size;
  if (driver_) size = GameBoard::Size{driver_->config.columns, driver_->config.rows};
  gameBoard = GameBoard::create(boardParams, size);
  levelView->setVisible(true);
  view().insert(gameBoard);
  if (auto rect = gui->rect("pBoard")) {
    const engine::Point at = gui->localToContent(rect->x, rect->y);
    Widget::align(*gameBoard, Edges::topLeft(at.y, at.x));
  } else {
    Widget::align(*gameBoard, Edges::topLeft(boardParams.top, boardParams.left));
  }
  gameBoard->updatePosition();
  gameBoard->toBack();
  wireBoard();
  gameBoard->danger().setListener([bar = std::weak_ptr<TimerBar>(timerBar)](bool on) {
    if (auto b = bar.lock()) b->setPulse(on);
  });
  gameBoard->initTouchReceiver();
}

void IngameScene::wireBoard() {
  // The board's touches become the game's inputs while the game is played.
  GameBoard::Inputs inputs;
  inputs.shoot = [w = weak()](int column) {
    auto self = w.lock();
    if (!self || self->isLeft || !self->game_ || !self->playing || self->pauseReason) return;
    if (self->driver_) return self->playerInterrupts();
    self->showOutcomes(self->game_->shoot(column));
  };
  inputs.tapCell = [w = weak()](int row, int column) {
    auto self = w.lock();
    if (!self || self->isLeft || !self->game_ || !self->playing || self->pauseReason) return;
    if (self->driver_) return self->playerInterrupts();
    self->showOutcomes(self->game_->tapCell(row, column));
  };
  gameBoard->setInputs(std::move(inputs));
}

void IngameScene::buildResultPopup() {
  popupResult = Popup::create<PopupResult>();
  popupResult->addEventListener("onRetry", [w = weak()](const engine::Event&) {
    auto self = w.lock();
    if (!self || self->isLeft) return;
    self->showResult = false;
    if (self->driver_) {
      // A driven game plays again from its start: a fresh driver from the same parameters.
      auto again = self->drivenParams_ ? driverFor(*self->drivenParams_) : std::nullopt;
      if (!again) return self->goBackMain();
      self->driver_ = std::move(again);
    }
    self->resetGame();
    SoundManager::playBackgroundMusic("bgmingame");
  });
  popupResult->addEventListener("onQuit", [w = weak()](const engine::Event&) {
    auto self = w.lock();
    if (!self || self->isLeft) return;
    self->endGame();
    self->onQuit();
  });
  popupResult->addEventListener("onShare", [w = weak()](const engine::Event&) {
    if (auto self = w.lock(); self && !self->isLeft) self->onShare();
  });
}

// --- entering and leaving ----------------------------------------------------------

void IngameScene::onShow(const engine::SceneEvent& event) {
  if (event.phase != engine::ScenePhase::Did) return;
  SoundManager::playBackgroundMusic("bgmingame");
  playing = false;
  loadGame();
  enterTime = app().runtime().timeMs();
  Analytics::logEvent("PlayIngame", "Start", gameMode);
}

void IngameScene::onHide(const engine::SceneEvent& event) {
  if (event.phase == engine::ScenePhase::Will) {
    playTime = (app().runtime().timeMs() - enterTime) / 1000.0;
    Analytics::logEvent("PlayIngame", "End", gameMode, playTime);
    return;
  }
  // Left: nothing that was pending acts any more, and the next visit builds afresh.
  isLeft = true;
  cancelPending();
  endEffects();
  frame_.reset();
  keys_.reset();
  if (timerBar) timerBar->pause();
  app().composer().removeScene(kName);
  SettingManager::instance().save();
}

void IngameScene::onDestroy(const engine::SceneEvent&) {
  isLeft = true;
  cancelPending();
  endEffects();
  frame_.reset();
  // The popups live on the stage, outside the view: they go with the scene.
  if (popupBonus) popupBonus->removeSelf();
  popupBonus.reset();
  if (helpTaskDone_) std::exchange(helpTaskDone_, nullptr)();
  for (engine::DisplayObject* popup :
       {static_cast<engine::DisplayObject*>(menuIngame.get()), static_cast<engine::DisplayObject*>(popupResult.get())}) {
    if (popup) popup->removeSelf();
  }
  menuIngame.reset();
  popupResult.reset();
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
  const GameDataManager::Result result = GameDataManager::instance().getData(gameMode);
  if (result.modified) {
    NotificationOptions notice;
    notice.tittle = "Warning!";
    notice.message = "Saved data has been modified, do you want to start new game? ";
    notice.acceptAction = guarded([this] { startGame(); });
    notice.cancelAction = guarded([this] { goBackMain(); });
    Notification::show(std::move(notice));
    return;
  }
  startGame(result.record ? readSavedGame(*result.record) : std::nullopt);
}

void IngameScene::startGame(const std::optional<SavedGame>& record) {
  ++gameId_;
  if (!effects) newEffects();
  slowTime = 0;
  pauseReason.reset();
  model::Config config;
  config.mode = model::modeFromName(gameMode).value_or(model::Mode::Super);
  // From the shared generator, so that a seeded run plays the same game.
  config.seed = random()();
  config.columns = gameBoard->numColumns();
  config.rows = gameBoard->numRows();
  config.dropFall = gameBoard->dropFall();
  std::optional<model::Record> saved;
  if (driver_) {
    config = driver_->config;
    saved = driver_->resumed;
  }
  resumedFrom_ = nullptr;
  shots_ = 0;
  tally_ = GameTally{};
  if (record && !driver_) {
    SavedGame stored = *record;
    stored.mode = gameMode;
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
  gameBoard->showGame(nullptr);
  game_.emplace(config, saved);
  gameBoard->setAnimationSpeed(speed());
  gameBoard->showGame(&*game_);
  level = game_->level();
  clockView->setVisible(false);
  setLevel(level);
  timerBar->setColor(game_->currentColor());
  setScore(game_->score());
  playing = true;
  autosaveWaiting_ = false;
  lastAutosaveMs_ = app().runtime().timeMs();
  showOutcomes(game_->opening());
  lastFrameMs_.reset();
  carryMs_ = 0;
  frame_ = app().runtime().addEnterFrame([this](const engine::FrameEvent& e) { onFrame(e.timeMs); });
}

void IngameScene::onFrame(double timeMs) {
  if (isLeft || !game_ || !playing || pauseReason || game_->isOver()) {
    lastFrameMs_.reset();
    return;
  }
  const double dt = lastFrameMs_ ? std::max(0.0, timeMs - *lastFrameMs_) : 0;
  lastFrameMs_ = timeMs;
  carryMs_ += dt * speed();
  const double whole = std::floor(carryMs_);
  carryMs_ -= whole;
  auto keep = shared_from_this();
  if (whole > 0) {
    const auto ms = static_cast<model::Ms>(whole);
    showOutcomes(driver_ && driver_->frame ? driver_->frame(*game_, ms) : game_->advance(ms));
  }
  showTimer();
}

void IngameScene::showTimer() {
  if (!game_ || !timerBar) return;
  timerBar->setSpeed(game_->rowSpeed());
  timerBar->setSpeedScale(game_->rowSpeedScale());
  if (!game_->isOver()) timerBar->follow(game_->rowProgress(), playing && !game_->isPaused());
}

void IngameScene::showOutcomes(const model::Outcomes& outcomes) {
  if (!game_ || !gameBoard) return;
  auto keep = shared_from_this();
  gameBoard->play(outcomes);
  shots_ += model::countShots(outcomes);
  tally_.add(outcomes);
  bool changed = false;
  for (const auto& outcome : outcomes) {
    if (isLeft || !game_) return;
    std::visit(
        [&](const auto& e) {
          using E = std::decay_t<decltype(e)>;
          if constexpr (std::is_same_v<E, model::Colors>) {
            gameBoard->changeColor(e.current);
            nextColor->setColor(e.next);
            nextColor->setCount(e.forced);
            if (slowTime == 0) timerBar->setColor(e.current);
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
            level = e.level;
            showLevel(level);
          } else if constexpr (std::is_same_v<E, model::SlowTimeStarted>) {
            startSlowTime(e.seconds);
          } else if constexpr (std::is_same_v<E, model::SlowTimeTick>) {
            slowTime = e.seconds;
            updateClock(std::to_string(slowTime));
          } else if constexpr (std::is_same_v<E, model::SlowTimeEnded>) {
            endSlowTime();
          } else if constexpr (std::is_same_v<E, model::RowPushed>) {
            changed = true;
          } else if constexpr (std::is_same_v<E, model::GameOver>) {
            gameBoard->pause();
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
  if (pauseReason) return;
  // The game holds where it is: a shot in flight lands after the resume.
  if (game_) game_->pause();
  lastFrameMs_.reset();
  pauseReason = reason;
  showTimer();
  autosave(true);
}

void IngameScene::onResume() {
  if (!pauseReason) return;
  if (game_) game_->resume();
  lastFrameMs_.reset();
  pauseReason.reset();
  showTimer();
}

void IngameScene::showPauseMenu(PauseReason reason) {
  if (showResult || !playing || menuIngame->locked() || menuIngame->isVisible()) return;
  onPause(reason);
  menuIngame->show();
}

std::optional<bool> IngameScene::onKeyEvent() {
  if (!isLeft) showPauseMenu();
  return true;
}

std::optional<bool> IngameScene::onSystemEvent(const engine::SystemEvent& event) {
  if (isLeft) return false;
  if (event.type == engine::SystemEventType::Suspend) {
    // The player comes back to a paused game and resumes it on purpose.
    if (playing && !showResult) {
      // An open bonus help already holds the game; the menu would only cover it.
      if (!popupBonus) showPauseMenu();
      saveGame();
    }
  } else if (event.type == engine::SystemEventType::Exit) {
    if (playing && !showResult) saveGame();
    SettingManager::instance().save();
  }
  return false;
}

void IngameScene::saveGame() {
  // A game that is over (or gone) has nothing to resume; a driven one is not the player's.
  if (!game_ || game_->isOver() || showResult || driver_) return;
  const model::Record r = game_->snapshot();
  SavedGame game;
  game.mode = gameMode;
  game.level = r.level;
  game.score = r.score;
  game.progress = r.progress;
  game.boardData = r.board;
  game.slowTime = r.slowTime;
  game.color = r.color;
  GameDataManager::instance().saveData(makeSavedGameRecord(game));
}

void IngameScene::autosave(bool now) {
  if (isLeft || !playing || showResult || !game_ || game_->isOver() || driver_) return;
  if (now) {
    saveGame();
    lastAutosaveMs_ = app().runtime().timeMs();
    return;
  }
  if (autosaveWaiting_) return;
  autosaveWaiting_ = true;
  const double wait = lastAutosaveMs_ + kAutosaveMs - app().runtime().timeMs();
  delay(std::max(kAutosaveRestMs, wait), [this] {
    autosaveWaiting_ = false;
    // Between a shot and its rest the board is mid-move; its rest is what resumes well.
    const bool rested = game_ && game_->canShoot();
    const bool due = app().runtime().timeMs() - lastAutosaveMs_ >= kAutosaveMs;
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
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}
}  // namespace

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
  GameNetworkFunction::setReplayProvider(
      [text = std::move(text), mode = gameMode, score = replay.score](const std::string& m, int s) -> std::optional<std::string> {
        if (m != mode || s != score) return std::nullopt;
        return text;
      });
}

void IngameScene::gameOver(int finalScore) {
  timerBar->stop();
  playing = false;
  if (slowTime > 0) {
    slowTime = 0;
    hideClock();
  }
  timerBar->setSpeedScale(1);
  if (driver_) {
    // A driven game writes nothing: it goes on with the next one, or shows its result.
    if (driver_->next) {
      auto next = driverFor(*driver_->next);
      if (!next) return goBackMain();
      delay(0, [this, params = *driver_->next, next = std::move(*next)]() mutable {
        playDriven(std::move(next));
        drivenParams_ = std::move(params);
      });
      return;
    }
    showResult = true;
    SoundManager::playSound("gameover");
    openResult(finalScore, ScoreManager::instance().getHighScore(gameMode));
    return;
  }
  recordGame();
  const long long best = ScoreManager::instance().checkNewHighScore(gameMode, finalScore).previousBest;
  showResult = true;
  GameDataManager::instance().removeData(gameMode);
  const bool remind = RateReminder::addPlayCount(1);
  SoundManager::playSound("gameover");
  SoundManager::playBackgroundMusic("bgmgameover");
  if (remind) {
    RateReminder::showReminder(guarded([this, finalScore, best] { openResult(finalScore, best); }));
  } else {
    openResult(finalScore, best);
  }
}

void IngameScene::playDriven(GameDriver driver) {
  driver_ = std::move(driver);
  drivenParams_.reset();
  gameMode = std::string(model::modeName(driver_->config.mode));
  showResult = false;
  if (popupResult && popupResult->isVisible()) popupResult->hide();
  resetGame();
  showLabel();
}

void IngameScene::setSpeed(int value) {
  if (!driver_) return;
  driver_->speed = value >= 4 ? 4 : value >= 2 ? 2 : 1;
  if (gameBoard) gameBoard->setAnimationSpeed(driver_->speed);
}

bool IngameScene::onDrivenKey(const engine::KeyEvent& e) {
  if (!driver_) return false;
  const std::string& k = e.keyName;
  const bool speedKey = k == "1" || k == "2" || k == "4" || k == kSpeedDownKey || k == kSpeedUpKey;
  if (e.phase != engine::KeyPhase::Down) return speedKey;
  if (k == "1" || k == "2" || k == "4") {
    setSpeed(k[0] - '0');
    return true;
  }
  if (k == kSpeedDownKey || k == kSpeedUpKey) {
    const int now = speed();
    setSpeed(k == kSpeedUpKey ? now * 2 : std::max(1, now / 2));
    return true;
  }
  // The pause key pauses as usual; any other key of the player ends a demo.
  if (k == "back" || k == "p" || k == "pad_start") return false;
  if (driver_->endsOnPlayerInput && playing) {
    playerInterrupts();
    return true;
  }
  return false;
}

void IngameScene::playerInterrupts() {
  if (driver_ && driver_->endsOnPlayerInput) goBackMain();
}

void IngameScene::showLabel() {
  if (label_) label_->removeSelf();
  label_.reset();
  if (!driver_ || driver_->label.empty() || !gui) return;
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
  const engine::Bounds plate = gui->get("next_bg")->contentBounds();
  label_->setPosition(app().display().contentWidth() / 2, (plate.yMax + boardParams.top) / 2);
}

void IngameScene::openResult(long long finalScore, long long best) {
  popupResult->show({finalScore, best, ScoreManager::instance().isWritten()});
}

void IngameScene::onShare() {
  GameNetworkFunction::checkConnection(false, [w = weak()](bool reachable) {
    auto self = w.lock();
    if (!reachable || !self || self->isLeft || !self->popupResult) return;
    FacebookManager::shareScore(static_cast<double>(self->popupResult->total_score()), self->gameMode, [](const LoginResult& result) {
      if (!result.success && result.message) Toast::show({*result.message, std::vector<double>{255, 10, 10}, {}, {}});
    });
  });
}

void IngameScene::endGame() {
  frame_.reset();
  // What the old game left in flight (pops, the level flip, the clock's return) ends with it.
  cancelPending();
  endEffects();
  if (gameBoard) {
    gameBoard->pause();
    gameBoard->showGame(nullptr);
    gameBoard->removeSelf();
    gameBoard.reset();
  }
  game_.reset();
}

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
        auto self = w.lock();
        if (!self || self->isLeft) {
          args->taskCallback();
          return;
        }
        self->showBonusHelp(color, *args);
      },
      nullptr, "bonusHelp " + color);
}

void IngameScene::showBonusHelp(const std::string& color, TaskArgs& task) {
  auto done = task.taskCallback;
  // The player may have hidden this colour's help while it was waiting.
  if (!playing || PopupBonus::isHidden(color)) {
    done();
    return;
  }
  popupBonus = Popup::create<PopupBonus>(color);
  helpTaskDone_ = done;
  const bool pauses = !pauseReason;
  onPause();
  popupBonus->addEventListener("onClose", [w = weak(), pauses](const engine::Event&) {
    auto self = w.lock();
    if (!self) return;
    self->popupBonus.reset();
    if (!self->isLeft && pauses) self->onResume();
    if (self->helpTaskDone_) std::exchange(self->helpTaskDone_, nullptr)();
  });
  popupBonus->show();
}

// --- the score display and its pops ----------------------------------------------

void IngameScene::setScore(long long value) { scoreView->setScore(value); }

void IngameScene::addScore(long long points) { scoreView->addScore(points); }

long long IngameScene::score() const { return scoreView ? scoreView->value() : 0; }

void IngameScene::newEffects() {
  endEffects();
  popLayer = app().display().newGroup(&view());
  popLayer->setName("pops");
  effects = std::make_unique<ScoreEffects>(popLayer, scoreView);
  effects->setChainPlace(ChainDisplay::placeFor(*gui, boardParams.top, boardParams.right));
}

// The pops, banners and sparks of a game end with it.
void IngameScene::endEffects() {
  if (effects) effects->cancelAll();
  effects.reset();
  if (popLayer) popLayer->removeSelf();
  popLayer.reset();
}

void IngameScene::popsFor(const model::Scored& scored) {
  if (!effects || !gameBoard) return;
  // The board gives its own coordinates; the pops fly on the screen.
  const GameBoard::TextPosition p = gameBoard->findPositionForTransitionText(scored.cells);
  const engine::Point at = gameBoard->localToContent(p.x, p.y);
  effects->onScore(scored.score.normal, scored.score.bonus, scored.score.combo, at.x, at.y, popAreaOf(*gameBoard));
}

void IngameScene::showChainStep(const model::ChainStep& step) {
  if (!effects || !gameBoard || step.chain <= 1) return;
  const engine::Point p = gameBoard->boardToScreen(step.at.row, step.at.column);
  effects->showComboEffect(std::to_string(step.chain), "combo", p.y + gameBoard->y(), gameBoard);
}

void IngameScene::showBonusEffect(const model::BonusTriggered& bonus) {
  if (!effects || !gameBoard) return;
  const engine::Point p = gameBoard->boardToScreen(bonus.place.row, bonus.place.column);
  effects->showComboEffect(bonus.color, "bonus", p.y + gameBoard->y(), gameBoard);
  if (bonus.color == "o") playSpark(gameBoard->boardToScreen(bonus.sparkRow, 1).y - gameBoard->cellSize() / 2);
}

void IngameScene::playSpark(double y) {
  if (effects) effects->playSpark(y + (gameBoard ? gameBoard->y() : 0));
}

// --- levels, the clock and slow time -----------------------------------------------

void IngameScene::setLevel(int value) {
  levelNumber->setText(std::to_string(value));
  auto label = levelView->child(0);
  placeLeft(*levelNumber, label->x() + label->localBox().xMax * label->xScale() + 20 * ds());
}

void IngameScene::updateClock(const std::string& text) {
  clockNumber->setText(text);
  auto label = clockView->child(0);
  placeLeft(*clockNumber, label->x() + label->localBox().xMax * label->xScale() + 10 * ds());
  Widget::align(*clockView, Edges::fromMap({{"left", pLevelX_}}));
}

void IngameScene::resetLevelView() {
  levelView->setVisible(true);
  levelView->setAlpha(1);
  levelView->setScale(1);
  clockView->setVisible(false);
  setLevel(1);
  Widget::align(*levelView, Edges::fromMap({{"left", pLevel}}));
  placeCentreY(*levelView, levelY_);
  placeCentreY(*clockView, levelY_);
}

void IngameScene::showLevel(int value) {
  // While the clock stands in its place the level comes back through the swap below.
  if (!clockView->isVisible()) levelView->setVisible(true);
  SoundManager::playSound("level_up");
  if (!effects) return;
  effects->showLevelUp(guarded([this, value, game = gameId_] {
                  if (game != gameId_) return;
                  hideClock();
                  if (PlayerSettings::reducedMotion()) {
                    // Reduced motion: the number changes behind a short fade, not a flip.
                    tween(*levelView, {.time = kLevelFadeMs,
                                       .alpha = 0.01,
                                       .onComplete = [this, value] {
                                         setLevel(value);
                                         tween(*levelView, {.time = kLevelFadeMs, .alpha = 1.0, .onComplete = [this] {
                                                              if (slowTime > 1) delay(kClockBackDelayMs, [this] {
                                                                  if (slowTime > 1) showClock();
                                                                });
                                                            }});
                                       }});
                    return;
                  }
                  tween(*levelView, {.time = kLevelFlipMs,
                                     .transition = engine::easing::inOutQuad,
                                     .xScale = 0.01,
                                     .yScale = 2.0,
                                     .onComplete = [this, value] {
                                       setLevel(value);
                                       tween(*levelView, {.time = kLevelFlipMs,
                                                          .transition = engine::easing::inOutQuad,
                                                          .xScale = 1.0,
                                                          .yScale = 1.0,
                                                          .onComplete = [this] {
                                                            if (slowTime > 1) delay(kClockBackDelayMs, [this] {
                                                                if (slowTime > 1) showClock();
                                                              });
                                                          }});
                                     }});
                }));
}

void IngameScene::showClock() {
  // The seconds actually left (a resumed game may have fewer than a full slow time).
  updateClock(std::to_string(slowTime > 0 ? slowTime : levels::kSlowTimeSeconds));
  Widget::align(*clockView, Edges::fromMap({{"left", pLevel}}));
  const double home = clockView->x();
  clockView->setVisible(false);
  levelView->setVisible(true);
  levelView->setAlpha(1);
  Widget::align(*clockView, Edges::fromMap({{"right", pLevel}}));
  const double width = contentWidthOf(*clockView);
  tween(*levelView, {.time = kSwapMs,
                     .transition = engine::easing::inQuad,
                     .x = levelView->x() + width,
                     .alpha = 0.01,
                     .onComplete = [this, home] {
                       levelView->setVisible(false);
                       clockView->setVisible(true);
                       clockView->setAlpha(0.01);
                       tween(*clockView, {.time = kSwapMs, .transition = engine::easing::outQuad, .x = home, .alpha = 1.0});
                     }});
}

void IngameScene::hideClock() {
  Widget::align(*levelView, Edges::fromMap({{"left", pLevel}}));
  const double home = levelView->x();
  levelView->setVisible(false);
  Widget::align(*levelView, Edges::fromMap({{"right", pLevel}}));
  if (!clockView->isVisible()) {
    // Nothing to swap out: the level simply comes back home.
    levelView->setX(home);
    levelView->setVisible(true);
    levelView->setAlpha(1);
    return;
  }
  clockView->setAlpha(1);
  const double width = contentWidthOf(*levelView);
  tween(*clockView, {.time = kSwapMs,
                     .transition = engine::easing::inQuad,
                     .x = clockView->x() + width,
                     .alpha = 0.01,
                     .onComplete = [this, home] {
                       clockView->setVisible(false);
                       levelView->setVisible(true);
                       levelView->setAlpha(0.01);
                       tween(*levelView, {.time = kSwapMs, .transition = engine::easing::outQuad, .x = home, .alpha = 1.0});
                     }});
}

void IngameScene::startSlowTime(int seconds) {
  // A second clock while one runs: the new countdown replaces the old one, and
  // the clock already on its way in (or shown) stays.
  const bool running = slowTime > 0;
  slowTime = seconds;
  if (running) {
    updateClock(std::to_string(slowTime));
  } else {
    showClock();
  }
  timerBar->setColor("x");
}

void IngameScene::endSlowTime() {
  if (slowTime == 0 && !clockView->isVisible()) return;
  hideClock();
  slowTime = 0;
  if (game_) timerBar->setColor(game_->currentColor());
}

// --- the state a script reads ---------------------------------------------------------

engine::Json IngameScene::dumpState() const {
  engine::Json out = engine::Json::object();
  out["mode"] = gameMode;
  out["playing"] = playing;
  out["pauseReason"] = pauseReason ? engine::Json(pauseReasonText(*pauseReason)) : engine::Json(nullptr);
  out["level"] = level;
  out["slowTime"] = slowTime;
  out["score"] = {{"board", game_ ? game_->score() : 0}, {"displayed", score()}};
  engine::Json board = nullptr;
  if (gameBoard) {
    const GameBoard& b = *gameBoard;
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
  out["timerBar"] = {{"progress", std::round(timerBar->getProgress() * 1000) / 1000},
                     {"speed", timerBar->getSpeed()},
                     {"speedScale", timerBar->getSpeedScale()},
                     {"color", timerBar->activeBar()->displayState()},
                     {"pulse", timerBar->isPulsing()}};
  return out;
}

}  // namespace tintara
