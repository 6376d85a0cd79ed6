#include "engine/scene/Composer.h"

#include <stdexcept>

#include "engine/Log.h"

namespace engine {

Composer::Composer(Display& display, Transition& transition, Stage& stage)
    : display_(display), transition_(transition), layer_(std::make_shared<Group>(display.context())) {
  layer_->setName("composer");
  stage.root().insert(0, layer_);
}

// Scenes are dropped without their destroy event: the engine is going away.
Composer::~Composer() { *alive_ = false; }

void Composer::registerScene(const std::string& name, SceneFactory factory) { factories_[name] = std::move(factory); }

std::shared_ptr<Scene> Composer::currentScene() const { return getScene(current_); }

std::shared_ptr<Scene> Composer::getScene(const std::string& name) const {
  auto it = scenes_.find(name);
  return it == scenes_.end() ? nullptr : it->second;
}

void Composer::gotoScene(const std::string& name, SceneOptions options) {
  auto factory = factories_.find(name);
  if (factory == factories_.end()) throw std::runtime_error("Composer: no scene named " + name);
  if (changing_) finishChange();
  if (name == current_ && scenes_.count(name)) {
    log("Composer: already in " + name);
    return;
  }
  std::shared_ptr<Scene> next = getScene(name);
  if (!next) {
    next = factory->second();
    if (!next) throw std::runtime_error("Composer: the factory of " + name + " made no scene");
    next->name_ = name;
    next->view_ = display_.newGroup(layer_.get());
    next->view_->setName(name);
    scenes_[name] = next;
    next->onCreate(SceneEvent{"create", ScenePhase::Did, options.params});
  }
  const std::string from = current_;
  current_ = name;
  std::shared_ptr<Scene> prev = from.empty() ? nullptr : getScene(from);
  next->view().toFront();
  next->view().setVisible(true);
  next->view().setAlpha(1);
  if (prev) prev->onHide(SceneEvent{"hide", ScenePhase::Will, options.params});
  if (current_ == name) {
    onStage_.insert(name);
    next->onShow(SceneEvent{"show", ScenePhase::Will, options.params});
  }
  if (current_ != name) {
    // A handler went on to another scene: that change stands, this one only
    // lets the old scene go (and hides the one it never showed).
    hideDid(from, options.params);
    if (!onStage_.count(name)) next->view().setVisible(false);
    return;
  }

  const bool fade = options.effect == "fade" || options.effect == "crossFade";
  if (!fade || options.time <= 0) {
    hideDid(from, options.params);
    showDid(name, options.params);
    return;
  }
  const unsigned id = ++changes_;
  changing_ = Change{from, name, options.params, {}, false, id};
  std::weak_ptr<bool> alive = alive_;
  // The continuations belong to this change only: a handler may have started
  // the next one meanwhile.
  auto ours = [this, alive, id] { return !alive.expired() && changing_ && changing_->id == id; };
  const double half = options.effect == "crossFade" ? options.time : options.time / 2;
  auto fadeIn = [this, ours, half] {
    if (!ours()) return;
    auto scene = getScene(changing_->to);
    if (!scene) return;
    changing_->tween = transition_.to(scene->viewPtr(), TweenParams{.time = half, .alpha = 1.0, .onComplete = [this, ours] {
                                                           if (ours()) finishChange();
                                                         }});
  };
  next->view().setAlpha(0);
  if (options.effect == "crossFade") {
    if (prev) transition_.to(prev->viewPtr(), TweenParams{.time = half, .alpha = 0.0});
    fadeIn();  // the old scene's hide "did" comes with the new one's show "did"
    return;
  }
  if (prev) {
    changing_->tween = transition_.to(prev->viewPtr(), TweenParams{.time = half, .alpha = 0.0, .onComplete = [this, ours, fadeIn] {
                                                          if (!ours()) return;
                                                          changing_->hidden = true;
                                                          hideDid(changing_->from, changing_->params);
                                                          fadeIn();
                                                        }});
  } else {
    changing_->hidden = true;
    fadeIn();
  }
}

void Composer::finishChange() {
  if (!changing_) return;
  Change c = std::move(*changing_);
  changing_.reset();
  c.tween.cancel();
  if (auto prev = getScene(c.from)) transition_.cancelAll(prev->view());
  if (auto next = getScene(c.to)) {
    transition_.cancelAll(next->view());
    next->view().setAlpha(1);
  }
  if (!c.hidden) hideDid(c.from, c.params);
  showDid(c.to, c.params);
}

void Composer::hideDid(const std::string& name, const Json& params) {
  if (name.empty() || name == current_) return;
  auto scene = getScene(name);
  // Whether it was shown is the composer's own record: the game may hide a view itself.
  if (!scene || onStage_.erase(name) == 0) return;
  transition_.cancelAll(scene->view());
  scene->view().setVisible(false);
  scene->view().setAlpha(1);
  scene->onHide(SceneEvent{"hide", ScenePhase::Did, params});
}

void Composer::showDid(const std::string& name, const Json& params) {
  if (name != current_) return;  // left again before it was fully shown
  auto scene = getScene(name);
  if (!scene) return;
  scene->onShow(SceneEvent{"show", ScenePhase::Did, params});
}

void Composer::removeScene(const std::string& name) {
  // An old scene that is already hidden may go while the new one fades in
  // (a scene that discards itself when it has been left); otherwise the
  // change is finished first.
  const bool leftBehind = changing_ && changing_->from == name && changing_->hidden;
  if (changing_ && !leftBehind && (changing_->from == name || changing_->to == name)) finishChange();
  auto it = scenes_.find(name);
  if (it == scenes_.end()) return;
  std::shared_ptr<Scene> scene = std::move(it->second);
  scenes_.erase(it);
  onStage_.erase(name);
  if (current_ == name) current_.clear();
  scene->onDestroy(SceneEvent{"destroy", ScenePhase::Did, Json::object()});
  if (scene->view_) scene->view_->removeSelf();
}

void Composer::removeAll() {
  std::vector<std::string> names;
  for (auto& [n, s] : scenes_) names.push_back(n);
  for (auto& n : names) removeScene(n);
}

}  // namespace engine
