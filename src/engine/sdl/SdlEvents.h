#pragma once
// Turns SDL events into the engine's: mouse and fingers into touches, Escape,
// Backspace and the Android back key into "back", window and application
// events into system events, the window's close into an exit request.
#include <cstdint>
#include <map>

#include "engine/Events.h"
#include "engine/Geometry.h"

union SDL_Event;

namespace engine {

class Engine;

class SdlEventPump {
 public:
  explicit SdlEventPump(Engine& engine) : engine_(engine) {}
  // Handles every event that is waiting.
  void poll();
  void handle(const SDL_Event& event);

 private:
  int touchId(std::int64_t finger);
  void touch(TouchPhase phase, double x, double y, int id);
  Point fingerToContent(std::uint32_t windowId, float x, float y) const;
  void suspend();
  void resume();
  Engine& engine_;
  bool mouseDown_ = false;
  bool suspended_ = false;
  std::map<std::int64_t, int> fingers_;
  int nextFinger_ = 1;
};

}  // namespace engine
