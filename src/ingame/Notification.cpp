/*
 * Wraps each notice in a queue task that creates the popup only when its turn comes. The task ends
 * through the popup's gone callback, which lets the next one start.
 */
#include "ingame/Notification.h"

#include <ctime>
#include <string>

#include "base/Services.h"
#include "persistence/Queue.h"

namespace tintara {

namespace {
struct NotificationState {
  std::unique_ptr<Queue> queue = std::make_unique<Queue>();
  // Weak, so remembering the notice does not keep a closed popup alive.
  std::weak_ptr<PopupNotification> current;
};

NotificationState& state() { return services().get<NotificationState>(); }
}  // namespace

void Notification::show(NotificationOptions options) {
  auto task = [options = std::move(options)](const std::shared_ptr<TaskArgs>& args) {
    auto popup = Popup::create<PopupNotification>(options);
    state().current = popup;
    // The queue moves on when the notice closes (or is removed unclosed).
    popup->setOnGone(args->taskCallback);
    // Shown only after the gone callback is set, so no closing can be missed and hold up the
    // queue.
    popup->show();
  };
  state().queue->addTask(std::move(task), nullptr, "showNotification_" + std::to_string(std::time(nullptr)));
}

void Notification::showNotice(const std::string& tittle, const std::string& message, bool oneButton) {
  NotificationOptions options;
  options.tittle = tittle;
  options.message = message;
  options.oneButton = oneButton;
  show(std::move(options));
}

std::shared_ptr<PopupNotification> Notification::current() {
  auto popup = state().current.lock();
  // A destroyed popup may still be referenced elsewhere, so a successful lock alone does not mean
  // it is on screen.
  return popup && !popup->isDestroyed() ? popup : nullptr;
}

Queue& Notification::queue() { return *state().queue; }

}  // namespace tintara
