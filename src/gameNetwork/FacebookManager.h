#pragma once
// Sharing a finished game's score to the social network: initialises the
// client on first use, logs the player in when needed and opens the share
// dialog ("feed") with the prepared text, the store link and the icon.
// A module with module-wide state, all on the event thread.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/services/SocialClient.h"

namespace tintara {

// What a login hands to its caller: `message` is set on failure, for the player.
struct LoginResult {
  bool success = false;
  std::optional<std::string> message;
};

class FacebookManager {
 public:
  using Completion = std::function<void()>;
  using LoginCompletion = std::function<void(const LoginResult&)>;

  // The client of this run; a fresh run: not initialised, not logged in.
  // Without one (until start-up installs it), init, login and share do nothing.
  static void install(std::shared_ptr<engine::SocialClient> client);

  static bool initialized();
  static bool loggedIn();

  static void init(Completion completion = nullptr);
  static void login(LoginCompletion completion = nullptr);
  // The completion runs only when the login fails, with the failed result.
  static void shareScore(double score, const std::string& mode, LoginCompletion completion = nullptr);

  // "Yeah! I have just got <score> points in Tintara <mode label>".
  static std::string description(double score, const std::string& mode);
  // "Classic Mode", "Super Mode", "Frozen Mode"; the name itself for another mode.
  static std::string modeLabel(const std::string& mode);
};

}  // namespace tintara
