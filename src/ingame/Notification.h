#pragma once
// The notice queue: notices appear one at a time, in the order asked; the next
// one opens when the one on screen has been closed.
#include <memory>
#include <string>

#include "ingame/PopupNotification.h"

namespace tintara {

class Queue;

class Notification {
 public:
  // Queues a notice and returns at once.
  static void show(NotificationOptions options);
  // A notice with a title, a message and OK (and cancel unless oneButton), no
  // actions: the form the high-score store asks for through its notice hook.
  static void showNotice(const std::string& tittle, const std::string& message, bool oneButton);
  // The notice on screen, if any.
  static std::shared_ptr<PopupNotification> current();
  static Queue& queue();
};

}  // namespace tintara
