#include "engine/Engine.h"

#include <SDL.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif
#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <tuple>

#include "base/FileReader.h"
#include "engine/Log.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/DeferredAudioDevice.h"
#include "engine/display/PictureCodec.h"
#include "engine/sdl/SdlEvents.h"
#include "engine/sdl/VideoInit.h"
#include "engine/system/System.h"
#ifdef __EMSCRIPTEN__
#include "engine/web/Browser.h"
#endif

namespace engine {

bool isSoftwareRasteriser(std::string_view glRenderer) {
  std::string name(glRenderer);
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const char* soft : {"llvmpipe", "softpipe", "swrast", "software rasterizer", "swiftshader"})
    if (name.find(soft) != std::string::npos) return true;
  return false;
}

namespace {

// True when the environment already says that GL would be drawn by the
// processor, so no GL context need be made to find out.
bool softwareGlByEnvironment() {
#ifdef __EMSCRIPTEN__
  // The page's file system has no /dev: the browser names its WebGL instead
  // (none at all draws on the 2D canvas).
  const std::string webgl = web::webglRenderer();
  if (webgl.empty() || isSoftwareRasteriser(webgl)) return true;
  return false;
#endif
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0)) return true;
  if (const char* v = std::getenv("LIBGL_ALWAYS_SOFTWARE"); v && *v && std::strcmp(v, "0") != 0) return true;
  if (const char* v = std::getenv("GALLIUM_DRIVER"); v && isSoftwareRasteriser(v)) return true;
  // No graphics device at all: whatever GL there is runs on the processor.
  std::error_code ec;
  return !std::filesystem::exists("/dev/dri", ec) || std::filesystem::is_empty("/dev/dri", ec);
}

// The GL renderer's name behind an accelerated SDL renderer ("" when not GL).
std::string glRendererName(SDL_Renderer* r) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(r, &info) != 0 || !info.name || std::strncmp(info.name, "opengl", 6) != 0) return {};
  using GetString = const unsigned char* (*)(unsigned int);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  constexpr unsigned int kGlRenderer = 0x1F01;
  const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
  return name ? reinterpret_cast<const char*>(name) : "";
}

// The icon the window manager shows for the window; a picture that cannot be read leaves it without.
void setWindowIcon(SDL_Window* window, const std::string& path) {
  FileRead file = readFile(path, FileKind::Resource);
  std::string error = file.error;
  SDL_Surface* icon = file.ok() ? decodePicture(file.bytes, error) : nullptr;
  if (!icon) {
    log("Engine: no window icon: " + error);
    return;
  }
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

double wallMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

Engine::Engine(EngineOptions options) : options_(std::move(options)) {
  createdMs_ = wallMs();
  if (options_.headless) {
    auto manual = std::make_unique<ManualClock>();
    manualClock_ = manual.get();
    clock_ = std::move(manual);
    // Headless runs never start a browser; the System still records the link.
    if (!options_.system.urlHandler) options_.system.urlHandler = [](const std::string&) { return true; };
    // Scaled pictures as SDL draws them by default (nearest), even after a
    // window of this process asked for smooth ones: SDL keeps hints per process.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  } else if (options_.fixedStep) {
    auto manual = std::make_unique<ManualClock>();
    manualClock_ = manual.get();
    clock_ = std::move(manual);
    openWindow();
  } else {
    auto system = std::make_unique<SystemClock>();
    systemClock_ = system.get();
    clock_ = std::move(system);
    openWindow();  // settles the content size before the stage is made
  }
  options_.width = std::max(1, options_.width);
  options_.height = std::max(1, options_.height);

  system_ = std::make_unique<System>(options_.system);
  textInput_ = std::make_unique<TextInput>(options_.width, options_.height);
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
  std::unique_ptr<AudioDevice> device;
  if (options_.headless) {
    device = makeRecordingAudioDevice();
  } else {
    // Opened once the first frame is on the screen (see frame()).
    auto deferred = std::make_unique<DeferredAudioDevice>([] { return makeMixerAudioDevice(); });
    deferredAudio_ = deferred.get();
    device = std::move(deferred);
  }
  audio_ = std::make_unique<Audio>(std::move(device), [clock] { return clock->nowMs(); });
  runtime_->setEngineWork([a = audio_.get()] { a->update(); });

  if (window_) createWindowRenderer();
  if (const char* path = std::getenv("TINTARA_FRAME_STATS"); path && *path && window_) {
    statsFile_ = std::fopen(path, "w");
    if (!statsFile_) log(std::string("Engine: can not write frame figures to ") + path);
  }
}

void Engine::createWindowRenderer() {
  RendererChoice choice = options_.forceSoftwareRenderer ? RendererChoice::Software : options_.renderer;
  if (choice == RendererChoice::Automatic && softwareGlByEnvironment()) choice = RendererChoice::Software;
  SDL_Renderer* r = nullptr;
  if (choice != RendererChoice::Software) {
    r = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!r) log(std::string("Engine: no accelerated renderer: ") + SDL_GetError());
    if (r && choice == RendererChoice::Automatic) {
      const std::string gl = glRendererName(r);
      if (isSoftwareRasteriser(gl)) {
        log("Engine: GL is drawn by the processor (" + gl + "): the software renderer draws instead");
        SDL_DestroyRenderer(r);
        r = nullptr;
      }
    }
  }
#ifdef __EMSCRIPTEN__
  // The page's canvas takes the software renderer's pixels straight from a
  // surface of its own.
  if (!r) renderer_ = Renderer::createForPage(options_.width, options_.height);
#endif
  if (!renderer_) {
    if (!r) r = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!r) throw std::runtime_error(std::string("Engine: no renderer: ") + SDL_GetError());
    SDL_RenderSetLogicalSize(r, options_.width, options_.height);
    renderer_ = std::make_unique<Renderer>(r, true);
  }
  r = renderer_->sdl();
  renderer_->token()->freesPictures = true;
  renderer_->setPartialRedraw(options_.partialRedraw && renderer_->isSoftware());
  ctx_->uploadTo = renderer_->token();
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  // The window's pixels are fresh shared memory: the first clear would fault
  // them in page by page. Mapped in on the side, they are ready by the first
  // frame; populating writes nothing, so drawing need not wait for it.
  if (SDL_Surface* surface = renderer_->isSoftware() ? SDL_GetWindowSurface(window_) : nullptr) {
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto pixels = reinterpret_cast<std::uintptr_t>(surface->pixels);
    const auto begin = pixels & ~(page - 1);
    const auto end = pixels + static_cast<std::uintptr_t>(surface->pitch) * static_cast<std::uintptr_t>(surface->h);
    prefault_ = std::thread([begin, end] { madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE); });
  }
