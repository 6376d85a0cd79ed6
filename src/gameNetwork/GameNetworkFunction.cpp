#include "gameNetwork/GameNetworkFunction.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <vector>

#include "base/Services.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/services/TcpProbe.h"
#include "gameNetwork/PopupRecords.h"
#include "persistence/GameConfig.h"
#include "persistence/ScoreManager.h"
#include "ui/Globals.h"

namespace tintara {
namespace {

constexpr std::chrono::milliseconds kConnectionTimeout{1000};

struct ConnectionCheck {
  std::unique_ptr<engine::TcpProbe> probe;
  engine::Subscription frames;
  bool silent = true;  // false once any caller wants the alert
  std::vector<std::function<void(bool)>> onResult;
};

struct State {
  std::shared_ptr<engine::GamesService> service = std::make_shared<engine::AbsentGamesService>();
  bool isAndroid = false;
  bool isConnect = false;
  bool initFailed = false;
  GameNetworkFunction::Continuation callbackLogin;
  std::vector<std::shared_ptr<ConnectionCheck>> checks;
  bool awaitAnswers = false;
  // Bumped by every install, so that a late answer of an earlier run is dropped.
  unsigned run = 0;
};

State& state() { return services().get<State>(); }

// Wraps a listener so that it runs only while the run that made it lasts.
template <typename Event>
std::function<void(const Event&)> forThisRun(std::function<void(const Event&)> fn) {
  return [run = state().run, fn = std::move(fn)](const Event& e) {
    if (run == state().run && fn) fn(e);
  };
}

void finishCheck(const std::shared_ptr<ConnectionCheck>& check, bool reachable) {
  auto& checks = state().checks;
  checks.erase(std::remove(checks.begin(), checks.end(), check), checks.end());
  check->frames.reset();
  if (!reachable && !check->silent && hasApp())
    app().alerts().show("Error", "No intenet conection, please check your network and try again!", {"Close"});
  for (auto& fn : check->onResult)
    if (fn) fn(reachable);
}

void onLogin(const engine::GamesLoginEvent& event) {
  auto& s = state();
  if (event.isError) {
    engine::log("GameNetworkFunction: sign-in failed " + std::to_string(event.errorCode) + " " + event.errorText);
    return;
  }
  if (event.phase != "logged in") return;
  s.isConnect = true;
  if (s.callbackLogin) {
    auto continuation = std::move(s.callbackLogin);
    s.callbackLogin = nullptr;
    continuation();
  }
}

void onInit(const engine::GamesInitEvent& event) {
  auto& s = state();
  if (!event.isError) {
    s.service->login(true, forThisRun<engine::GamesLoginEvent>(onLogin));
    return;
  }
  if (s.initFailed) return;  // a second failing initialisation shows nothing more
  s.initFailed = true;
  if (!hasApp()) return;
  app().alerts().show("Google Game Service Error", GameNetworkFunction::initErrorMessage(event.errorText), {"Close"},
                      [run = s.run](const engine::AlertEvent&) {
                        // Back to full screen once the dialog has gone.
                        if (run == state().run && state().isAndroid && hasApp()) app().hideStatusBar();
                      });
}

}  // namespace

void GameNetworkFunction::install(std::shared_ptr<engine::GamesService> service, bool isAndroid) {
  auto& s = state();
  s.service = service ? std::move(service) : std::make_shared<engine::AbsentGamesService>();
  s.isAndroid = isAndroid;
  s.isConnect = false;
  s.initFailed = false;
  s.callbackLogin = nullptr;
  s.checks.clear();
  ++s.run;
  ScoreManager::Hooks hooks;
  hooks.submitHighScore = [](const std::string& id, double score, std::function<void(bool)> completion) {
    submitHighScore(id, score, [completion = std::move(completion)](const engine::SubmitScoreEvent& e) {
      if (completion) completion(e.isError);
    });
  };
  hooks.getCurrentUserHighScore = [](const std::string& mode,
                                     std::function<void(bool, std::optional<double>)> completion) {
    getCurrentUserHighScore(mode, [completion = std::move(completion)](const engine::LoadScoresEvent& e) {
      if (completion) completion(e.isError, e.playerScore);
    });
  };
  ScoreManager::instance().setHooks(std::move(hooks));
}

bool GameNetworkFunction::isAndroid() { return state().isAndroid; }
bool GameNetworkFunction::isConnect() { return state().isConnect; }
bool GameNetworkFunction::isAvailable() { return state().isAndroid && !state().initFailed; }

std::string GameNetworkFunction::CLASSIC_LEADERBOARD() { return gameConfig().classicLeaderboard; }
std::string GameNetworkFunction::SUPER_LEADERBOARD() { return gameConfig().superLeaderboard; }
std::string GameNetworkFunction::FROZEN_LEADERBOARD() { return gameConfig().frozenLeaderboard; }

std::string GameNetworkFunction::initErrorMessage(const std::optional<std::string>& errorText) {
  if (!errorText || errorText->empty()) return "Can not init Google Game Service";
  std::string lower = *errorText;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower == "service disabled") return "Please enable Google Play Service for using leader board";
  return *errorText;
}

