#include "engine/Engine.h"

#include <SDL.h>

#include <algorithm>
#include <stdexcept>

#include "engine/Log.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioDevice.h"
#include "engine/sdl/SdlEvents.h"
#include "engine/system/System.h"

namespace engine {

Engine::Engine(EngineOptions options) : options_(std::move(options)) {
  if (options_.headless) {
    auto manual = std::make_unique<ManualClock>();
    manualClock_ = manual.get();
    clock_ = std::move(manual);
    // Headless runs never start a browser; the System still records the link.
    if (!options_.system.urlHandler) options_.system.urlHandler = [](const std::string&) { return true; };
  } else {
    auto system = std::make_unique<SystemClock>();
    systemClock_ = system.get();
    clock_ = std::move(system);
    openWindow();  // settles the content size before the stage is made
  }
  options_.width = std::max(1, options_.width);
  options_.height = std::max(1, options_.height);

  system_ = std::make_unique<System>(options_.system);
  ctx_ = std::make_shared<DisplayContext>();
  ctx_->resourceDirectory = system_->resourceDirectory();
  stage_ = std::make_unique<Stage>(ctx_, options_.width, options_.height);
  display_ = std::make_unique<Display>(ctx_, *stage_);
  timer_ = std::make_unique<Timer>();
  transition_ = std::make_unique<Transition>();
  runtime_ = std::make_unique<Runtime>(*clock_, *timer_, *transition_, *display_, options_.frameRate);
  composer_ = std::make_unique<Composer>(*display_, *transition_, *stage_);
  alerts_ = std::make_unique<Alerts>(*display_, *stage_);
  system_->setTextureMemoryProvider([d = display_.get()] { return d->textureMemoryBytes(); });

  const Clock* clock = clock_.get();
  audio_ = std::make_unique<Audio>(options_.headless ? makeRecordingAudioDevice() : makeMixerAudioDevice(),
                                   [clock] { return clock->nowMs(); });
  runtime_->setEngineWork([a = audio_.get()] { a->update(); });

  if (window_) {
    SDL_Renderer* r = nullptr;
    if (!options_.forceSoftwareRenderer) r = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (!r) {
      if (!options_.forceSoftwareRenderer) log(std::string("Engine: no accelerated renderer: ") + SDL_GetError());
      r = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!r) throw std::runtime_error(std::string("Engine: no renderer: ") + SDL_GetError());
    SDL_RenderSetLogicalSize(r, options_.width, options_.height);
    renderer_ = std::make_unique<Renderer>(r, true);
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(r, &info);
    log(std::string("Engine: renderer ") + (info.name ? info.name : "?"));
  }
}

Engine::~Engine() {
  // Scenes and dialogs go first: their objects may hold sounds and pictures.
  alerts_.reset();
  composer_.reset();
  audio_.reset();
  renderer_.reset();
  if (window_) {
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }
}

std::unique_ptr<Engine> Engine::createHeadless(int width, int height, EngineOptions options) {
  options.width = width;
  options.height = height;
  options.headless = true;
  return std::make_unique<Engine>(std::move(options));
}

void Engine::openWindow() {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    throw std::runtime_error(std::string("Engine: no video: ") + SDL_GetError());
  if (options_.width <= 0 || options_.height <= 0) {
    // Portrait, 9:16, as tall as the display allows.
    SDL_Rect usable{0, 0, 720, 1280};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, 720, 1280};
    int h = std::max(320, usable.h * 9 / 10);
    int w = h * 9 / 16;
    if (w > usable.w) {
      w = std::max(180, usable.w * 9 / 10);
      h = w * 16 / 9;
    }
    options_.width = w;
    options_.height = h;
  }
  window_ = SDL_CreateWindow(options_.windowTitle.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options_.width,
                             options_.height, SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
  if (!window_) {
    const std::string why = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    throw std::runtime_error("Engine: can not open a window: " + why);
  }
  // Resized, the window letterboxes the content (the renderer's logical size).
  SDL_SetWindowMinimumSize(window_, std::max(1, options_.width / 4), std::max(1, options_.height / 4));
}

void Engine::step() { runtime_->step(); }

void Engine::render() {
  if (!renderer_) {
    renderer_ = Renderer::createOffscreen(options_.width, options_.height);
    if (!renderer_) return;
  }
  renderer_->render(*stage_);
}

bool Engine::screenshot(const std::string& path) {
  render();
  if (!renderer_) return false;
  const bool ok = renderer_->saveScreenshot(path);
  if (window_) renderer_->present();
  return ok;
}

bool Engine::injectTouch(TouchEvent event) {
  event.timeMs = runtime_->timeMs();
  return stage_->dispatchTouch(event);
}

bool Engine::injectKey(const KeyEvent& event) {
  if (event.keyName == "back" && alerts_->isShowing()) {
    if (event.phase == "up") alerts_->handleBack();
    return true;
  }
  return runtime_->dispatchKey(event);
}

bool Engine::injectSystem(SystemEvent event) {
  // Every event is passed on (the window's pump already drops repeats).
  if (event.type == SystemEventType::Suspend) {
    stage_->cancelAllTouches(runtime_->timeMs());
    const bool handled = runtime_->dispatchSystem(event);
    // The game hears of it first, then time and sound stop.
    suspended_ = true;
    if (systemClock_) systemClock_->pause();
    audio_->setPaused(true);
    return handled;
  }
  if (event.type == SystemEventType::Resume) {
    suspended_ = false;
    if (systemClock_) systemClock_->resume();
    audio_->setPaused(false);
  }
  return runtime_->dispatchSystem(event);
}

void Engine::requestExit(int status) { system_->requestExit(status); }
bool Engine::exitRequested() const { return system_->exitRequested(); }
int Engine::exitStatus() const { return system_->exitStatus(); }
bool Engine::openURL(const std::string& url) { return system_->openURL(url); }
void Engine::hideStatusBar() {
  system_->hideStatusBar();
  display_->hideStatusBar();
}

void Engine::setFullscreen(bool on) {
  if (window_ && SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    log(std::string("Engine: fullscreen not changed: ") + SDL_GetError());
    return;
  }
  fullscreen_ = on;
}

int Engine::run() {
  if (!window_) {
    log("Engine: run() needs the window back-end");
    return exitStatus();
  }
  SdlEventPump pump(*this);
  injectSystem(SystemEvent{SystemEventType::Start});
  const double frameMs = 1000.0 / std::max(1, options_.frameRate);
  double next = clock_->nowMs();
  while (!exitRequested()) {
    pump.poll();
    if (exitRequested()) break;
    if (suspended_) {
      // Nothing moves while suspended: wait for the event that resumes.
      SDL_WaitEventTimeout(nullptr, 100);
      next = clock_->nowMs();
      continue;
    }
    step();
    render();
    renderer_->present();
    // Sleep to the next frame: vsync does not throttle every renderer.
    next += frameMs;
    const double now = clock_->nowMs();
    if (next > now) {
      SDL_Delay(static_cast<Uint32>(next - now));
    } else if (now - next > 5 * frameMs) {
      next = now;  // far behind (a stall): do not try to catch up
    }
  }
  injectSystem(SystemEvent{SystemEventType::Exit});
  return exitStatus();
}

}  // namespace engine
