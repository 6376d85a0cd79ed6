#pragma once
// The runtime: frame stepping and the per-frame, key and system listeners.
//
// step(now) runs one frame in this fixed order:
//   1. delayed calls that are due (Timer),
//   2. tweens (Transition),
//   3. sprite animations (Display),
//   4. the engine's own frame work (audio completions),
//   5. the per-frame ("enterFrame") listeners, with the frame's time in ms.
// Listeners added during a dispatch are called from the next one on; removed
// ones are not called again.
#include <functional>

#include "engine/Events.h"
#include "engine/Subscription.h"

namespace engine {

class Clock;
class Display;
class Timer;
class Transition;

using FrameListener = std::function<void(const FrameEvent&)>;
using KeyListener = std::function<bool(const KeyEvent&)>;        // true: handled
using SystemListener = std::function<bool(const SystemEvent&)>;  // true: handled

class Runtime {
 public:
  Runtime(const Clock& clock, Timer& timer, Transition& transition, Display& display, int frameRate = 60);

  const Clock& clock() const { return clock_; }
  // Time of the current frame (ms since start).
  double timeMs() const { return now_; }
  long frameCount() const { return frames_; }
  int frameRate() const { return frameRate_; }
  double frameMs() const { return 1000.0 / frameRate_; }

  [[nodiscard]] Subscription addEnterFrame(FrameListener fn);
  [[nodiscard]] Subscription addKeyListener(KeyListener fn);
  [[nodiscard]] Subscription addSystemListener(SystemListener fn);

  // Key listeners in the order added; the first that returns true stops it.
  bool dispatchKey(const KeyEvent& event);
  bool dispatchSystem(const SystemEvent& event);

  // Step 4 above.
  void setEngineWork(std::function<void()> work) { engineWork_ = std::move(work); }

  // One frame at the clock's time.
  void step();
  // One frame at the given time (never earlier than the last one).
  void stepTo(double nowMs);
  // The earliest time at which a step would do anything: the next frame
  // while per-frame listeners, running tweens or playing sprites exist, else
  // the next due call or tween start (infinity: nothing waits on time).
  double nextWorkMs() const;

 private:
  const Clock& clock_;
  Timer& timer_;
  Transition& transition_;
  Display& display_;
  int frameRate_;
  double now_ = 0;
  long frames_ = 0;
  std::function<void()> engineWork_;
  ListenerList<FrameListener> frame_;
  ListenerList<KeyListener> keys_;
  ListenerList<SystemListener> system_;
};

}  // namespace engine