void GameNetworkFunction::checkConnection(bool silent, std::function<void(bool)> onResult) {
  if (!hasApp()) {
    if (onResult) onResult(false);
    return;
  }
  // A request while one is under way (a second tap) shares its answer and its one alert.
  for (auto& pending : state().checks) {
    if (pending->frames.active()) {
      pending->silent = pending->silent && silent;
      pending->onResult.push_back(std::move(onResult));
      return;
    }
  }
  auto check = std::make_shared<ConnectionCheck>();
  check->silent = silent;
  check->onResult.push_back(std::move(onResult));
  check->probe = std::make_unique<engine::TcpProbe>(gameConfig().reachabilityHost, gameConfig().reachabilityPort,
                                                    kConnectionTimeout);
  std::weak_ptr<ConnectionCheck> weak = check;
  check->frames = app().runtime().addEnterFrame([weak](const engine::FrameEvent&) {
    auto c = weak.lock();
    if (!c) return;
    if (state().awaitAnswers) {
      finishCheck(c, c->probe->wait());
    } else if (auto answer = c->probe->poll()) {
      finishCheck(c, *answer);
    }
  });
  state().checks.push_back(std::move(check));
}

void GameNetworkFunction::setAwaitAnswers(bool on) { state().awaitAnswers = on; }

std::size_t GameNetworkFunction::pendingConnectionChecks() { return state().checks.size(); }

void GameNetworkFunction::setup(Continuation continuation) {
  auto& s = state();
  if (s.isConnect) return;
  s.callbackLogin = std::move(continuation);
  if (!s.isAndroid || s.initFailed) return;
  s.service->init(forThisRun<engine::GamesInitEvent>(onInit));
}

void GameNetworkFunction::submitHighScore(const std::string& leaderboardId, double score,
                                          std::function<void(const engine::SubmitScoreEvent&)> completion) {
  auto& s = state();
  if (!s.isAndroid || !s.isConnect) return;
  s.service->submitScore(leaderboardId, score, forThisRun(std::move(completion)));
}

void GameNetworkFunction::getCurrentUserHighScore(const std::string& mode,
                                                  std::function<void(const engine::LoadScoresEvent&)> completion) {
  auto& s = state();
  if (!s.isAndroid) return;
  if (!s.isConnect) {
    engine::log("GameNetworkFunction: not signed in, no score for " + mode);
    return;
  }
  engine::LoadScoresRequest request;
  request.leaderboardId =
      mode == "classic" ? CLASSIC_LEADERBOARD() : mode == "super" ? SUPER_LEADERBOARD() : FROZEN_LEADERBOARD();
  s.service->loadScores(request, forThisRun(std::move(completion)));
}

void GameNetworkFunction::showAllLeaderboard(engine::GamesListener listener) {
  if (!isAvailable()) {
    PopupRecords::showRecords();
    return;
  }
  if (!isConnect()) {
    checkConnection(false, [run = state().run, listener](bool reachable) {
      if (run != state().run) return;
      if (reachable && !isConnect()) {
        setup([] { showAllLeaderboard(); });
      } else {
        showLeaderboard(std::nullopt, listener);
      }
    });
    return;
  }
  showLeaderboard(std::nullopt, std::move(listener));
}

void GameNetworkFunction::showLeaderboard(const std::optional<std::string>& leaderboardId,
                                          engine::GamesListener listener) {
  auto& s = state();
  if (!s.isAndroid) return;
  if (!s.isConnect) {
    setup([leaderboardId, listener] { showLeaderboard(leaderboardId, listener); });
    return;
  }
  s.service->showLeaderboards(leaderboardId, forThisRun(std::move(listener)));
}

void GameNetworkFunction::showListAchievements() {
  auto& s = state();
  if (!s.isAndroid) return;
  if (!s.isConnect) {
    setup([] { showListAchievements(); });
    return;
  }
  s.service->showAchievements();
}

void GameNetworkFunction::getAllAchievements(std::function<void(const engine::AchievementsEvent&)> listener) {
  auto& s = state();
  if (!s.isAndroid) return;
  s.service->loadAchievements(forThisRun(std::move(listener)));
}

void GameNetworkFunction::unlockAchievement(const std::string& achievementId, engine::GamesListener listener) {
  auto& s = state();
  if (!s.isAndroid) return;
  s.service->unlockAchievement(achievementId, forThisRun(std::move(listener)));
}

}  // namespace tintara
