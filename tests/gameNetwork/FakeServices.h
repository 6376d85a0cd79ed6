#pragma once
// Scriptable stand-ins for the platform's games service and social client:
// every call is recorded with its listener, and a test answers it when it
// likes (with any phase, error flag and text), or never. An answer may also be
// scripted to come at once.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/services/GamesService.h"
#include "engine/services/SocialClient.h"

namespace tintara::test {

class FakeGamesService : public engine::GamesService {
 public:
  struct Submit {
    std::string leaderboardId;
    double score;
    std::function<void(const engine::SubmitScoreEvent&)> listener;
  };
  struct Load {
    engine::LoadScoresRequest request;
    std::function<void(const engine::LoadScoresEvent&)> listener;
  };

  std::vector<std::function<void(const engine::GamesInitEvent&)>> inits;
  std::vector<std::pair<bool, std::function<void(const engine::GamesLoginEvent&)>>> logins;
  std::vector<std::optional<std::string>> shownLeaderboards;
  int shownAchievements = 0;
  std::vector<Submit> submits;
  std::vector<Load> loads;
  std::vector<std::string> unlocked;
  int achievementLoads = 0;

  // Scripted answers given inside the call; absent: the call waits for the test.
  std::optional<engine::GamesInitEvent> autoInit;
  std::optional<engine::GamesLoginEvent> autoLogin;

  void init(std::function<void(const engine::GamesInitEvent&)> listener) override {
    inits.push_back(listener);
    if (autoInit) listener(*autoInit);
  }
  void login(bool userInitiated, std::function<void(const engine::GamesLoginEvent&)> listener) override {
    logins.emplace_back(userInitiated, listener);
    if (autoLogin) listener(*autoLogin);
  }
  void showLeaderboards(const std::optional<std::string>& id, engine::GamesListener) override {
    shownLeaderboards.push_back(id);
  }
  void loadScores(const engine::LoadScoresRequest& request,
                  std::function<void(const engine::LoadScoresEvent&)> listener) override {
    loads.push_back({request, std::move(listener)});
  }
  void submitScore(const std::string& id, double score,
                   std::function<void(const engine::SubmitScoreEvent&)> listener) override {
    submits.push_back({id, score, std::move(listener)});
  }
  void showAchievements() override { ++shownAchievements; }
  void loadAchievements(std::function<void(const engine::AchievementsEvent&)>) override { ++achievementLoads; }
  void unlockAchievement(const std::string& id, engine::GamesListener) override { unlocked.push_back(id); }

  // Answers the last initialisation and then the sign-in it started.
  void signIn() {
    inits.back()({false, std::nullopt});
    logins.back().second({false, 0, "", "logged in"});
  }
};

class FakeSocialClient : public engine::SocialClient {
 public:
  std::vector<engine::SocialListener> inits;
  std::vector<std::pair<std::vector<std::string>, engine::SocialListener>> logins;
  std::vector<std::pair<std::string, std::map<std::string, std::string>>> dialogs;

  bool answerInit = true;             // "fbinit" at once
  std::optional<std::string> loginPhase = "login";  // answered at once with type "session"

  void init(engine::SocialListener listener) override {
    inits.push_back(listener);
    if (answerInit) listener({"fbinit", "", ""});
  }
  void login(const std::vector<std::string>& permissions, engine::SocialListener listener) override {
    logins.emplace_back(permissions, listener);
    if (loginPhase) listener({"", "session", *loginPhase});
  }
  void showDialog(const std::string& type, const std::map<std::string, std::string>& content) override {
    dialogs.emplace_back(type, content);
  }
};

}  // namespace tintara::test
