#include "shell/Controls.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "ingame/IngameScene.h"
#include "ingame/MenuIngame.h"
#include "ingame/PlayControls.h"
#include "persistence/SettingManager.h"
#include "shell/HelpScene.h"
#include "ui/Focus.h"
#include "ui/PlayerSettings.h"
#include "ui/ScreenInventory.h"

namespace tintara {
namespace {

Controls* activeControls = nullptr;

constexpr double kHelpScrollMs = 150;
// Up and Down scroll the help pages by a quarter of the board.
constexpr double kHelpLine = 0.25;
// One notch of the mouse wheel: an eighth of the board.
constexpr double kWheelLine = 0.125;

bool repeats(Controls::Action a) {
  using A = Controls::Action;
  return a == A::Left || a == A::Right || a == A::Up || a == A::Down || a == A::Next;
}

}  // namespace

Controls::Action Controls::actionOf(const engine::KeyEvent& e) {
  const std::string& k = e.keyName;
  if (k == "enter" && e.alt) return Action::Fullscreen;
  if (k == "f11") return Action::Fullscreen;
  if (k == "left" || k == "a" || k == "pad_left") return Action::Left;
  if (k == "right" || k == "d" || k == "pad_right") return Action::Right;
  if (k == "up" || k == "pad_up") return Action::Up;
  if (k == "down" || k == "pad_down") return Action::Down;
  if (k == "enter" || k == "pad_a") return Action::Confirm;
  if (k == "space") return Action::Shoot;
  if (k == "tab" || k == "pad_x") return Action::NextColor;
  if (k == "b" || k == "pad_y") return Action::Highlight;
  if (k == "p" || k == "pad_start") return Action::Pause;
  if (k == "back" || k == "pad_b" || k == "pad_back") return Action::Back;
  if (k == "pageup") return Action::PageUp;
  if (k == "pagedown") return Action::PageDown;
  if (k == "wheelup") return Action::WheelUp;
  if (k == "wheeldown") return Action::WheelDown;
  return Action::None;
}

std::unique_ptr<Controls> Controls::install(engine::Engine& engine) {
  auto controls = std::make_unique<Controls>(engine);
  Controls* c = controls.get();
  c->keys_ = engine.runtime().addKeyListener([c](const engine::KeyEvent& e) { return c->onKey(e); });
  c->system_ = engine.runtime().addSystemListener([c](const engine::SystemEvent& e) { return c->onSystem(e); });
  // A finger or the mouse takes over from the keys: the ring goes until a key is used again.
  engine.stage().setTouchWatcher([](const engine::TouchEvent& e) {
    if (e.id == Focus::kTouchId || e.phase != engine::TouchPhase::Began || !Focus::instance().ringVisible()) return;
    Focus::instance().setRingVisible(false);
    Focus::instance().ringAround(std::nullopt);
  });
  // Frames are asked for only while there is something to follow (see arm), so a still
  // screen stays still.
  c->arm(kArmFrames);
  return controls;
}

Controls* Controls::active() { return activeControls; }

Controls::Controls(engine::Engine& engine) : engine_(engine) {
  activeControls = this;
  Focus::instance().reset();
}

Controls::~Controls() {
  engine_.stage().setTouchWatcher(nullptr);
  repeat_.cancel();
  watch_.cancel();
  if (activeControls == this) activeControls = nullptr;
  play_.reset();
}

PlayControls* Controls::play() {
  auto scene = std::dynamic_pointer_cast<IngameScene>(engine_.composer().currentScene());
  if (!scene || scene->isLeft()) {
    play_.reset();
    return nullptr;
  }
  if (!play_ || play_->scene() != scene.get()) play_ = std::make_unique<PlayControls>(scene);
  return play_.get();
}

Controls::Mode Controls::mode() {
  if (engine_.alerts().isShowing()) return Mode::Alert;
  auto scene = engine_.composer().currentScene();
  if (auto ingame = std::dynamic_pointer_cast<IngameScene>(scene); ingame && PlayControls::inPlay(*ingame))
    return Mode::Play;
  if (auto help = std::dynamic_pointer_cast<HelpScene>(scene);
      help && !help->locked() && popupsOnScreen(engine_.stage()).empty())
    return Mode::Help;
  return Mode::Menu;
}

void Controls::toggleFullscreen() {
  const bool on = !engine_.isFullscreen();
  engine_.setFullscreen(on);
  SettingManager::instance().set(PlayerSettings::kFullscreen, engine_.isFullscreen(), true);
}

void Controls::scrollHelp(double lines, int pages) {
  auto help = std::dynamic_pointer_cast<HelpScene>(engine_.composer().currentScene());
  if (!help || help->locked() || !help->listView()) return;
  NewList& list = *help->listView();
  const double now = list.listItems().y();
  // Presses quicker than the scroll go on from where the last one is heading.
  const double from = list.isSettling() && helpList_.lock().get() == &list ? helpTarget_ : now;
  double delta = 0;
  if (pages != 0) {
    // A page key lands the next (or previous) page's top, its title, on the board's top.
    const auto snap = list.rowSnapDelta(pages, from);
    if (!snap) return;
    delta = *snap;
  } else {
    engine::Bounds rows = list.listItems().contentBounds();
    rows.yMin += from - now;
    rows.yMax += from - now;
    // Positive lines move on through the help: the rows go up, never leaving a gap at either end.
    delta = -lines * (list.alignBottom() - list.alignTop());
    delta = std::max(delta, list.alignBottom() - rows.yMax);
    delta = std::min(delta, list.alignTop() - rows.yMin);
  }
  if (std::abs(delta) < 0.5) return;
  list.stop();
  helpList_ = std::static_pointer_cast<NewList>(list.shared_from_this());
  helpTarget_ = from + delta;
  list.listItems().setY(helpTarget_);
  list.scrollFrom(now, PlayerSettings::reducedMotion() ? 0 : kHelpScrollMs);
}

void Controls::pauseGame() {
  auto scene = std::dynamic_pointer_cast<IngameScene>(engine_.composer().currentScene());
  // As when the system suspends the game: an open bonus help already holds it.
  if (!scene || scene->isLeft() || !scene->playing() || scene->showResult() || scene->popupBonus()) return;
  scene->showPauseMenu();
}

void Controls::releaseHeld() {
  repeat_.cancel();
  heldKey_.clear();
  heldAction_ = Action::None;
  Focus::instance().cancelPress();
}

void Controls::step(Action action, Mode m) {
  Focus& focus = Focus::instance();
  if (m == Mode::Play) {
    if (PlayControls* p = play()) {
      if (action == Action::Left) p->aim(-1);
      if (action == Action::Right) p->aim(1);
    }
    return;
  }
  if (m == Mode::Help && (action == Action::Up || action == Action::Down)) {
    scrollHelp(action == Action::Up ? -kHelpLine : kHelpLine, 0);
    return;
  }
  switch (action) {
    case Action::Left: focus.moveBy(-1); break;
    case Action::Right:
    case Action::Next: focus.moveBy(1); break;
    case Action::Up: focus.moveRow(-1); break;
    case Action::Down: focus.moveRow(1); break;
    default: break;
  }
}

void Controls::hold(const std::string& key, Action action) {
  repeat_.cancel();
  heldKey_ = key;
  heldAction_ = action;
  // Delayed calls, not frames, so a loop that sleeps while nothing moves still wakes for them.
  repeat_ = engine_.timer().performWithDelay(kRepeatDelayMs, [this] {
    repeat_ = engine_.timer().performWithDelay(kRepeatMs, [this] { step(heldAction_, mode()); }, 0);
    step(heldAction_, mode());
  });
}

bool Controls::onPlayDown(const engine::KeyEvent& e, Action action) {
  PlayControls* p = play();
  if (!p) return false;
  switch (action) {
    case Action::Left:
    case Action::Right:
      hold(e.keyName, action);
      step(action, Mode::Play);
      return true;
    case Action::Up:
    case Action::Shoot: p->shoot(); return true;
    case Action::Confirm:
      if (!p->tapHighlight()) p->shoot();
      return true;
    case Action::NextColor: p->tapNextColor(); return true;
    case Action::Highlight: p->cycleHighlight(); return true;
    case Action::Pause: p->pause(); return true;
    default: return action != Action::None;
  }
}

std::optional<engine::Bounds> Controls::alertButton() {
  const auto buttons = engine_.alerts().buttonBounds();
  if (buttons.empty()) return std::nullopt;
  return buttons[std::min(alertIndex_, buttons.size() - 1)];
}

bool Controls::onAlertDown(Action action) {
  const auto buttons = engine_.alerts().buttonBounds();
  if (buttons.empty()) return true;
  Focus::instance().setRingVisible(true);
  const std::size_t n = buttons.size();
  alertIndex_ = std::min(alertIndex_, n - 1);
  switch (action) {
    case Action::Left:
    case Action::Up: alertIndex_ = (alertIndex_ + n - 1) % n; break;
    case Action::Right:
    case Action::Down:
    case Action::Next:
    case Action::NextColor: alertIndex_ = (alertIndex_ + 1) % n; break;
    case Action::Confirm:
    case Action::Shoot: {
      // A tap on the button, as a finger gives it.
      const engine::Bounds b = buttons[alertIndex_];
      engine::TouchEvent t;
      t.x = (b.xMin + b.xMax) / 2;
      t.y = (b.yMin + b.yMax) / 2;
      t.id = Focus::kTouchId;
      t.phase = engine::TouchPhase::Began;
      engine_.injectTouch(t);
      t.phase = engine::TouchPhase::Ended;
      engine_.injectTouch(t);
      break;
    }
    default: break;
  }
  Focus::instance().ringAround(engine_.alerts().isShowing() ? alertButton() : std::nullopt);
  return true;
}

bool Controls::onDown(const engine::KeyEvent& e, Action action) {
  const Mode m = mode();
  if (m == Mode::Alert) return onAlertDown(action);  // the back key goes to the alert itself
  if (m == Mode::Play) return onPlayDown(e, action);
  Focus::instance().setRingVisible(true);
  // The ring is where the focus is before the next frame is drawn.
  struct Follow {
    ~Follow() { Focus::instance().update(true); }
  } follow;
  // Tab moves the focus on where there is no next colour to tap.
  if (action == Action::NextColor) action = Action::Next;
  if (repeats(action)) {
    hold(e.keyName, action);
    step(action, m);
    return true;
  }
  switch (action) {
    case Action::PageUp: scrollHelp(0, -1); return true;
    case Action::PageDown: scrollHelp(0, 1); return true;
    case Action::Confirm:
    case Action::Shoot: Focus::instance().pressDown(); return true;
    case Action::Pause: resumeGame(); return true;
    default: return action != Action::None;
  }
}

void Controls::resumeGame() {
  // P and Start on the pause menu press its resume button, so they toggle the pause.
  auto scene = std::dynamic_pointer_cast<IngameScene>(engine_.composer().currentScene());
  if (!scene || scene->isLeft() || !scene->menuIngame() || !scene->menuIngame()->isVisible()) return;
  const auto buttons = Focus::focusable(engine_.stage());
  const auto resume = scene->menuIngame()->btnResume();
  if (std::find(buttons.begin(), buttons.end(), resume) == buttons.end()) return;
  Focus::instance().focusOn(resume);
  Focus::instance().pressDown();
  Focus::instance().pressUp();
}

bool Controls::onUp(const engine::KeyEvent& e, Action action) {
  if (e.keyName == heldKey_) {
    repeat_.cancel();
    heldKey_.clear();
    heldAction_ = Action::None;
  }
  if ((action == Action::Confirm || action == Action::Shoot) && Focus::instance().isPressing()) {
    Focus::instance().pressUp();
    return true;
  }
  return action != Action::None && mode() != Mode::Alert;
}

void Controls::arm(int frames) {
  armed_ = std::max(armed_, frames);
  if (!frame_.active()) frame_ = engine_.runtime().addEnterFrame([this](const engine::FrameEvent&) { onFrame(); });
}

void Controls::watch() {
  // In keyboard use a popup may come up by itself (a result, a notice): a glance four
  // times a second wakes the frames when what the ring should stand on has changed.
  if (watch_.active() || !Focus::instance().ringVisible()) return;
  watch_ = engine_.timer().performWithDelay(kWatchMs, [this] {
    const std::string seen = glance();
    if (seen != lastGlance_) arm(kArmFrames);
    lastGlance_ = seen;
    if (!Focus::instance().ringVisible()) watch_.cancel();
  }, 0);
}

std::string Controls::glance() {
  const Mode m = mode();
  // Appended piece by piece: GCC 12 at -O3 warns falsely on ":" + text (-Wrestrict).
  std::string out = std::to_string(static_cast<int>(m));
  auto add = [&out](double v) {
    out.push_back(':');
    out.append(std::to_string(v));
  };
  if (m == Mode::Menu || m == Mode::Help) {
    if (auto b = Focus::instance().current()) {
      const engine::Bounds r = b->contentBounds();
      add(static_cast<double>(reinterpret_cast<std::uintptr_t>(b.get())));
      add(r.xMin);
      add(r.yMin);
      add(r.xMax);
      add(r.yMax);
    }
  } else if (m == Mode::Alert) {
    add(static_cast<double>(engine_.alerts().buttonBounds().size()));
  }
  return out;
}

bool Controls::onKey(const engine::KeyEvent& e) {
  if (Focus::instance().typeKey(e)) return true;
  // A driven game's own keys come before the play keys (any key ends the demo).
  if (mode() == Mode::Play) {
    if (auto ingame = std::dynamic_pointer_cast<IngameScene>(engine_.composer().currentScene());
        ingame && ingame->onDrivenKey(e))
      return true;
  }
  const Action action = actionOf(e);
  if (action == Action::None) return false;
  arm(kArmFrames);
  if (action == Action::Fullscreen) {
    if (e.phase == engine::KeyPhase::Down) toggleFullscreen();
    return true;
  }
  if (action == Action::WheelUp || action == Action::WheelDown) {
    // The mouse: the ring goes, as for a click; on the help pages a notch scrolls them.
    Focus::instance().setRingVisible(false);
    Focus::instance().ringAround(std::nullopt);
    if (e.phase == engine::KeyPhase::Down && mode() == Mode::Help) scrollHelp(action == Action::WheelUp ? -kWheelLine : kWheelLine, 0);
    return true;
  }
  if (action == Action::Back) {
    // The controller's back buttons are the back key.
    if (e.keyName != "back") return engine_.injectKey(engine::KeyEvent{"back", e.phase});
    if (e.phase == engine::KeyPhase::Down && mode() == Mode::Play) {
      if (PlayControls* p = play(); p && p->hasHighlight()) {
        p->dropHighlight();
        swallowBackUp_ = true;
        return true;
      }
    }
    if (e.phase == engine::KeyPhase::Up && swallowBackUp_) {
      swallowBackUp_ = false;
      return true;
    }
    // Every other back key goes on to the back-key router.
    return false;
  }
  if (e.phase == engine::KeyPhase::Down) return onDown(e, action);
  if (e.phase == engine::KeyPhase::Up) return onUp(e, action);
  return false;
}

bool Controls::onSystem(const engine::SystemEvent& e) {
  arm(kArmFrames);
  switch (e.type) {
    case engine::SystemEventType::FocusLost:
      // Keys held while the window goes are never released to it.
      releaseHeld();
      pauseGame();
      break;
    case engine::SystemEventType::ControllerRemoved:
      releaseHeld();
      pauseGame();
      break;
    case engine::SystemEventType::Suspend: releaseHeld(); break;
    default: break;
  }
  // The scenes hear of it as well.
  return false;
}

void Controls::onFrame() {
  SettingManager& settings = SettingManager::instance();
  if (!settingsApplied_ && settings.isLoaded()) {
    // Once the loading step has read them: the window and the mixer follow the settings,
    // also for a game started straight from the command line.
    settingsApplied_ = true;
    if (PlayerSettings::fullscreen() != engine_.isFullscreen()) engine_.setFullscreen(PlayerSettings::fullscreen());
    PlayerSettings::applySound();
  }
  const Mode m = mode();
  bool busy = !settingsApplied_;
  if (PlayControls* p = play()) {
    p->update();
    // A lit cell moves with its column: the ring follows it every frame.
    busy = busy || (m == Mode::Play && p->hasHighlight());
  }
  if (m != Mode::Play && play_) play_->dropHighlight();
  if (m == Mode::Alert) {
    // A new alert starts on its first button.
    if (!alertShown_) alertIndex_ = 0;
    alertShown_ = true;
    Focus::instance().ringAround(alertButton());
  } else {
    alertShown_ = false;
    Focus::instance().update(m == Mode::Menu || m == Mode::Help);
  }
  lastGlance_ = glance();
  watch();
  if (busy) armed_ = std::max(armed_, 1);
  if (--armed_ <= 0) {
    armed_ = 0;
    frame_.reset();
  }
}

engine::Json Controls::dumpFields() {
  engine::Json out = engine::Json::object();
  const Mode m = mode();
  std::string name = m == Mode::Menu || m == Mode::Help ? Focus::instance().currentName() : std::string();
  // Named as the dump lists an alert's buttons.
  if (m == Mode::Alert && alertButton())
    name = "alertButton" + std::to_string(std::min(alertIndex_, engine_.alerts().buttonBounds().size() - 1) + 1);
  out["focus"] = name.empty() ? engine::Json(nullptr) : engine::Json(name);
  if (PlayControls* p = play()) {
    auto at = p->highlighted();
    out["highlight"] = at ? engine::Json{{"row", at->first}, {"column", at->second}} : engine::Json(nullptr);
  }
  return out;
}

}  // namespace tintara
