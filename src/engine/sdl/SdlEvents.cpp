#include "engine/sdl/SdlEvents.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "engine/Engine.h"

namespace engine {
namespace {
constexpr int kMouseTouch = 0;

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
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  return name;
}
}  // namespace

void SdlEventPump::poll() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) handle(e);
}

int SdlEventPump::touchId(std::int64_t finger) {
  auto it = fingers_.find(finger);
  if (it != fingers_.end()) return it->second;
  return fingers_[finger] = nextFinger_++;
}

void SdlEventPump::touch(TouchPhase phase, double x, double y, int id) {
  engine_.injectTouch(TouchEvent{.phase = phase, .x = x, .y = y, .id = id});
}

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
  if (!renderer || !window) return {x * W, y * H};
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
      if (e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN) resume();
      break;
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
      if (e.key.repeat) break;
      const KeyEvent k{keyName(e.key.keysym.sym), e.type == SDL_KEYDOWN ? "down" : "up"};
      const bool handled = engine_.injectKey(k);
      // An unhandled back key does what the platform does with it: leave.
      if (!handled && k.keyName == "back" && k.phase == "up") engine_.requestExit(0);
      break;
    }
    default: break;
  }
}

}  // namespace engine
