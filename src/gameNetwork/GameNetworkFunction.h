#pragma once
// Stand-in until the game network lands: always reachable, never signed in.
#include <functional>

namespace tintara {

class GameNetworkFunction {
 public:
  using Continuation = std::function<void()>;
  static void checkConnection(bool, std::function<void(bool reachable)> onResult) {
    if (onResult) onResult(true);
  }
  static bool isConnect() { return false; }
  static void setup(Continuation continuation = nullptr) { (void)continuation; }
  static void showAllLeaderboard() {}
};

}  // namespace tintara
