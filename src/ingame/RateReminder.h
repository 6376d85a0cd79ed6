#pragma once
// Stand-in until the rate reminder lands: never due.
#include <functional>

namespace tintara {

class RateReminder {
 public:
  static bool addPlayCount(int = 1) { return false; }
  static void showReminder(std::function<void()> action) {
    if (action) action();
  }
};

}  // namespace tintara
