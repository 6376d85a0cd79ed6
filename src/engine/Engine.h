#pragma once
// The engine: one of each service, handed to the game at start-up.
//
// Two back-ends, chosen once: headless (no window, no audio device, a manual
// clock advanced by hand, audio recorded; pictures are measured and drawn
// into an off-screen surface only for screenshots) and the SDL window.
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "engine/anim/Transition.h"
#include "engine/anim/Timer.h"
#include "engine/dialog/Alert.h"
#include "engine/display/Display.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Clock.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Composer.h"
#include "engine/system/System.h"
#include "engine/system/TextInput.h"

struct SDL_Window;

namespace engine {

class Audio;
class DeferredAudioDevice;

// Which SDL renderer draws the window. Automatic: the accelerated one, unless
// the only GL at hand is a software rasteriser (then SDL's own software
// renderer is faster and far lighter).
enum class RendererChoice { Automatic, Software, Accelerated };

struct EngineOptions {
  int width = 720;  // content size in pixels (the window's size)
  int height = 1280;
  bool headless = true;
  int frameRate = 60;
  SystemOptions system{};  // resource and documents directories, platform name...
  std::string windowTitle = "Tintara";
  // The window's class (X11 WM_CLASS, Wayland app id), which the desktop entry's
  // StartupWMClass names, and its icon (a picture file; empty: none).
  std::string windowClass = "tintara";
  std::string windowIcon{};
  bool forceSoftwareRenderer = false;  // the same as renderer = Software
  RendererChoice renderer = RendererChoice::Automatic;
  // A frame that changes nothing drawn is neither drawn nor presented, and the
  // window loop sleeps until the next event or the next due call or tween.
  bool drawOnDemand = true;
  // The software renderer in a window redraws and presents only the
  // rectangles that changed.
  bool partialRedraw = true;
  // Window back-end: a manual clock that each frame moves by one frame, so a
  // script runs as it does headless whatever the frames cost.
  bool fixedStep = false;
  // A window without a size (width or height 0) takes this size for the display's
  // usable area (0 x 0 when the display does not say); without it, 9:16 as tall as fits.
  std::function<std::pair<int, int>(int usableWidth, int usableHeight)> fitWindow{};
};

// What the window loop did, for measuring (times in ms of the system clock).
struct FrameStats {
  long steps = 0;  // frames stepped
  long draws = 0;  // frames drawn and presented
  double logicMs = 0, drawMs = 0, presentMs = 0;  // totals
  double maxFrameMs = 0;  // the longest step + draw + present
  long slowFrames = 0;  // frames over 1000/60 ms
  long wholeDraws = 0;  // draws of the whole screen
  long emptyDraws = 0;  // draws that found nothing changed on the screen
  long pixels = 0;  // area drawn, whole or in changed rectangles
  long wakes = 0;  // passes of the window loop (each wakes the process)
  double firstPresentMs = -1;  // since the engine was made
  double firstPresentAt = -1;  // on the monotonic clock (CLOCK_MONOTONIC, ms)
};

// A GL renderer name that means drawing on the processor (llvmpipe, softpipe, swrast).
bool isSoftwareRasteriser(std::string_view glRenderer);

class Engine {
 public:
  explicit Engine(EngineOptions options = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static std::unique_ptr<Engine> createHeadless(int width, int height, EngineOptions options = {});

  const EngineOptions& options() const { return options_; }
  bool isHeadless() const { return options_.headless; }
  double contentWidth() const { return options_.width; }
  double contentHeight() const { return options_.height; }

  Runtime& runtime() { return *runtime_; }
  Stage& stage() { return *stage_; }
  Display& display() { return *display_; }
  Transition& transition() { return *transition_; }
  Timer& timer() { return *timer_; }
  Composer& composer() { return *composer_; }
  Audio& audio() { return *audio_; }
  System& system() { return *system_; }
  Alerts& alerts() { return *alerts_; }
  // The field that takes typed text from the platform's keyboard, if any.
  TextInput& textInput() { return *textInput_; }
  // Null until the first draw when headless (made for screenshots).
  Renderer* renderer() { return renderer_.get(); }
  // Headless only (null in a window).
  ManualClock* manualClock() { return manualClock_; }
  // True between the system events "suspend" and "resume" (window back-end:
  // no frames are stepped or drawn, the clock and the sound stand still).
  bool isSuspended() const { return suspended_; }

  // One frame now: due delayed calls, tweens, sprites, per-frame listeners.
  void step();
  // Draws the stage (into the window, or the off-screen surface).
  void render();
  // One frame as the window loop runs it: steps, then draws (and presents in
  // a window) only when something drawn changed or draw on demand is off.
  // True when it drew.
  bool frame();
  // The time of the next frame with work to do: the next frame of the frame
  // grid after `lastFrameMs` that reaches Runtime::nextWorkMs or an audio
  // check; infinity when nothing waits on time.
  double nextFrameMs(double lastFrameMs) const;
  // Something drawn must be drawn again (the window was exposed or resized).
  void invalidate();
  bool needsDraw() const;
  const FrameStats& frameStats() const { return stats_; }
  // Draws and writes a PNG of the content area.
  bool screenshot(const std::string& path);

  // Routes input as the back-ends do. A back key goes to an open alert first.
  bool injectTouch(TouchEvent event);
  bool injectKey(const KeyEvent& event);
  bool injectSystem(SystemEvent event);

  // Closing the application (System::requestExit): the window loop sends the
  // system "exit" event and stops.
  void requestExit(int status = 0);
  bool exitRequested() const;
  int exitStatus() const;
  // Opening a link (System::openURL; headless runs only record it unless the
  // options give a handler).
  bool openURL(const std::string& url);
  void hideStatusBar();
  // The window fills the display (keeping the content's aspect) or goes back to
  // its size; headless runs only keep the flag.
  void setFullscreen(bool on);
  // In a browser, what the page shows now (the player may leave with the browser's own key).
  bool isFullscreen() const;

  // Window back-end: runs the loop until requestExit or the window closes.
  // Sends the system "start" event first. Returns the exit status.
  int run();

 private:
  void openWindow();
  void createWindowRenderer();
  void writeStats(double nowMs);
#ifdef __EMSCRIPTEN__
  // In a browser the page drives the frames; run() hands over to this and
  // never returns (engine/web/BrowserLoop.cpp).
  int runInBrowser();
#endif
  EngineOptions options_;
  std::unique_ptr<Clock> clock_;
  ManualClock* manualClock_ = nullptr;
  SystemClock* systemClock_ = nullptr;
  bool suspended_ = false;
  bool fullscreen_ = false;
  bool byHandFullscreen_ = false;  // sized to the display by hand (no window manager)
  struct {
    int x = 0, y = 0, w = 0, h = 0;
  } windowedRect_;  // where the window was before
  // Before the stage, so that what the stage holds may still withdraw its field as it goes.
  std::unique_ptr<TextInput> textInput_;
  std::shared_ptr<DisplayContext> ctx_;
  std::unique_ptr<Stage> stage_;
  std::unique_ptr<Display> display_;
  std::unique_ptr<Timer> timer_;
  std::unique_ptr<Transition> transition_;
  std::unique_ptr<Runtime> runtime_;
  std::unique_ptr<Composer> composer_;
  std::unique_ptr<Alerts> alerts_;
  std::unique_ptr<System> system_;
  std::unique_ptr<Audio> audio_;
  DeferredAudioDevice* deferredAudio_ = nullptr;  // until the first frame is shown
  std::thread prefault_;  // maps the window's pixels in while start-up goes on
  SDL_Window* window_ = nullptr;
  std::unique_ptr<Renderer> renderer_;
  FrameStats stats_;
  double createdMs_ = 0;
  // Periodic frame figures for measuring (TINTARA_FRAME_STATS names the file).
  std::FILE* statsFile_ = nullptr;
  FrameStats statsWritten_;
  double statsWrittenMs_ = 0;
};

}  // namespace engine
