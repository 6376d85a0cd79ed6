#pragma once
// Callbacks owned by a display object: owned(owner, fn) returns a callable
// that calls fn(owner, args...) while the owner lives and is not destroyed
// (removeSelf of it or an ancestor), and does nothing after. The owner is kept
// alive during the call. fn receives the owner with its own type, so it needs
// no capture of `this`:
//
//   then = engine::owned(*this, [](GameBoard& board) { board.checkBoard(); });
//   checkConnection(true, engine::owned(*this, [](Menu& menu, bool online) { ... }));
//
// For delayed calls use Timer::performWithDelay(owner, ...), which also ends
// the call's timer when the owner goes.
#include <memory>
#include <type_traits>
#include <utility>

#include "engine/display/DisplayObject.h"

namespace engine {

template <class T, class F>
  requires std::is_base_of_v<DisplayObject, T>
auto owned(T& owner, F fn) {
  // Throws std::bad_weak_ptr for an owner no shared_ptr holds (as in its constructor).
  std::weak_ptr<T> weak = std::static_pointer_cast<T>(owner.shared_from_this());
  // Callable with exactly the arguments fn takes after the owner, so it also
  // serves as a tween callback or any std::function of those arguments.
  return [weak = std::move(weak), fn = std::move(fn)](auto&&... args) mutable -> void
           requires std::is_invocable_v<F&, T&, decltype(args)...>
  {
    std::shared_ptr<T> self = weak.lock();
    if (!self || self->isDestroyed()) return;
    fn(*self, std::forward<decltype(args)>(args)...);
  };
}

}  // namespace engine
