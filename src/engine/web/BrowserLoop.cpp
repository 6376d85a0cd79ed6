// The window loop in a browser: the page's animation frames call one frame at
// a time, since a browser tab must not block. Engine::run hands over to it.
// It keeps the desktop loop's schedule: a frame with nothing to do is neither
// stepped nor drawn, and between due frames the loop sleeps until the next
// call or tween is due, or the page wakes it (input, a resize, the tab shown).
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <iostream>
#include <limits>

#include "engine/Engine.h"
#include "engine/sdl/SdlEvents.h"
#include "engine/web/Browser.h"

namespace engine {
namespace {

// What calls the loop's next pass: the browser's animation frame, a timer a
// frame away, or a timer at once (after a sleep, whose own timer ends on time).
enum class Pace { Animation, Timer, Now };

struct BrowserLoop {
  Engine& engine;
  SdlEventPump pump;
  bool ended = false;
  bool sleeping = false;
  Pace pace = Pace::Animation;
  long frames = 0;
  double next = 0;  // the next frame with work, on the frame grid
  double last = 0;  // the last frame stepped
};

BrowserLoop* theLoop = nullptr;

void setPace(BrowserLoop& loop, Pace pace, double frameMs) {
  if (loop.pace == pace) return;
  loop.pace = pace;
  if (pace == Pace::Animation) emscripten_set_main_loop_timing(EM_TIMING_RAF, 1);
  else emscripten_set_main_loop_timing(EM_TIMING_SETTIMEOUT, pace == Pace::Now ? 0 : static_cast<int>(frameMs));
}

void endLoop(BrowserLoop& loop, int status) {
  loop.ended = true;
  emscripten_cancel_main_loop();
  web::notifyExit(status);
  // Ends the runtime: atexit work runs and the page hears of the status.
  emscripten_force_exit(status);
}

}  // namespace

// Called by the page when the player does something or the window changes:
// the loop runs again from the next animation frame; `redraw` draws it all.
extern "C" EMSCRIPTEN_KEEPALIVE void tintara_wake(int redraw) {
  BrowserLoop* l = theLoop;
  if (!l || l->ended) return;
  if (redraw) l->engine.invalidate();
  if (l->sleeping) {
    l->sleeping = false;
    emscripten_resume_main_loop();
  }
}

// Called by the page as it is hidden or left (a reload, another tab, the
// phone's home screen): the game hears "suspend" at once, as a minimised
// window's does, and saves what runs before the page can go.
extern "C" EMSCRIPTEN_KEEPALIVE void tintara_page_hidden() {
  BrowserLoop* l = theLoop;
  if (!l || l->ended) return;
  l->pump.suspend();
}

int Engine::runInBrowser() {
  // Lives as long as the page: set_main_loop below never returns.
  auto* loop = new BrowserLoop{*this, SdlEventPump(*this)};
  theLoop = loop;
  // A tab going to the background gets no more animation frames, so its
  // events would wait for the return and the clock would count the time away:
  // they are handled as the page reports them.
  emscripten_set_visibilitychange_callback(loop, false, [](int, const EmscriptenVisibilityChangeEvent*, void* arg) {
    auto& l = *static_cast<BrowserLoop*>(arg);
    if (!l.ended) l.pump.poll();
    tintara_wake(1);
    return EM_FALSE;
  });
  injectSystem(SystemEvent{SystemEventType::Start});
  loop->next = clock_->nowMs();
  loop->last = loop->next - runtime_->frameMs();
  emscripten_set_main_loop_arg(
      [](void* arg) {
        auto& l = *static_cast<BrowserLoop*>(arg);
        if (l.ended) return;
        Engine& e = l.engine;
        const double frameMs = e.runtime_->frameMs();
        try {
          if (e.manualClock_) {
            // A fixed step: each animation frame is one frame later, as a headless run.
            l.pump.poll();
            if (!e.exitRequested() && !e.suspended_) {
              e.manualClock_->advance(frameMs);
              const bool drawn = e.frame();
              web::notifyFrame(++l.frames, drawn);
            }
          } else {
            ++e.stats_.wakes;
            const bool onDemand = e.options_.drawOnDemand;
            if (onDemand && !e.suspended_ && e.clock_->nowMs() - l.last >= frameMs) {
              // Idle frames were skipped: the latest ones are stepped before the
              // events, so they see the time as they would have.
              const double grid = l.last + std::floor((e.clock_->nowMs() - l.last) / frameMs) * frameMs;
              if (grid - l.last > 1.5 * frameMs) e.runtime_->stepTo(grid - frameMs);
              e.runtime_->stepTo(grid);
              l.last = grid;
            }
            l.pump.poll();
            if (e.suspended_) {
              l.next = e.clock_->nowMs();
              l.last = l.next - frameMs;
              e.invalidate();
            } else if (!e.exitRequested()) {
              double now = e.clock_->nowMs();
              if (now >= l.next - 1) {
                if (l.next - l.last > 1.5 * frameMs) e.runtime_->stepTo(l.next - frameMs);
                const bool drawn = e.frame();
                l.last = std::max(l.next, l.last + frameMs);
                web::notifyFrame(++l.frames, drawn);
                // An animation frame asks the browser to compose the page, which
                // costs more than a frame that draws nothing (a sound's check):
                // after such a frame the next one comes by a plain timer.
                setPace(l, drawn ? Pace::Animation : Pace::Timer, frameMs);
                const FrameStats& st = e.stats_;
                web::tellFrameStats(st.steps, st.draws, st.wholeDraws, st.pixels, st.logicMs, st.drawMs, st.presentMs);
              }
              now = e.clock_->nowMs();
              if (now - l.last >= frameMs) l.last += std::floor((now - l.last) / frameMs) * frameMs;
              l.next = onDemand ? e.nextFrameMs(l.last) : l.last + frameMs;
              // Past the next animation frame: the loop sleeps until then (a still
              // screen wakes once a second at most) or until the page wakes it.
              // The frame then comes straight from the timer: frames that come
              // this sparsely (the menu's streaks) need no animation frame, which
              // would have the browser do its own frame work for the page as well.
              const double wait = std::min(l.next - now, 1000.0);
              if (wait > 1.5 * frameMs) {
                l.sleeping = true;
                setPace(l, Pace::Now, frameMs);
                emscripten_pause_main_loop();
                web::sleepFor(wait);
              }
            }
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
