// The window loop in a browser: the page's animation frames call one frame at
// a time, since a browser tab must not block. Engine::run hands over to it.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <exception>
#include <iostream>

#include "engine/Engine.h"
#include "engine/sdl/SdlEvents.h"
#include "engine/web/Browser.h"

namespace engine {
namespace {

struct BrowserLoop {
  Engine& engine;
  SdlEventPump pump;
  bool ended = false;
  long frames = 0;
};

void endLoop(BrowserLoop& loop, int status) {
  loop.ended = true;
  emscripten_cancel_main_loop();
  web::notifyExit(status);
  // Ends the runtime: atexit work runs and the page hears of the status.
  emscripten_force_exit(status);
}

}  // namespace

int Engine::runInBrowser() {
  // Lives as long as the page: set_main_loop below never returns.
  auto* loop = new BrowserLoop{*this, SdlEventPump(*this)};
  // A tab going to the background gets no more animation frames, so its
  // events would wait for the return and the clock would count the time away:
  // they are handled as the page reports them.
  emscripten_set_visibilitychange_callback(loop, false, [](int, const EmscriptenVisibilityChangeEvent*, void* arg) {
    auto& l = *static_cast<BrowserLoop*>(arg);
    if (!l.ended) l.pump.poll();
    return EM_FALSE;
  });
  injectSystem(SystemEvent{SystemEventType::Start});
  emscripten_set_main_loop_arg(
      [](void* arg) {
        auto& l = *static_cast<BrowserLoop*>(arg);
        if (l.ended) return;
        Engine& e = l.engine;
        try {
          l.pump.poll();
          if (!e.exitRequested() && !e.suspended_) {
            if (e.manualClock_) e.manualClock_->advance(e.runtime_->frameMs());
            // Drawn only when something drawn changed; the page shows what it has.
            const bool drawn = e.frame();
            web::notifyFrame(++l.frames, drawn);
          }
          if (e.exitRequested()) {
            e.injectSystem(SystemEvent{SystemEventType::Exit});
            endLoop(l, e.exitStatus());
          }
        } catch (const std::exception& error) {
          std::cerr << "tintara: " << error.what() << '\n';
          endLoop(l, 1);
        }
      },
      loop, 0, 1);
  return exitStatus();  // not reached: the browser runs the loop from here on
}

}  // namespace engine
