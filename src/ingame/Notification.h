#pragma once
// The notice queue: notices appear one at a time, in the order asked; the next
// one opens when the one on screen has been closed.
#include <memory>

#include "ingame/PopupNotification.h"

namespace tintara {

class Queue;

class Notification {
 public:
  // Queues a notice and returns at once.
  static void show(NotificationOptions options);
  // The notice on screen, if any.
  static std::shared_ptr<PopupNotification> current();
  static Queue& queue();
  // Forgets the queue and the notice on screen (tests build many engines).
  static void reset();
};

}  // namespace tintara
