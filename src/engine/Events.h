#pragma once
// The event records of the engine. Custom events carry their fields as a small
// JSON object (plus an optional C++ payload); touch, key, system and frame
// events are typed structs because they are hot.
#include <any>
#include <string>
#include <nlohmann/json.hpp>

namespace engine {

class DisplayObject;
using Json = nlohmann::json;

struct Event {
  std::string name;
  DisplayObject* target = nullptr;  // valid while the event is dispatched
  Json fields = Json::object();
  std::any data{};  // C++ payload the fields cannot hold (a record, a pointer)
};

enum class TouchPhase { Began, Moved, Ended, Cancelled };
// "began", "moved", "ended", "cancelled"
const char* touchPhaseName(TouchPhase phase);

struct TouchEvent {
  TouchPhase phase = TouchPhase::Began;
  double x = 0;  // content coordinates
  double y = 0;
  double xStart = 0;  // where this touch began
  double yStart = 0;
  int id = 0;  // one id per finger
  double timeMs = 0;
  DisplayObject* target = nullptr;  // the object whose listener is called
  std::string_view phaseName() const { return touchPhaseName(phase); }
};

// Keys and controller buttons. Keyboard names are SDL's in lower case, with
// "back" (Escape, Backspace, the Android back key), "enter" (both Enter keys),
// "pageup" and "pagedown"; controller buttons are "pad_a", "pad_b", "pad_x",
// "pad_y", "pad_start", "pad_back", "pad_left", "pad_right", "pad_up",
// "pad_down" (the d-pad and the left stick alike).
enum class KeyPhase { Down, Up };
// "down", "up"
const char* keyPhaseName(KeyPhase phase);

struct KeyEvent {
  std::string keyName;  // "back", "home", "a", ...
  KeyPhase phase = KeyPhase::Down;
  bool alt = false;  // an Alt key was held
};

enum class SystemEventType { Start, Suspend, Resume, Exit, FocusLost, FocusGained, ControllerAdded, ControllerRemoved };
// "applicationStart", "applicationSuspend", "applicationResume", "applicationExit",
// "windowFocusLost", "windowFocusGained", "controllerAdded", "controllerRemoved"
const char* systemEventName(SystemEventType type);

struct SystemEvent {
  SystemEventType type = SystemEventType::Start;
  std::string_view name() const { return systemEventName(type); }
};

struct FrameEvent {
  double timeMs = 0;   // time of this frame since the engine started
  double deltaMs = 0;  // since the previous frame
  long frame = 0;      // frames stepped so far, this one included
};

struct TimerEvent {
  int count = 0;  // 1 on the first call
  double timeMs = 0;
};

}  // namespace engine
