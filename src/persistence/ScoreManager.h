#pragma once
// The player's best score of each mode, kept in the protected file
// "highScore.inf" and in step with the mode's leaderboard. A new best is saved
// at once and stays pending until its leaderboard acknowledges it; a higher
// score read back from a leaderboard replaces the local one.
//
// The store sits below the toolkit and the online services, so its toast, its
// notice and its leaderboard calls go through hooks that start-up installs.
// Until then the toast and the notice are only logged and the leaderboard
// never answers (as when the player is not signed in).
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "persistence/utils.h"

namespace tintara {

// What checkNewHighScore answers: whether the score is a new record, and the
// best as it stood before the game. Converts to the first.
struct HighScoreCheck {
  bool isNewRecord = false;
  int previousBest = 0;
  operator bool() const { return isNewRecord; }
};

class ScoreManager {
 public:
  static inline const char* const kFileName = "highScore.inf";

  struct ModeRecord {
    int value = 0;
    bool isPending = false;
  };

  struct Hooks {
    // A passing message; colour as 0-255 components.
    std::function<void(const std::string& message, const std::vector<double>& textColor)> toast;
    // A queued notice popup with a title, a message and one or two buttons.
    std::function<void(const std::string& tittle, const std::string& message, bool oneButton)> notice;
    // The game network's submit and read-back; no answer while not signed in.
    // The read-back answers with the player's score as the leaderboard holds
    // it (absent when it has none), unchecked.
    std::function<void(const std::string& leaderboardId, double score, std::function<void(bool isError)> completion)>
        submitHighScore;
    std::function<void(const std::string& mode,
                       std::function<void(bool isError, std::optional<double> playerScore)> completion)>
        getCurrentUserHighScore;
  };

  // The one store of the program.
  static ScoreManager& instance();

  // Replaces the hooks that are set in `hooks`; the others stay as they are.
  void setHooks(Hooks hooks);

  // Reads the file; an edited file gives the "Warning!" notice and the default record.
  void checkLocalData();
  // Saves and submits a score above the mode's best.
  HighScoreCheck checkNewHighScore(const std::string& mode, int score);
  // Submits every pending mode, classic, super, frozen.
  void checkUploadHighScore();
  // Asks each mode's leaderboard for the player's score; a higher one replaces the local best.
  void loadCurrentPlayerHighScore();
  void submitHighScore(const std::string& mode);
  // Writes the record; a best on disk above the one in memory is taken first, so a best
  // never goes down, whoever wrote it.
  void saveData();
  // The last write of the record reached the disk (it is kept and retried when not).
  bool isWritten() const;
  // Raises the bests of `data` to those of the file as read (an edited file is ignored).
  static void mergeBest(nlohmann::json& data, const utils::LoadResult& onDisk);

  // The best score of the mode; 0 for a mode without a record.
  int getHighScore(const std::string& mode) const;
  bool isPending(const std::string& mode) const;
  // The record as it is written.
  nlohmann::json highScoreData() const;

  // The confirmation of a mode's acknowledged record; empty for an unknown mode.
  static std::string confirmationMessage(const std::string& mode);
  // The mode's leaderboard id from the settings; empty for an unknown mode.
  static std::string leaderboardOf(const std::string& mode);

 private:
  friend class Services;
  ScoreManager();
  void setDefault();
  void applyLeaderboardScore(const std::string& mode, bool isError, const std::optional<double>& playerScore);

  std::map<std::string, ModeRecord> records_;
  Hooks hooks_;
};

}  // namespace tintara
