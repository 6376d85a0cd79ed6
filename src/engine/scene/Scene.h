#pragma once
// A scene: a view group and six lifecycle events, in this order over its life:
// create, show "will", show "did", hide "will", hide "did", destroy.
// The parameter record given to gotoScene arrives with each of them.
#include <memory>
#include <optional>
#include <string>

#include "engine/Events.h"
#include "engine/display/Group.h"

namespace engine {

class Composer;

enum class ScenePhase { Will, Did };

struct SceneEvent {
  std::string name;  // "create", "show", "hide", "destroy"
  ScenePhase phase = ScenePhase::Did;
  Json params;
};

class Scene {
 public:
  virtual ~Scene() = default;
  Scene() = default;
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  virtual void onCreate(const SceneEvent&) {}
  virtual void onShow(const SceneEvent&) {}
  virtual void onHide(const SceneEvent&) {}
  virtual void onDestroy(const SceneEvent&) {}
  // nullopt: the scene has no key handler; else whether it handled the key.
  virtual std::optional<bool> onKeyEvent() { return std::nullopt; }
  // nullopt: the scene has no system-event handler.
  virtual std::optional<bool> onSystemEvent(const SystemEvent&) { return std::nullopt; }
  // State the scene reports for a script's "dump" (empty when none).
  virtual Json dumpState() const { return Json::object(); }

  // The scene's view: exists before onCreate, destroyed after onDestroy.
  Group& view() const { return *view_; }
  const std::shared_ptr<Group>& viewPtr() const { return view_; }
  const std::string& sceneName() const { return name_; }

 private:
  friend class Composer;
  std::shared_ptr<Group> view_;
  std::string name_;
};

}  // namespace engine