#endif
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(r, &info);
  log(std::string("Engine: renderer ") + (info.name ? info.name : "?"));
}

Engine::~Engine() {
  if (prefault_.joinable()) prefault_.join();
  if (statsFile_) {
    writeStats(clock_->nowMs());
    std::fclose(statsFile_);
  }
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
#ifdef __GLIBC__
  // Pictures are large and short-lived (decoded, scaled, freed once uploaded):
  // kept out of the heap, their memory goes back to the system when freed
  // instead of staying behind as holes the heap cannot return.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  // The software renderer writes straight into the window's own pixels; SDL's
  // default on X11 would pass every frame through a GL texture instead.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Read when the video starts; a class given in the environment stands.
  setenv("SDL_VIDEO_X11_WMCLASS", options_.windowClass.c_str(), 0);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", options_.windowClass.c_str(), 0);
  if (initVideo() != 0) throw std::runtime_error(std::string("Engine: no video: ") + SDL_GetError());
  if (options_.width <= 0 || options_.height <= 0) {
    SDL_Rect usable{0, 0, 0, 0};
    const bool known = SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0;
    if (!known) usable = {0, 0, 0, 0};
    if (options_.fitWindow) {
      std::tie(options_.width, options_.height) = options_.fitWindow(usable.w, usable.h);
    } else {
      // Portrait, 9:16, as tall as the display allows.
      if (!known) usable = {0, 0, 720, 1280};
      int h = std::max(320, usable.h * 9 / 10);
      int w = h * 9 / 16;
      if (w > usable.w) {
        w = std::max(180, usable.w * 9 / 10);
        h = w * 16 / 9;
      }
      options_.width = w;
      options_.height = h;
    }
    options_.width = std::max(1, options_.width);
    options_.height = std::max(1, options_.height);
  }
#ifdef __EMSCRIPTEN__
  // The content size is the canvas's in device pixels, which the page chose and
  // shows at the screen's density through the canvas's box. Neither resizable
  // nor high-density: SDL then keeps the canvas at that size (a resize does not
  // clear it), and both renderers draw the content 1:1 onto it.
  const Uint32 flags = SDL_WINDOW_SHOWN;
#else
  const Uint32 flags = SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE;
#endif
  window_ = SDL_CreateWindow(options_.windowTitle.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options_.width,
                             options_.height, flags);
  if (!window_) {
    const std::string why = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    throw std::runtime_error("Engine: can not open a window: " + why);
  }
  if (!options_.windowIcon.empty()) setWindowIcon(window_, options_.windowIcon);
}

void Engine::step() { runtime_->step(); }

bool Engine::needsDraw() const { return !options_.drawOnDemand || ctx_->dirty; }

