/*
 * Turns touch, key and system event enums into string literals, which live for the whole program,
 * so the string_views that TouchEvent and SystemEvent build on them stay valid.
 */
#include "engine/Events.h"

namespace engine {

const char* touchPhaseName(TouchPhase phase) {
  switch (phase) {
    case TouchPhase::Began: return "began";
    case TouchPhase::Moved: return "moved";
    case TouchPhase::Ended: return "ended";
    case TouchPhase::Cancelled: return "cancelled";
  }
  return "?";
}

// Any value but Up gives "down"; there is no "?" fallback here.
const char* keyPhaseName(KeyPhase phase) { return phase == KeyPhase::Up ? "up" : "down"; }

const char* systemEventName(SystemEventType type) {
  switch (type) {
    case SystemEventType::Start: return "applicationStart";
    case SystemEventType::Suspend: return "applicationSuspend";
    case SystemEventType::Resume: return "applicationResume";
    case SystemEventType::Exit: return "applicationExit";
    case SystemEventType::FocusLost: return "windowFocusLost";
    case SystemEventType::FocusGained: return "windowFocusGained";
    case SystemEventType::ControllerAdded: return "controllerAdded";
    case SystemEventType::ControllerRemoved: return "controllerRemoved";
  }
  // With no default case above, compilers can warn when a new enumerator lacks a name.
  return "?";
}

}  // namespace engine
