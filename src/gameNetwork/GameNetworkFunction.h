#pragma once
// Stand-in until the game network gateway lands: never signed in.
#include <functional>

namespace tintara {

class GameNetworkFunction {
 public:
  using Continuation = std::function<void()>;
  static bool isConnect() { return false; }
  static void setup(Continuation continuation = nullptr) { (void)continuation; }
  static void showAllLeaderboard() {}
};

}  // namespace tintara
