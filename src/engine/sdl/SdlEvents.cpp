#include "engine/sdl/SdlEvents.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "engine/Engine.h"

namespace engine {
namespace {
// Finger ids start at 1 (nextFinger_), so the mouse's 0 never meets a finger's.
constexpr int kMouseTouch = 0;

// Three keys share the name "back", so a handler needs to know only one. Other names are SDL's own
// in lower case: "A" becomes "a", and "Left Shift" becomes "left shift" with its space kept. A key
// SDL has no name for gives an empty string.
std::string keyName(SDL_Keycode key) {
  switch (key) {
    case SDLK_ESCAPE:
    case SDLK_BACKSPACE:
    case SDLK_AC_BACK: return "back";
    case SDLK_AC_HOME: return "home";
    case SDLK_MENU: return "menu";
    default: break;
  }
  std::string name = SDL_GetKeyName(key);
  // The unsigned char parameter matters: std::tolower is undefined for negative values, which the
  // bytes of a non-ASCII key name are where char is signed.
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  if (name == "return" || name == "keypad enter") return "enter";
  if (name == "page up") return "pageup";
  if (name == "page down") return "pagedown";
  return name;
}

const char* padButtonName(std::uint8_t button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return "pad_a";
    case SDL_CONTROLLER_BUTTON_B: return "pad_b";
    case SDL_CONTROLLER_BUTTON_X: return "pad_x";
    case SDL_CONTROLLER_BUTTON_Y: return "pad_y";
    case SDL_CONTROLLER_BUTTON_START: return "pad_start";
    case SDL_CONTROLLER_BUTTON_BACK: return "pad_back";
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return "pad_left";
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return "pad_right";
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return "pad_up";
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return "pad_down";
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return "pad_leftshoulder";
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return "pad_rightshoulder";
    default: return nullptr;
  }
}

// Between the two limits a direction keeps its state, so a stick trembling around one value does
// not press and release over and over.
constexpr int kStickDown = 16384;  // half way
constexpr int kStickUp = 10923;    // a third
}  // namespace

SdlEventPump::SdlEventPump(Engine& engine) : engine_(engine) {
  // Headless there is no first frame to wait for. Otherwise firstPresentMs is tested again by each
  // poll() until the start has been tried.
  if (engine_.isHeadless() || engine_.frameStats().firstPresentMs >= 0) startControllers();
}

