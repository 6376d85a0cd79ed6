#pragma once
// The gateway to the store's games service: sign-in, the three leaderboards,
// achievements, and a reachability test that works on every platform. The
// service exists only on Android; elsewhere every operation but the
// reachability test does nothing and never calls back, except that
// showAllLeaderboard opens the local records popup instead.
//
// When a scores server is named (the setting "scoresServer", or the browser
// page's own origin when that server served the page), it takes the
// service's place for sign-in and the leaderboards on every platform: sign-in
// registers or loads the anonymous player, a record is sent as its replay
// file, and showAllLeaderboard opens the in-game leaderboards popup.
//
// A module with module-wide state, all on the event thread.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/services/GamesService.h"

namespace tintara {

class ScoresClient;

class GameNetworkFunction {
 public:
  using Continuation = std::function<void()>;
  // The replay file's text of the mode's game that ended with this score, if
  // it is at hand (the game that just ended).
  using ReplayProvider = std::function<std::optional<std::string>(const std::string& mode, int score)>;

  // The service and the platform test, fixed at start-up; also routes the
  // high-score store's submit and read-back through this module. Starts a
  // fresh run: not signed in, no continuation, no failed initialisation.
  // Until then: the absent service on a platform other than Android.
  static void install(std::shared_ptr<engine::GamesService> service, bool isAndroid);

  static bool isAndroid();
  // True once signed in; never reset during a run.
  static bool isConnect();
  // Whether the leaderboards can be reached in this run at all: false off
  // Android and after the service failed to initialise.
  static bool isAvailable();

  // The leaderboard ids of the three modes (settings).
  static std::string CLASSIC_LEADERBOARD();
  static std::string SUPER_LEADERBOARD();
  static std::string FROZEN_LEADERBOARD();

  // Opens a TCP connection to the configured host within one second, lookup
  // included, without holding the event thread: onResult gets the answer on a
  // later frame. Unless silent, a failure shows the "Error" alert first.
  static void checkConnection(bool silent, std::function<void(bool reachable)> onResult);
  static void checkConnection(std::function<void(bool reachable)> onResult) {
    checkConnection(false, std::move(onResult));
  }
  // On: a check waits for its answer (within its bound) on the first frame that
  // polls it. For headless script runs, whose manual clock races ahead of the
  // real time the probe needs.
  static void setAwaitAnswers(bool on);

  // Starts sign-in unless signed in; the continuation runs once signed in
  // (one slot: a later request replaces an earlier one).
  static void setup(Continuation continuation = nullptr);

  static void submitHighScore(const std::string& leaderboardId, double score,
                              std::function<void(const engine::SubmitScoreEvent&)> completion);
  // "classic", "super", any other name the frozen leaderboard.
  static void getCurrentUserHighScore(const std::string& mode,
                                      std::function<void(const engine::LoadScoresEvent&)> completion);

  static void showAllLeaderboard(engine::GamesListener listener = nullptr);
  static void showLeaderboard(const std::optional<std::string>& leaderboardId, engine::GamesListener listener);
  static void showListAchievements();
  static void getAllAchievements(std::function<void(const engine::AchievementsEvent&)> listener);
  static void unlockAchievement(const std::string& achievementId, engine::GamesListener listener);

  // Where a new record's replay comes from; without one a record sends nothing.
  static void setReplayProvider(ReplayProvider provider);
  // Forgets this run's sign-in, answers and scores server, as a new run of the
  // program starts (tests of what survives a run: the files).
  static void reset();
  // The client of the scores server of this run, when the setting names one
  // (read on first use after install); null otherwise.
  static ScoresClient* scoresClient();
  // The scores server's URL, or nullopt (and one log line) when none is named
  // or it is not http(s) or malformed. The player's setting "scoresServer"
  // names it when present (empty: none); otherwise the page's own origin when
  // the game runs in a browser page that its scores server served; otherwise
  // the built-in default.
  static std::optional<std::string> scoresServerUrl();
  static std::string chooseScoresServer(const std::optional<std::string>& setting, const std::string& pageOrigin,
                                        const std::string& builtIn);
  // The origin of the browser page when the server that served it keeps the
  // scores; empty elsewhere (and always on the desktop).
  static std::string pageScoresOrigin();

  // The alert text for an initialisation error text.
  static std::string initErrorMessage(const std::optional<std::string>& errorText);

  // Requests of checkConnection still waiting for their answer (tests).
  static std::size_t pendingConnectionChecks();
};

}  // namespace tintara
