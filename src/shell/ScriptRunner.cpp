/*
 * Plays a parsed script into the engine as touches, keys and system events, and writes screenshots
 * and state dumps. onFrame() first moves a running drag on, then runs commands until a wait, a
 * drag, an error or the end of the script stops it. runHeadless() alternates onFrame() with one
 * step of the engine, so script time is the manual clock's time. The first error ends the run.
 */
#include "shell/ScriptRunner.h"

#include <algorithm>
#include <fstream>

#include "engine/Engine.h"
#include "shell/Controls.h"
#include "ui/ScreenInventory.h"

namespace tintara {
namespace {
// The same id in every phase, so that a Began, its moves and its Ended belong to one touch.
constexpr int kScriptTouchId = 1;
}

engine::Json dumpScreen(engine::Engine& engine) {
  auto& composer = engine.composer();
  engine::Json out = engine::Json::object();
  if (auto scene = composer.currentScene()) {
    engine::Json own = scene->dumpState();
    // Merged first, because later assignments replace fields of the same name.
    if (own.is_object()) out.update(own);
  }
  // The generic part wins: a scene cannot misreport what is on the screen.
  out["scene"] = composer.currentSceneName();
  out["popups"] = popupsOnScreen(engine.stage());
  // Null stays when no Controls are active; otherwise their dumpFields(), merged below, can
  // replace it.
  out["buttons"] = reachableButtons(engine.stage());
  // The button Enter presses now, and in play the highlighted cell.
  out["focus"] = nullptr;
  out["textureBytes"] = engine.display().textureMemoryBytes();
  if (Controls* controls = Controls::active()) out.update(controls->dumpFields());
  // An alert of the system stands above everything and takes every touch: only its buttons can be tapped.
  if (engine.alerts().isShowing()) {
    out["popups"].push_back("Alert");
    engine::Json buttons = engine::Json::array();
    int index = 0;
    for (const engine::Bounds& b : engine.alerts().buttonBounds()) {
      // Names count from 1, and x and y are the button's centre: bounds from 100 to 300 give x 200
      // and width 200.
      buttons.push_back({{"name", "alertButton" + std::to_string(++index)},
                         {"x", (b.xMin + b.xMax) / 2},
                         {"y", (b.yMin + b.yMax) / 2},
                         {"width", b.width()},
                         {"height", b.height()}});
    }
    // Replaces the list, while the popups under the alert stay listed beside it.
    out["buttons"] = std::move(buttons);
  }
  return out;
}

ScriptRunner::ScriptRunner(engine::Engine& engine, std::vector<script::Line> lines, std::string fileName)
    : engine_(engine), lines_(std::move(lines)), fileName_(std::move(fileName)) {}

void ScriptRunner::onFrame(double nowMs) {
  lastFrameMs_ = nowMs;
  if (dragging_) {
    // The share of the drag that has passed, at most 1. From x 100 to 300 in 200 ms, a frame 50 ms
    // after the start gives 0.25 and x 150. A duration of 0 or less counts as finished, which also
    // avoids dividing by zero.
    const double t = drag_.ms <= 0 ? 1.0 : std::min(1.0, (nowMs - dragStart_) / drag_.ms);
    engine::TouchEvent e;
    e.phase = t >= 1.0 ? engine::TouchPhase::Ended : engine::TouchPhase::Moved;
    e.x = drag_.x1 + (drag_.x2 - drag_.x1) * t;
    e.y = drag_.y1 + (drag_.y2 - drag_.y1) * t;
    e.id = kScriptTouchId;
    e.timeMs = nowMs;
    engine_.injectTouch(e);
    // A drag still under way holds back the commands after it; on the frame that ends it the loop
    // below goes on at once.
    if (t < 1.0) return;
    dragging_ = false;
  }
  while (next_ < lines_.size() && nowMs >= resumeAt_ && !dragging_ && error_.empty()) {
    // next_ moves on before the command runs, so Quit can set it to the end without its being
    // changed again.
    run(lines_[next_++].command, nowMs);
  }
}

void ScriptRunner::run(const script::Command& command, double nowMs) {
  auto touch = [&](engine::TouchPhase phase, double x, double y) {
    engine::TouchEvent e;
    e.phase = phase;
    e.x = x;
    e.y = y;
    e.id = kScriptTouchId;
    e.timeMs = nowMs;
    engine_.injectTouch(e);
  };
  std::visit(
      [&](const auto& c) {
        using T = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<T, script::Wait>) {
          // Counted from this frame's time. The next command runs on the first frame at or after
          // it: with frames every 16 ms, a wait of 100 from 0 ends at 112.
          resumeAt_ = nowMs + c.ms;
        } else if constexpr (std::is_same_v<T, script::Tap>) {
          touch(engine::TouchPhase::Began, c.x, c.y);
          touch(engine::TouchPhase::Ended, c.x, c.y);
        } else if constexpr (std::is_same_v<T, script::Drag>) {
          // Only the start of the touch; onFrame() sends the moves and the end from the next frame
          // on.
          touch(engine::TouchPhase::Began, c.x1, c.y1);
          drag_ = c;
          dragStart_ = nowMs;
          dragging_ = true;
        } else if constexpr (std::is_same_v<T, script::Key>) {
          engine_.injectKey({c.name, engine::KeyPhase::Down});
          engine_.injectKey({c.name, engine::KeyPhase::Up});
        } else if constexpr (std::is_same_v<T, script::Pad>) {
          if (c.button == "added" || c.button == "removed") {
            engine_.injectSystem(engine::SystemEvent{c.button == "added" ? engine::SystemEventType::ControllerAdded
                                                                          : engine::SystemEventType::ControllerRemoved});
          } else {
            engine_.injectKey({"pad_" + c.button, engine::KeyPhase::Down});
            engine_.injectKey({"pad_" + c.button, engine::KeyPhase::Up});
          }
        } else if constexpr (std::is_same_v<T, script::Screenshot>) {
          if (!engine_.screenshot(c.path)) error_ = fileName_ + ": could not write screenshot " + c.path;
        } else if constexpr (std::is_same_v<T, script::Dump>) {
          std::ofstream file(c.path, std::ios::binary | std::ios::trunc);
          file << dumpScreen(engine_).dump(2) << '\n';
          // A file that could not be opened leaves the stream failed, so this test after the write
          // finds that too.
          if (!file) error_ = fileName_ + ": could not write dump " + c.path;
        } else if constexpr (std::is_same_v<T, script::Quit>) {
          engine_.requestExit(0);
          // Skips the remaining lines, so nothing after a quit runs.
          next_ = lines_.size();
        }
      },
      command);
}

int runHeadless(engine::Engine& engine, ScriptRunner& runner) {
  // The engine must have been made with a manual clock; the pointer is not tested.
  engine::ManualClock& clock = *engine.manualClock();
  int status = -1;
  while (!engine.exitRequested()) {
    runner.onFrame(clock.nowMs());
    // Tested before finished(): a last line that fails also leaves no lines to run, and would
    // otherwise pass as a success.
    if (!runner.error().empty()) {
      status = 1;
      break;
    }
    if (runner.finished()) break;
    clock.advance(engine.runtime().frameMs());
    engine.step();
  }
  // The application closes as the window's does: the running game hears of it.
  engine.injectSystem(engine::SystemEvent{engine::SystemEventType::Exit});
  // -1 means the script did not fail, and the engine's own exit status is returned.
  return status >= 0 ? status : engine.exitStatus();
}

}  // namespace tintara
