#pragma once
// The request to rate the game: after 3 finished games, then after 5 more,
// then every 10th, until the player agrees once. The counters live in the
// protected file "user.rem"; an edited, missing or incomplete file starts
// them again.
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace tintara {

class RateReminder {
 public:
  static constexpr const char* kFile = "user.rem";
  static constexpr const char* kTitle = "Rate Tintara";
  static constexpr const char* kMessage =
      "If you enjoy playing Tintara, would you mind taking a moment to rate it? It won't take more than a "
      "minute. Thanks for your support!";
  static constexpr const char* kYes = "Yes, sure!";
  static constexpr const char* kLater = "Later";

  // Counts finished games and answers whether the reminder is due now; writes the record.
  // Once the player has agreed to rate, always false and nothing changes.
  static bool addPlayCount(int games = 1);
  // Opens the dialog and counts it as shown at once; "Yes, sure!" opens the
  // rate link and ends the reminders. `action` runs after any answer.
  static void showReminder(std::function<void()> action = nullptr);

  // The link the first button opens, by the store the build targets.
  static std::string rateLink();
  // The record as it stands (read on first use).
  static const nlohmann::json& record();
};

}  // namespace tintara
