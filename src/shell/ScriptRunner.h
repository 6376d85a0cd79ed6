#pragma once
// Drives the game from a script, one frame at a time, on either back-end.
#include <limits>
#include <string>
#include <vector>

#include "engine/Events.h"
#include "shell/CommandLine.h"

namespace engine {
class Engine;
}

namespace tintara {

class ScriptRunner {
 public:
  ScriptRunner(engine::Engine& engine, std::vector<script::Line> lines, std::string fileName);

  // Runs every command that is due at this frame's time.
  void onFrame(double nowMs);
  // Every line has run and the last wait has passed.
  bool finished() const { return next_ >= lines_.size() && !dragging_ && lastFrameMs_ >= resumeAt_; }
  // When onFrame next has something to do: every frame while dragging, else
  // the end of the current wait; infinity once every line has run.
  double nextDueMs() const {
    if (dragging_) return lastFrameMs_;
    return next_ < lines_.size() ? resumeAt_ : std::numeric_limits<double>::infinity();
  }
  // A command that failed (a screenshot that could not be written); empty when none.
  const std::string& error() const { return error_; }

 private:
  void run(const script::Command& command, double nowMs);
  engine::Engine& engine_;
  std::vector<script::Line> lines_;
  std::string fileName_;
  std::size_t next_ = 0;
  double resumeAt_ = 0;
  bool dragging_ = false;
  script::Drag drag_{};
  double dragStart_ = 0;
  double lastFrameMs_ = 0;
  std::string error_;
};

// What "dump" writes: `scene` (the current scene's name), `popups` and `buttons`
// (what is on the screen and what a touch can reach), and the current scene's
// own dumpState() fields at the top level.
engine::Json dumpScreen(engine::Engine& engine);

// Runs the script on a headless engine's manual clock, a frame at a time, until it
// ends, fails or the game asks to exit. Returns the exit status (1 when it failed).
int runHeadless(engine::Engine& engine, ScriptRunner& runner);

}  // namespace tintara
