#pragma once
// Stand-in until the social share lands: sharing does nothing.
#include <functional>
#include <optional>
#include <string>

namespace tintara {

struct LoginResult {
  bool success = false;
  std::optional<std::string> message;
};

class FacebookManager {
 public:
  using LoginCompletion = std::function<void(const LoginResult&)>;
  static void shareScore(double, const std::string&, LoginCompletion = nullptr) {}
};

}  // namespace tintara