void Engine::invalidate() {
  ctx_->dirty = true;
  if (renderer_) renderer_->redrawAll();
}

bool Engine::frame() {
  const double t0 = wallMs();
  step();
  const double t1 = wallMs();
  ++stats_.steps;
  stats_.logicMs += t1 - t0;
  double frameMs = t1 - t0;
  if (!needsDraw()) {
    stats_.maxFrameMs = std::max(stats_.maxFrameMs, frameMs);
    if (frameMs > 1000.0 / 60) ++stats_.slowFrames;
    return false;
  }
  render();
  if (prefault_.joinable()) prefault_.join();
  const double t2 = wallMs();
  if (window_ && renderer_) renderer_->present();
  const double t3 = wallMs();
  ++stats_.draws;
  if (renderer_) {
    stats_.pixels += renderer_->stats().pixels;
    if (renderer_->stats().drewNothing) ++stats_.emptyDraws;
    else if (renderer_->stats().rects == 0) ++stats_.wholeDraws;
  }
  stats_.drawMs += t2 - t1;
  stats_.presentMs += t3 - t2;
  frameMs = t3 - t0;
  stats_.maxFrameMs = std::max(stats_.maxFrameMs, frameMs);
  if (frameMs > 1000.0 / 60) ++stats_.slowFrames;
  if (stats_.firstPresentMs < 0 && window_) {
    stats_.firstPresentMs = t3 - createdMs_;
    stats_.firstPresentAt = t3;
  }
  if (deferredAudio_ && window_) {
    deferredAudio_->open(clock_->nowMs());
    deferredAudio_ = nullptr;
  }
  return true;
}

double Engine::nextFrameMs(double lastFrameMs) const {
  const double frame = runtime_->frameMs();
  if (needsDraw()) return lastFrameMs + frame;
  const double work = std::min(runtime_->nextWorkMs(), audio_->nextCheckMs());
  if (work == std::numeric_limits<double>::infinity()) return work;
  // Frames stay on the grid they always had, so calls and tweens are seen at
  // the same frame times as when every frame is stepped.
  const double frames = std::max(1.0, std::ceil((work - lastFrameMs) / frame - 1e-6));
  return lastFrameMs + frames * frame;
}

void Engine::writeStats(double nowMs) {
  if (!statsFile_) return;
  const FrameStats& s = stats_;
  const FrameStats& w = statsWritten_;
  std::fprintf(statsFile_,
               "{\"t\": %.1f, \"at\": %.3f, \"steps\": %ld, \"draws\": %ld, \"logicMs\": %.3f, \"drawMs\": %.3f, "
               "\"presentMs\": %.3f, \"maxFrameMs\": %.3f, \"slowFrames\": %ld, \"firstPresentMs\": %.3f, "
               "\"firstPresentAt\": %.3f, \"wholeDraws\": %ld, \"emptyDraws\": %ld, \"pixels\": %ld, \"wakes\": %ld}\n",
               nowMs, wallMs(), s.steps - w.steps, s.draws - w.draws, s.logicMs - w.logicMs, s.drawMs - w.drawMs,
               s.presentMs - w.presentMs, s.maxFrameMs, s.slowFrames - w.slowFrames, s.firstPresentMs,
               s.firstPresentAt, s.wholeDraws - w.wholeDraws,
               s.emptyDraws - w.emptyDraws, s.pixels - w.pixels, s.wakes - w.wakes);
  std::fflush(statsFile_);
  statsWritten_ = s;
  stats_.maxFrameMs = 0;
  statsWritten_.maxFrameMs = 0;
  statsWrittenMs_ = nowMs;
}

