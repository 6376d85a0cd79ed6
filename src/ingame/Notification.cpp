#include "ingame/Notification.h"

#include <ctime>
#include <string>

#include "persistence/Queue.h"

namespace tintara {

namespace {
struct NotificationState {
  std::unique_ptr<Queue> queue = std::make_unique<Queue>();
  std::weak_ptr<PopupNotification> current;
};

NotificationState& state() {
  static NotificationState s;
  return s;
}
}  // namespace

void Notification::show(NotificationOptions options) {
  auto task = [options = std::move(options)](const std::shared_ptr<TaskArgs>& args) {
    auto popup = Popup::create<PopupNotification>(options);
    state().current = popup;
    // The queue moves on when the notice closes. A notice destroyed unclosed
    // (its stage torn down) never reports, and neither does the queue need it.
    popup->addEventListener("onClose", [done = args->taskCallback](const engine::Event&) {
      if (done) done();
    });
    popup->show();
  };
  state().queue->addTask(std::move(task), nullptr, "showNotification_" + std::to_string(std::time(nullptr)));
}

std::shared_ptr<PopupNotification> Notification::current() {
  auto popup = state().current.lock();
  return popup && !popup->isDestroyed() ? popup : nullptr;
}

Queue& Notification::queue() { return *state().queue; }

void Notification::reset() { state() = NotificationState{}; }

}  // namespace tintara
