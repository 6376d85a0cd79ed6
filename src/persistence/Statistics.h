#pragma once
// What a player has done, per mode: games played, best and total score, best
// chain, cells cleared, bonus and clock cells used, slow times and the time
// played. Kept in the protected file "statistics.json", added to at each game
// over from what the finished game gave, and written through the save queue.
#include <array>
#include <string>

#include <nlohmann/json.hpp>

#include "model/Game.h"
#include "persistence/utils.h"

namespace tintara {

struct ModeStatistics {
  long long games = 0;
  long long bestScore = 0;
  long long totalScore = 0;
  long long bestChain = 0;
  long long cellsCleared = 0;
  long long bonusUsed = 0;
  long long clocksUsed = 0;
  long long slowTimes = 0;
  long long playedMs = 0;

  // The whole-number average, 0 before the first game.
  long long averageScore() const { return games > 0 ? totalScore / games : 0; }
  bool operator==(const ModeStatistics&) const = default;
};

// One game's share, gathered from its outcomes as they come.
struct GameTally {
  long long bestChain = 0, cellsCleared = 0, bonusUsed = 0, clocksUsed = 0, slowTimes = 0;
  void add(const model::Outcomes& outcomes);
};

class Statistics {
 public:
  static constexpr const char* kFileName = "statistics.json";

  // The numbers of the mode (all zero for an unknown one).
  const ModeStatistics& of(model::Mode mode) const { return modes_[static_cast<std::size_t>(mode)]; }

  // Adds a finished game.
  void addGame(model::Mode mode, int score, model::Ms played, const GameTally& tally);

  // The file's form and its reading: an unreadable member counts as 0.
  nlohmann::json toJson() const;
  static Statistics fromJson(const nlohmann::json& value);

  // The file as it stands; an edited or damaged file reads as no games at all.
  static Statistics load();
  void save(utils::SaveCallback onComplete = {}) const;

 private:
  std::array<ModeStatistics, 3> modes_{};
};

}  // namespace tintara
