#pragma once
// Stand-in until the game network lands: always reachable.
#include <functional>

namespace tintara {

class GameNetworkFunction {
 public:
  static void checkConnection(bool, std::function<void(bool reachable)> onResult) {
    if (onResult) onResult(true);
  }
};

}  // namespace tintara
