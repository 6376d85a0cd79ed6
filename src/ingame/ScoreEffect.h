#pragma once
// Stand-in until the banners land.
#include <functional>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "ui/Globals.h"
#include "ui/TextureManager.h"
#include "ui/Widget.h"

namespace tintara {

struct ScoreEffectOptions {
  std::string direct = "right";
  std::function<void()> callBack;
};

class ScoreEffect : public Widget {
 public:
  ScoreEffect(std::string id, std::string type) : Widget(true) {
    insert(TextureManager::getSprite(type == "level" ? "level_up.png"
                                     : type == "bonus" ? "bonus_effect_" + id + ".png"
                                                       : "combo_label.png"));
    setVisible(false);
  }
  void show(ScoreEffectOptions options) {
    setVisible(true);
    setPosition(app().contentWidth() / 2, options.direct == "up" ? app().contentHeight() : y());
    std::weak_ptr<engine::DisplayObject> self = shared_from_this();
    app().transition().to(*this, {.time = 500,
                                  .y = options.direct == "up" ? app().contentHeight() / 2 : y(),
                                  .onComplete = [self, cb = options.callBack] {
                                    if (cb) cb();
                                    if (auto s = self.lock()) {
                                      app().transition().to(s, {.time = 500, .alpha = 0.0, .onComplete = [self] {
                                                                  if (auto s = self.lock()) s->removeSelf();
                                                                }});
                                    }
                                  }});
  }
};

}  // namespace tintara
