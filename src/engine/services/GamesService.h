#pragma once
// The store's games service (sign-in, leaderboards, achievements) as the game
// sees it. Answers come back through the listeners, on the event thread, later
// or never; the game relies on nothing beyond the fields named here.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct GamesInitEvent {
  bool isError = false;
  std::optional<std::string> errorText;  // may be absent even on error
};

struct GamesLoginEvent {
  bool isError = false;
  int errorCode = 0;
  std::string errorText;
  std::string phase;  // "logged in" on success
};

// Which scores a load asks for.
struct LoadScoresRequest {
  std::string leaderboardId;
  bool playerCenteredSingleEntry = true;  // only the current player's own entry
  std::string timeSpan = "all time";
  bool reload = true;  // from the server, not a cached copy
};

struct LoadScoresEvent {
  bool isError = false;
  // The player's own score, when the answer carries one. Raw as the service
  // sends it: it may be negative, fractional or beyond any game score.
  std::optional<double> playerScore;
};

struct SubmitScoreEvent {
  bool isError = false;
};

struct Achievement {
  std::string id;
  std::string title;
  bool isUnlocked = false;
};

struct AchievementsEvent {
  bool isError = false;
  std::vector<Achievement> achievements;
};

struct GamesServiceEvent {
  bool isError = false;
  std::string name;
};

using GamesListener = std::function<void(const GamesServiceEvent&)>;

class GamesService {
 public:
  virtual ~GamesService() = default;
  virtual void init(std::function<void(const GamesInitEvent&)> listener) = 0;
  virtual void login(bool userInitiated, std::function<void(const GamesLoginEvent&)> listener) = 0;
  // No id: the list of all the game's leaderboards.
  virtual void showLeaderboards(const std::optional<std::string>& leaderboardId, GamesListener listener) = 0;
  virtual void loadScores(const LoadScoresRequest& request, std::function<void(const LoadScoresEvent&)> listener) = 0;
  virtual void submitScore(const std::string& leaderboardId, double score,
                           std::function<void(const SubmitScoreEvent&)> listener) = 0;
  virtual void showAchievements() = 0;
  virtual void loadAchievements(std::function<void(const AchievementsEvent&)> listener) = 0;
  virtual void unlockAchievement(const std::string& achievementId, GamesListener listener) = 0;
};

// The desktop form: the service does not exist, so nothing happens and no
// listener is ever called.
class AbsentGamesService final : public GamesService {
 public:
  void init(std::function<void(const GamesInitEvent&)>) override {}
  void login(bool, std::function<void(const GamesLoginEvent&)>) override {}
  void showLeaderboards(const std::optional<std::string>&, GamesListener) override {}
  void loadScores(const LoadScoresRequest&, std::function<void(const LoadScoresEvent&)>) override {}
  void submitScore(const std::string&, double, std::function<void(const SubmitScoreEvent&)>) override {}
  void showAchievements() override {}
  void loadAchievements(std::function<void(const AchievementsEvent&)>) override {}
  void unlockAchievement(const std::string&, GamesListener) override {}
};

}  // namespace engine
