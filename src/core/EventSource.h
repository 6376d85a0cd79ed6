#pragma once
// Named events for objects of the core that are never shown (timers): the
// same Event record and listener rules as display objects.
#include <string>

#include "engine/Events.h"
#include "engine/Subscription.h"

namespace tintara {

class EventSource {
 public:
  using Listener = std::function<void(const engine::Event&)>;

  engine::ListenerId addEventListener(std::string name, Listener fn) {
    return listeners_.add({std::move(name), std::move(fn)});
  }
  bool removeEventListener(engine::ListenerId id) { return listeners_.remove(id); }
  void dispatchEvent(const engine::Event& event) {
    listeners_.dispatch([&](const Named& n) {
      if (n.name == event.name) n.fn(event);
      return false;
    });
  }

 private:
  struct Named {
    std::string name;
    Listener fn;
  };
  engine::ListenerList<Named> listeners_;
};

}  // namespace tintara
