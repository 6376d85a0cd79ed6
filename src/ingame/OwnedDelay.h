#pragma once
// A delayed call owned by a display object: it never runs once the owner has
// been destroyed or freed.
#include <functional>
#include <memory>

#include "engine/Engine.h"
#include "ui/Globals.h"

namespace tintara {

// TODO(owned): the engine's owned performWithDelay replaces this once it is on main.
inline engine::TimerHandle performOwned(const std::shared_ptr<engine::DisplayObject>& owner, double ms,
                                        std::function<void()> fn) {
  std::weak_ptr<engine::DisplayObject> weak = owner;
  return app().timer().performWithDelay(ms, [weak, fn = std::move(fn)] {
    auto alive = weak.lock();
    if (alive && !alive->isDestroyed()) fn();
  });
}

}  // namespace tintara
