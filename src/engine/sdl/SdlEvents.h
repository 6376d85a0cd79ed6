#pragma once
// Turns SDL events into the engine's: mouse and fingers into touches, Escape,
// Backspace and the Android back key into "back", window and application
// events into system events, the window's close into an exit request, game
// controllers (SDL's mapping database) into "pad_*" keys and their plugging
// into system events.
#include <cstdint>
#include <map>
#include <string>

#include "engine/Events.h"
#include "engine/Geometry.h"

union SDL_Event;

namespace engine {

class Engine;

class SdlEventPump {
 public:
  explicit SdlEventPump(Engine& engine);
  ~SdlEventPump();
  SdlEventPump(const SdlEventPump&) = delete;
  SdlEventPump& operator=(const SdlEventPump&) = delete;
  // Handles every event that is waiting. A window's controllers start with
  // the first poll after its first frame is on the screen, which they would
  // otherwise delay; those plugged in already arrive as "added" then.
  void poll();
  void handle(const SDL_Event& event);
  // The application goes to the background, or comes back (each told once).
  void suspend();
  void resume();

 private:
  int touchId(std::int64_t finger);
  void touch(TouchPhase phase, double x, double y, int id);
  Point fingerToContent(std::uint32_t windowId, float x, float y) const;
  void key(const std::string& name, bool down);
  void openController(int deviceIndex);
  void closeController(std::int32_t instanceId);
  void startControllers();
  // The left stick as a d-pad: a direction is down past half way, up again below a third.
  void stick(std::uint8_t axis, std::int16_t value);
  Engine& engine_;
  bool controllers_ = false;  // the controller subsystem is up
  bool controllersTried_ = false;
  std::map<std::int32_t, void*> opened_;  // SDL_GameController* by instance id
  int stickX_ = 0, stickY_ = 0;  // -1, 0, 1
  bool mouseDown_ = false;
  bool suspended_ = false;
  std::map<std::int64_t, int> fingers_;
  int nextFinger_ = 1;
};

}  // namespace engine
