#pragma once
// Desktop controls: the keyboard and game controllers. In play (the in-game
// scene with nothing over it) keys aim, shoot, tap the next colour, highlight
// the bonus and clock cells and pause; everywhere else the arrows move the
// focus among the buttons a touch can reach and Enter or Space presses the
// focused one. Escape (and the controller's B) stays the back key. F11 and
// Alt+Enter switch fullscreen; losing the window's focus, or the controller,
// during play pauses the game with its pause menu.
//
// Keys arrive before the back-key router, so that Escape can drop a highlight
// first; every other back key goes on to the router untouched.
#include <memory>
#include <optional>
#include <string>

#include "engine/Events.h"
#include "engine/Geometry.h"
#include "engine/Subscription.h"
#include "engine/anim/Timer.h"

namespace engine {
class Engine;
}

namespace tintara {

class PlayControls;

class Controls {
 public:
  // Held keys repeat after this delay, at this interval.
  static constexpr double kRepeatDelayMs = 300;
  static constexpr double kRepeatMs = 90;
  // Frames the controls follow the screen for after a key or an event.
  static constexpr int kArmFrames = 45;
  // How often the screen is glanced at between frames while keys are in use.
  static constexpr double kWatchMs = 250;

  enum class Action {
    None, Left, Right, Up, Down, Confirm, Shoot, NextColor, Highlight, Pause, Back, PageUp, PageDown, Fullscreen, Next,
    WheelUp, WheelDown
  };
  // The action of a key or controller button, as keys name them ("enter", "pad_a").
  static Action actionOf(const engine::KeyEvent& event);

  // Subscribes to the engine's keys, system events and frames. The key listener
  // must be added before the back-key router's.
  static std::unique_ptr<Controls> install(engine::Engine& engine);
  // The controls start-up installed, or null.
  static Controls* active();

  explicit Controls(engine::Engine& engine);
  ~Controls();
  Controls(const Controls&) = delete;
  Controls& operator=(const Controls&) = delete;

  bool onKey(const engine::KeyEvent& event);
  bool onSystem(const engine::SystemEvent& event);
  void onFrame();

  // What a script's dump adds: `focus` (the button Enter presses, or null) and,
  // in play, `highlight` ({row, column} or null).
  engine::Json dumpFields();

  // Whether the controls ask for frames now (only while something is to be followed).
  bool wantsFrames() const { return frame_.active(); }

  // The in-game scene's controls while it is shown, else null.
  PlayControls* play();
  void toggleFullscreen();

 private:
  enum class Mode { Play, Help, Menu, Alert };
  Mode mode();
  // One step of an action that repeats while held.
  void step(Action action, Mode mode);
  bool onDown(const engine::KeyEvent& event, Action action);
  bool onPlayDown(const engine::KeyEvent& event, Action action);
  void hold(const std::string& key, Action action);
  // Frames for the next `frames` at least (the per-frame listener is added when missing).
  void arm(int frames);
  void watch();
  // What the ring should stand on now, in a few words.
  std::string glance();
  bool onUp(const engine::KeyEvent& event, Action action);
  void releaseHeld();
  void pauseGame();
  void resumeGame();
  // By a share of the board (lines), or to the next or previous page's top (pages).
  void scrollHelp(double lines, int pages);
  // An engine alert: the arrows pick one of its buttons, Enter taps it.
  bool onAlertDown(Action action);
  std::optional<engine::Bounds> alertButton();

  engine::Engine& engine_;
  std::unique_ptr<PlayControls> play_;
  std::string heldKey_;
  Action heldAction_ = Action::None;
  engine::TimerHandle repeat_;
  engine::TimerHandle watch_;
  int armed_ = 0;
  std::string lastGlance_;
  // A back key that dropped the highlight: its release is swallowed too.
  bool swallowBackUp_ = false;
  bool settingsApplied_ = false;
  // Where the help pages are scrolling to.
  std::weak_ptr<class NewList> helpList_;
  double helpTarget_ = 0;
  std::size_t alertIndex_ = 0;
  bool alertShown_ = false;
  engine::Subscription keys_;
  engine::Subscription frame_;
  engine::Subscription system_;
};

}  // namespace tintara
