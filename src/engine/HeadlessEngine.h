#pragma once
// The test harness: a headless engine on a manual clock.
//
//   engine::HeadlessEngine h(720, 1280);
//   h.advance(150);        // steps frames of 1000/60 ms up to 150 ms later
//   h.tap(360, 640);       // "began" + "ended" at one point
//   h.pressBack();         // "back" down + up; true when handled
//   h.press("pad_a");      // any key or controller button, down + up
//   h.screenshot("x.png"); // software renderer into an off-screen surface
#include <memory>
#include <string>

#include "engine/Engine.h"

namespace engine {

class HeadlessEngine {
 public:
  HeadlessEngine(int width = 720, int height = 1280, EngineOptions options = {});
  ~HeadlessEngine();

  Engine& engine() { return *engine_; }
  Engine* operator->() { return engine_.get(); }
  double now() const;

  // Steps every frame that falls within the next `ms` (frames of 1000/60 ms).
  // Time not reaching a whole frame is kept for the next call.
  void advance(double ms);
  // The window loop's schedule on the manual clock: within the next `ms`,
  // steps only the frames with work (Engine::nextFrameMs) and draws only those
  // that change something, then steps the last whole frame if it was skipped,
  // so the engine's time is current as after advance().
  void advanceOnDemand(double ms);
  // Exactly n frames.
  void frames(int n);

  // Touches in content coordinates; true when a listener handled the touch.
  bool touch(TouchPhase phase, double x, double y, int id = 1);
  bool tap(double x, double y, int id = 1);
  // "began" at the start, "moved" every frame along the line, "ended" at the end.
  bool drag(double x1, double y1, double x2, double y2, double ms, int id = 1);
  bool key(const std::string& name, KeyPhase phase);
  bool pressBack();
  // A key or controller button ("left", "enter", "pad_a") down, then up.
  bool press(const std::string& name);
  // A controller plugged in or pulled out.
  bool controller(bool added);
  bool system(SystemEventType type);
  bool screenshot(const std::string& path) { return engine_->screenshot(path); }

 private:
  std::unique_ptr<Engine> engine_;
  double target_ = 0;  // manual time asked for so far
};

}  // namespace engine
