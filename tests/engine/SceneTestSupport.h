#pragma once
// A scene for the scene manager tests that records what happens to it.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Engine.h"

namespace enginetest {

using Log = std::vector<std::string>;

// Records every lifecycle event as "<scene> <event>[ will|did]" and keeps the
// parameters it was last created or shown with; runs `hook` once, on the
// event named by `hookOn`.
class RecordingScene : public engine::Scene {
 public:
  RecordingScene(std::string name, Log& log, engine::Engine& e) : name_(std::move(name)), log_(log), e_(e) {}
  void onCreate(const engine::SceneEvent& ev) override {
    add("create");
    params = ev.params;
    marker = e_.display().newRect(&view(), 10, 10, 5, 5);
  }
  void onShow(const engine::SceneEvent& ev) override {
    add(ev.phase == engine::ScenePhase::Will ? "show will" : "show did");
    params = ev.params;
  }
  void onHide(const engine::SceneEvent& ev) override {
    add(ev.phase == engine::ScenePhase::Will ? "hide will" : "hide did");
  }
  void onDestroy(const engine::SceneEvent&) override { add("destroy"); }
  engine::Json params;
  std::shared_ptr<engine::Rect> marker;
  std::string hookOn;
  std::function<void()> hook;

 private:
  void add(const std::string& what) {
    log_.push_back(name_ + " " + what);
    if (hook && what == hookOn) std::exchange(hook, nullptr)();
  }
  std::string name_;
  Log& log_;
  engine::Engine& e_;
};

}  // namespace enginetest
