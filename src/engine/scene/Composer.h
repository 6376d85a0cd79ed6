#pragma once
// The scene manager: scenes are registered by name with a factory; gotoScene
// creates a scene on its first visit (or after removeScene) and keeps it.
//
// gotoScene(B) from A: B is created if needed (create), A gets hide "will",
// B show "will"; with "fade", A fades out in the first half of the time and B
// fades in during the second; then A hide "did" and B show "did". Without an
// effect all of it happens at once. The current scene is B from the call on.
// A gotoScene while a change is running finishes that change first.
// Scene views live in the composer's layer at the bottom of the stage.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/anim/Transition.h"
#include "engine/display/Display.h"
#include "engine/scene/Scene.h"

namespace engine {

using SceneFactory = std::function<std::shared_ptr<Scene>()>;

struct SceneOptions {
  std::string effect{};  // "" or "fade" ("crossFade": both at once)
  double time = 500;   // ms
  Json params = Json::object();
};

class Composer {
 public:
  Composer(Display& display, Transition& transition, Stage& stage);
  ~Composer();

  void registerScene(const std::string& name, SceneFactory factory);
  bool hasScene(const std::string& name) const { return factories_.count(name) != 0; }
  // Throws std::runtime_error("Composer: no scene named " + name) for an
  // unregistered name.
  void gotoScene(const std::string& name, SceneOptions options = {});
  // Empty when there is none.
  const std::string& currentSceneName() const { return current_; }
  std::shared_ptr<Scene> currentScene() const;
  // The created scene of that name, or null.
  std::shared_ptr<Scene> getScene(const std::string& name) const;
  // Destroys a created scene (destroy event, view removed); the next visit
  // creates it anew. Removing the current scene leaves no current scene.
  void removeScene(const std::string& name);
  void removeAll();
  bool isChanging() const { return changing_.has_value(); }

  Group& layer() { return *layer_; }

 private:
  struct Change {
    std::string from, to;
    Json params;
    TweenHandle tween;
    bool hidden = false;  // the old scene has had its hide "did"
    unsigned id = 0;
  };
  void finishChange();
  void hideDid(const std::string& name, const Json& params);
  void showDid(const std::string& name, const Json& params);
  Display& display_;
  Transition& transition_;
  std::shared_ptr<Group> layer_;
  std::map<std::string, SceneFactory> factories_;
  std::map<std::string, std::shared_ptr<Scene>> scenes_;
  std::string current_;
  std::optional<Change> changing_;
  unsigned changes_ = 0;
  std::set<std::string> onStage_;  // shown and not yet hidden
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace engine