void Engine::render() {
  ctx_->dirty = false;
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
    if (event.phase == KeyPhase::Up) alerts_->handleBack();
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
#ifdef __EMSCRIPTEN__
  // The page goes full screen, not SDL's canvas: the canvas keeps its pixels
  // and the page shows it whole within the screen.
  if (window_) {
    web::requestFullscreen(on);
    fullscreen_ = on;
    return;
  }
#endif
  if (!window_) {
    fullscreen_ = on;
    return;
  }
  if (on == fullscreen_) return;
  // Without a window manager nobody carries out a request for full screen (SDL
  // takes it as done and draws for a size the window never gets): a window
  // with no frame of any size (nothing decorates it) is sized to the display
  // by hand instead, frameless at its corner, and put back after.
  int top = 0, left = 0, bottom = 0, right = 0;
  const bool framed =
      SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0 && (top | left | bottom | right) != 0;
  const bool byHand = on ? !framed && !(SDL_GetWindowFlags(window_) & SDL_WINDOW_BORDERLESS) : byHandFullscreen_;
  if (byHand) {
    if (on) {
      SDL_Rect display{0, 0, 0, 0};
      if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &display) != 0) {
        log(std::string("Engine: fullscreen not changed: ") + SDL_GetError());
        return;
      }
      SDL_GetWindowPosition(window_, &windowedRect_.x, &windowedRect_.y);
      SDL_GetWindowSize(window_, &windowedRect_.w, &windowedRect_.h);
      SDL_SetWindowBordered(window_, SDL_FALSE);
      SDL_SetWindowPosition(window_, display.x, display.y);
      SDL_SetWindowSize(window_, display.w, display.h);
    } else {
      SDL_SetWindowBordered(window_, SDL_TRUE);
      SDL_SetWindowSize(window_, windowedRect_.w, windowedRect_.h);
      SDL_SetWindowPosition(window_, windowedRect_.x, windowedRect_.y);
    }
    byHandFullscreen_ = on;
  } else if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    log(std::string("Engine: fullscreen not changed: ") + SDL_GetError());
    return;
  }
  fullscreen_ = on;
  // Drawn for the new size at once, not at the window system's next word.
  invalidate();
}

bool Engine::isFullscreen() const {
#ifdef __EMSCRIPTEN__
  if (window_) return web::isFullscreen();
#endif
  return fullscreen_;
}

int Engine::run() {
  if (!window_) {
    log("Engine: run() needs the window back-end");
    return exitStatus();
  }
#ifdef __EMSCRIPTEN__
  return runInBrowser();
#endif
  SdlEventPump pump(*this);
  injectSystem(SystemEvent{SystemEventType::Start});
  const double frameMs = runtime_->frameMs();
  double next = clock_->nowMs();
  double last = next - frameMs;  // the frame grid: the last frame stepped
  if (!manualClock_ && !suspended_ && !exitRequested()) {
    // The first frame goes out before the window's first events are read (they
    // tell of its mapping and exposure, which draw it all again anyway) and
    // before what only a resize needs.
    frame();
    last = next;
    next = options_.drawOnDemand ? nextFrameMs(last) : last + frameMs;
  }
  // Resized, the window letterboxes the content (the renderer's logical size).
  SDL_SetWindowMinimumSize(window_, std::max(1, options_.width / 4), std::max(1, options_.height / 4));
  while (!exitRequested()) {
    if (manualClock_) {
      // A fixed step: each pass is one frame later, at once, as a headless run.
      pump.poll();
      if (exitRequested()) break;
      if (suspended_) {
        SDL_WaitEventTimeout(nullptr, 100);
        continue;
      }
      manualClock_->advance(frameMs);
      frame();
      continue;
    }
    ++stats_.wakes;
    SDL_PumpEvents();
    if (options_.drawOnDemand && !suspended_ && clock_->nowMs() - last >= frameMs &&
        SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) {
      // Idle frames were skipped: the latest ones are stepped before the events,
      // so they see the time (and start tweens and calls from it) as they would have.
      const double grid = last + std::floor((clock_->nowMs() - last) / frameMs) * frameMs;
      if (grid - last > 1.5 * frameMs) runtime_->stepTo(grid - frameMs);
      runtime_->stepTo(grid);
      last = grid;
    }
    pump.poll();
    if (exitRequested()) break;
    if (suspended_) {
      // Nothing moves while suspended: wait for the event that resumes.
      SDL_WaitEventTimeout(nullptr, 100);
      next = clock_->nowMs();
      last = next - frameMs;
      invalidate();
      continue;
    }
    double now = clock_->nowMs();
    if (now >= next) {  // never early: a call due at this frame must be seen in it
      // After skipped frames the one just before is stepped first: what this
      // frame's calls start then begins from the time it would have.
      if (next - last > 1.5 * frameMs) runtime_->stepTo(next - frameMs);
      frame();
      last = next;
      if (exitRequested()) break;
      if (statsFile_ && now - statsWrittenMs_ >= 1000) writeStats(now);
    }
    // The next frame with work on the frame grid (a stall skips the frames it
    // missed). An event may have changed something or started a tween.
    now = clock_->nowMs();
    if (now - last >= frameMs) last += std::floor((now - last) / frameMs) * frameMs;
    next = options_.drawOnDemand ? nextFrameMs(last) : last + frameMs;
    // Sleep until then or the next event; vsync does not throttle every
    // renderer. A still screen wakes once a second at most.
    const double wait = std::min(next - now, 1000.0);
    if (wait > 0) SDL_WaitEventTimeout(nullptr, static_cast<int>(std::ceil(wait)));
  }
  injectSystem(SystemEvent{SystemEventType::Exit});
  return exitStatus();
}

}  // namespace engine