// The attempt is noted before its result is known, so a failed start is not repeated by every
// poll(). controllers_ holds the result, and the destructor quits the subsystem only if it came up
// here.
void SdlEventPump::startControllers() {
  // SDL carries the community's controller mappings; SDL_GAMECONTROLLERCONFIG adds more.
  // Controllers plugged in before the start arrive as "added" events too.
  controllersTried_ = true;
  controllers_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

// The pads are closed first, while the subsystem they belong to is still up.
SdlEventPump::~SdlEventPump() {
  for (auto& [id, pad] : opened_) SDL_GameControllerClose(static_cast<SDL_GameController*>(pad));
  opened_.clear();
  if (controllers_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void SdlEventPump::key(const std::string& name, bool down) {
  engine_.injectKey(KeyEvent{name, down ? KeyPhase::Down : KeyPhase::Up});
}

// The device index is only a position in SDL's current list. The map uses the instance id instead,
// which stays with the pad while it is plugged in and is what the removal event carries.
void SdlEventPump::openController(int deviceIndex) {
  if (!SDL_IsGameController(deviceIndex)) return;
  SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
  if (!pad) return;
  const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
  if (opened_.count(id)) {
    SDL_GameControllerClose(pad);  // opened twice: SDL counts references
    return;
  }
  opened_[id] = pad;
  engine_.injectSystem(SystemEvent{SystemEventType::ControllerAdded});
}

// A removal for a pad that was never opened here, such as a joystick without a mapping, passes
// without an event.
void SdlEventPump::closeController(std::int32_t instanceId) {
  auto it = opened_.find(instanceId);
  if (it == opened_.end()) return;
  SDL_GameControllerClose(static_cast<SDL_GameController*>(it->second));
  opened_.erase(it);
  // A direction held on the stick that went away is released.
  stick(SDL_CONTROLLER_AXIS_LEFTX, 0);
  stick(SDL_CONTROLLER_AXIS_LEFTY, 0);
  engine_.injectSystem(SystemEvent{SystemEventType::ControllerRemoved});
}

// Sends keys only when the direction changes; axes other than the left stick's are ignored.
void SdlEventPump::stick(std::uint8_t axis, std::int16_t value) {
  const bool horizontal = axis == SDL_CONTROLLER_AXIS_LEFTX;
  if (!horizontal && axis != SDL_CONTROLLER_AXIS_LEFTY) return;
  int& state = horizontal ? stickX_ : stickY_;
  int next = state;
  // For a stick at rest, 13000 matches no branch and stays 0; 17000 gives 1; back at 13000 it is
  // still 1; at 10000 it is 0 again.
  if (value >= kStickDown) next = 1;
  else if (value <= -kStickDown) next = -1;
  else if (value > -kStickUp && value < kStickUp) next = 0;
  if (next == state) return;
  const char* negative = horizontal ? "pad_left" : "pad_up";
  const char* positive = horizontal ? "pad_right" : "pad_down";
  // The old direction is released before the new one is pressed, so a jump from -20000 to 20000 in
  // one event sends "pad_left" up and then "pad_right" down.
  if (state != 0) key(state < 0 ? negative : positive, false);
  state = next;
  if (state != 0) key(state < 0 ? negative : positive, true);
}

void SdlEventPump::poll() {
  // Started ahead of the loop, so the loop can already pick up the events the start puts in the
  // queue.
  if (!controllersTried_ && engine_.frameStats().firstPresentMs >= 0) startControllers();
  SDL_Event e;
  while (SDL_PollEvent(&e)) handle(e);
}

// Gives SDL's finger a small id on first sight. Ids are not reused: fingers 1 and 2 go down, the
// first lifts and touches again, and it comes back as 3, because handle() forgets a finger once it
// has lifted.
int SdlEventPump::touchId(std::int64_t finger) {
  auto it = fingers_.find(finger);
  if (it != fingers_.end()) return it->second;
  return fingers_[finger] = nextFinger_++;
}

void SdlEventPump::touch(TouchPhase phase, double x, double y, int id) {
  engine_.injectTouch(TouchEvent{.phase = phase, .x = x, .y = y, .id = id});
}

// Several SDL events can report the same departure (minimised, hidden, entering the background);
// the flag lets the engine see one Suspend, and then one Resume.
void SdlEventPump::suspend() {
  if (suspended_) return;
  suspended_ = true;
  // The engine cancels the touches that are down; what those fingers do
  // afterwards belongs to no touch.
  mouseDown_ = false;
  fingers_.clear();
  engine_.injectSystem(SystemEvent{SystemEventType::Suspend});
}

void SdlEventPump::resume() {
  if (!suspended_) return;
  suspended_ = false;
  engine_.injectSystem(SystemEvent{SystemEventType::Resume});
}

Point SdlEventPump::fingerToContent(std::uint32_t windowId, float x, float y) const {
  // Fingers come as shares of the window; a resized window letterboxes the
  // content, so they go through the renderer's logical mapping like the mouse.
  const double W = engine_.contentWidth(), H = engine_.contentHeight();
  Renderer* renderer = engine_.renderer();
  SDL_Window* window = SDL_GetWindowFromID(windowId);
  if (!window && renderer) window = SDL_RenderGetWindow(renderer->sdl());
  // A renderer of its own surface (the browser's page) has no mapping of the
  // window: the content fills the window 1:1.
  if (!renderer || !window || !SDL_RenderGetWindow(renderer->sdl())) return {x * W, y * H};
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window, &ww, &wh);
  float lx = 0, ly = 0;
  SDL_RenderWindowToLogical(renderer->sdl(), static_cast<int>(x * ww), static_cast<int>(y * wh), &lx, &ly);
  return {lx, ly};
}

void SdlEventPump::handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
      engine_.requestExit(0);
      break;
    case SDL_APP_WILLENTERBACKGROUND: suspend(); break;
    case SDL_APP_DIDENTERFOREGROUND: resume(); break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) suspend();
      // A hidden window (a browser tab in the background) stops like a minimised one;
      // one shown again since (a new window shows itself) is not away.
      if (e.window.event == SDL_WINDOWEVENT_HIDDEN) {
        SDL_Window* window = SDL_GetWindowFromID(e.window.windowID);
        if (!window || (SDL_GetWindowFlags(window) & SDL_WINDOW_HIDDEN)) suspend();
      }
      if (e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN) resume();
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) engine_.injectSystem(SystemEvent{SystemEventType::FocusLost});
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) engine_.injectSystem(SystemEvent{SystemEventType::FocusGained});
      // What the window showed may be gone: the next frame draws it all again.
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
          e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN)
        engine_.invalidate();
      break;
    case SDL_CONTROLLERDEVICEADDED: openController(e.cdevice.which); break;
    case SDL_CONTROLLERDEVICEREMOVED: closeController(e.cdevice.which); break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (const char* name = padButtonName(e.cbutton.button)) key(name, e.type == SDL_CONTROLLERBUTTONDOWN);
      break;
    case SDL_CONTROLLERAXISMOTION: stick(e.caxis.axis, e.caxis.value); break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      mouseDown_ = true;
      touch(TouchPhase::Began, e.button.x, e.button.y, kMouseTouch);
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
      touch(TouchPhase::Moved, e.motion.x, e.motion.y, kMouseTouch);
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
      mouseDown_ = false;
      touch(TouchPhase::Ended, e.button.x, e.button.y, kMouseTouch);
      break;
    case SDL_MOUSEWHEEL: {
      // Each notch is a press of "wheelup" or "wheeldown" (a few at most per event).
      int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
      const char* name = notches > 0 ? "wheelup" : "wheeldown";
      for (int i = 0; i < std::min(3, std::abs(notches)); ++i) {
        engine_.injectKey(KeyEvent{name, KeyPhase::Down, false});
        engine_.injectKey(KeyEvent{name, KeyPhase::Up, false});
      }
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      const TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                               : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                        : TouchPhase::Moved;
      const auto finger = static_cast<std::int64_t>(e.tfinger.fingerId);
      if (phase != TouchPhase::Began && !fingers_.count(finger)) break;
      const int id = touchId(finger);
      const Point at = fingerToContent(e.tfinger.windowID, e.tfinger.x, e.tfinger.y);
      touch(phase, at.x, at.y, id);
      if (phase == TouchPhase::Ended) fingers_.erase(finger);
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Held keys repeat on the game's own clock, not the system's.
      if (e.key.repeat) break;
      const KeyEvent k{keyName(e.key.keysym.sym), e.type == SDL_KEYDOWN ? KeyPhase::Down : KeyPhase::Up,
                       (e.key.keysym.mod & KMOD_ALT) != 0};
      const bool handled = engine_.injectKey(k);
      // An unhandled back key does what the platform does with it: leave.
      if (!handled && k.keyName == "back" && k.phase == KeyPhase::Up) engine_.requestExit(0);
      break;
    }
    default: break;
  }
}

}  // namespace engine
