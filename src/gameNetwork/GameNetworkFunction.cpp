/*
 * Sends sign-in, scores and leaderboards to one of two back ends: the scores server when
 * scoresClient() yields one, otherwise the games service, which is used only on Android. Both
 * share isConnect and a single continuation slot, and a successful sign-in on either ends in
 * onLogin, which runs that continuation. Answers from both are dropped once the run number they
 * captured is out of date. install must come first: it clears the state of the run and points
 * ScoreManager's hooks at the submit and read-back methods here.
 */
#include "gameNetwork/GameNetworkFunction.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "base/Services.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/services/TcpProbe.h"
#include "gameNetwork/PopupLeaderboards.h"
#include "gameNetwork/PopupRecords.h"
#include "gameNetwork/ScoresClient.h"
#include "persistence/GameConfig.h"
#include "persistence/ScoreManager.h"
#include "persistence/SettingManager.h"
#include "persistence/utils.h"
#include "ui/Globals.h"

namespace tintara {
namespace {

constexpr std::chrono::milliseconds kConnectionTimeout{1000};

// One probe together with the callers waiting for it. The list in State owns it; once it is
// dropped there, the frame handler's weak reference yields null and the handler does nothing.
struct ConnectionCheck {
  std::unique_ptr<engine::TcpProbe> probe;
  engine::Subscription frames;
  bool silent = true;  // false once any caller wants the alert
  // Entries may be empty functions, so each is tested before it is called.
  std::vector<std::function<void(bool)>> onResult;
};

struct State {
  std::shared_ptr<engine::GamesService> service = std::make_shared<engine::AbsentGamesService>();
  bool isAndroid = false;
  bool isConnect = false;
  bool initFailed = false;
  // setup overwrites this slot, and onLogin empties it before running what it held.
  GameNetworkFunction::Continuation callbackLogin;
  std::vector<std::shared_ptr<ConnectionCheck>> checks;
  bool awaitAnswers = false;
  // The scores server, looked up on first use in a run.
  bool scoresLooked = false;
  // Null while scoresLooked is true means that no usable server was named, and the games service
  // is used for the rest of the run.
  std::shared_ptr<ScoresClient> scores;
  bool signingIn = false;
  bool resendPending = false;  // a record failed to travel after sign-in
  GameNetworkFunction::ReplayProvider replayProvider;
  // Bumped by every install and reset, so that a late answer of an earlier run is dropped.
  unsigned run = 0;
};

State& state() { return services().get<State>(); }

// Wraps a listener so that it runs only while the run that made it lasts.
template <typename Event>
std::function<void(const Event&)> forThisRun(std::function<void(const Event&)> fn) {
  // The run number is read when the listener is wrapped, so wrap at the moment of the request. An
  // empty listener becomes a callable that does nothing, which spares the service a test.
  return [run = state().run, fn = std::move(fn)](const Event& e) {
    if (run == state().run && fn) fn(e);
  };
}

// The check leaves the list before the callbacks run, so a callback that calls checkConnection
// again starts a fresh probe instead of joining this finished one. The caller's own shared pointer
// keeps the check alive after the erase.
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
  // Set before the continuation runs: showLeaderboard and the others test it again on re-entry and
  // would otherwise ask for another sign-in.
  s.isConnect = true;
  if (s.callbackLogin) {
    // The slot is emptied before the call because the continuation may store a new one through
    // setup, which clearing afterwards would lose. The explicit null is needed since a moved-from
    // std::function has an unspecified value.
    auto continuation = std::move(s.callbackLogin);
    s.callbackLogin = nullptr;
    continuation();
  }
}

// Success leads straight on to login. The first error sets initFailed, which makes isAvailable
// false and stops setup from asking the service again until the next install.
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

// A file the server takes: the envelope of a protected data file holding the
// mode's replay of that score. Files over 1 MB are not sent.
constexpr std::size_t kMaxReplayBytes = 1u << 20;

// The envelope's "data" string decodes to a second JSON object, whose mode and score must both
// match. A missing key reads as null and equals neither. A payload with mode "classic" and score
// 1200 passes for ("classic", 1200) and fails for ("classic", 1300).
bool isReplayOf(const nlohmann::json& file, const std::string& mode, int score) {
  if (!file.is_object() || !file.contains("data") || !file["data"].is_string()) return false;
  auto payload = utils::decodeJson(file["data"].get<std::string>());
  return payload && payload->is_object() && payload->value("mode", nlohmann::json()) == mode &&
         payload->value("score", nlohmann::json()) == score;
}

// The replay of the mode's record, kept in its file until the server accepts
// it; taken from the provider the first time.
std::optional<std::string> pendingReplay(const std::string& mode, int score) {
  const std::string file = ScoresClient::replayFileOf(mode);
  auto stored = utils::loadData(file);
  // The stored copy is tried first because at a later resend the provider may no longer have that
  // game at hand. A file that belongs to another score is passed over.
  if (stored.value && isReplayOf(*stored.value, mode, score)) return stored.value->dump();
  auto& provider = state().replayProvider;
  auto text = provider ? provider(mode, score) : std::nullopt;
  if (!text || text->size() > kMaxReplayBytes) return std::nullopt;
  auto parsed = utils::decodeJson(*text);
  // The provider's text is checked like the stored file, so a replay of another game is neither
  // saved nor sent under this record.
  if (!parsed || !isReplayOf(*parsed, mode, score)) {
    engine::log("GameNetworkFunction: the replay at hand is not this record's");
    return std::nullopt;
  }
  // Saved before anything is sent, so that the record can still travel after a failed request or a
  // restart.
  utils::saveData(*parsed, file);
  return parsed->dump();
}

void forgetReplay(const std::string& mode, int score) {
  const std::string file = ScoresClient::replayFileOf(mode);
  auto stored = utils::loadData(file);
  // A later record's replay stays.
  if (stored.value && isReplayOf(*stored.value, mode, score)) utils::removeCache(file);
}

// Turns a configured leaderboard id back into its mode name. An unknown id gives an empty string,
// for which submitHighScore looks up no replay and so sends nothing.
std::string modeOfLeaderboard(const std::string& id) {
  if (id == GameNetworkFunction::CLASSIC_LEADERBOARD()) return "classic";
  if (id == GameNetworkFunction::SUPER_LEADERBOARD()) return "super";
  if (id == GameNetworkFunction::FROZEN_LEADERBOARD()) return "frozen";
  return "";
}

}  // namespace

void GameNetworkFunction::install(std::shared_ptr<engine::GamesService> service, bool isAndroid) {
  auto& s = state();
  // A null service becomes the absent one, so the calls through s.service need no null test.
  s.service = service ? std::move(service) : std::make_shared<engine::AbsentGamesService>();
  s.isAndroid = isAndroid;
  s.isConnect = false;
  s.initFailed = false;
  s.callbackLogin = nullptr;
  // Callers still waiting for a check get no answer once it is dropped here.
  s.checks.clear();
  // The next scoresClient() call reads the settings again and may choose another server or none.
  s.scoresLooked = false;
  s.scores.reset();
  s.signingIn = false;
  s.resendPending = false;
  ++s.run;
  // The hooks reduce the service's events to plain values. The bool they pass on is isError
  // unchanged, so true means failure.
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

void GameNetworkFunction::reset() {
  // install leaves the waiting mode and the replay provider as they are, so both are cleared
  // separately.
  install(nullptr, false);
  setAwaitAnswers(false);
  state().replayProvider = nullptr;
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
  // Only the copy used for the comparison is lowered; any other text is returned in its own letter
  // case. The unsigned char parameter matters because std::tolower is undefined for negative
  // values other than EOF.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower == "service disabled") return "Please enable Google Play Service for using leader board";
  return *errorText;
}

void GameNetworkFunction::checkConnection(bool silent, std::function<void(bool)> onResult) {
  if (!hasApp()) {
    // Without an app there are no frames to poll on, so the answer is given at once, inside this
    // call.
    if (onResult) onResult(false);
    return;
  }
  // A request while one is under way (a second tap) shares its answer and its one alert.
  for (auto& pending : state().checks) {
    if (pending->frames.active()) {
      // One caller that wants the alert is enough: a silent request joined by one that is not
      // gives true && false, and the alert is shown on failure.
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
  // The check holds the subscription, so a handler with a shared pointer back to the check could
  // keep both alive.
  std::weak_ptr<ConnectionCheck> weak = check;
  check->frames = app().runtime().addEnterFrame([weak](const engine::FrameEvent&) {
    auto c = weak.lock();
    if (!c) return;
    if (state().awaitAnswers) {
      // Waiting holds this frame until the answer is there. Polling gives an empty result while
      // the probe is undecided, and the next frame asks again.
      finishCheck(c, c->probe->wait());
    } else if (auto answer = c->probe->poll()) {
      finishCheck(c, *answer);
    }
  });
  state().checks.push_back(std::move(check));
}

void GameNetworkFunction::setAwaitAnswers(bool on) {
  state().awaitAnswers = on;
  ScoresClient::setAwaitAnswers(on);
}

std::size_t GameNetworkFunction::pendingConnectionChecks() { return state().checks.size(); }

std::string GameNetworkFunction::chooseScoresServer(const std::optional<std::string>& setting,
                                                    const std::string& pageOrigin, const std::string& builtIn) {
  // A present but empty setting still wins: it returns "", which scoresServerUrl turns into no
  // server, whatever the page origin or the default.
  if (setting) return *setting;
  return pageOrigin.empty() ? builtIn : pageOrigin;
}

std::string GameNetworkFunction::pageScoresOrigin() {
#ifdef __EMSCRIPTEN__
  // Set by the page (pre.js) to its own origin, only when the server that served it keeps the scores.
  if (const char* origin = std::getenv("TINTARA_SCORES_ORIGIN")) return origin;
#endif
  return "";
}

std::optional<std::string> GameNetworkFunction::scoresServerUrl() {
  auto settings = utils::loadData(SettingManager::kSettingFile);
  const auto& live = SettingManager::instance();
  // Settings in memory take precedence over the file. With neither, the source is a null JSON
  // value, which is not an object, so no setting is found.
  const nlohmann::json& source = live.isLoaded() ? live.settings() : settings.value.value_or(nlohmann::json());
  std::optional<std::string> setting;
  if (source.is_object())
    if (auto it = source.find("scoresServer"); it != source.end() && it->is_string()) setting = *it;
  const std::string url = chooseScoresServer(setting, pageScoresOrigin(), gameConfig().scoresServer);
  if (url.empty()) return std::nullopt;
  auto base = ScoresClient::baseUrlOf(url);
  if (!base) engine::log("GameNetworkFunction: the scores server is not an http(s) URL; nothing is sent");
  return base;
}

ScoresClient* GameNetworkFunction::scoresClient() {
  auto& s = state();
  if (!s.scoresLooked) {
    // Marked before the lookup and whatever its outcome, so that a run without a usable server
    // neither reads the settings nor logs again on each call.
    s.scoresLooked = true;
    if (auto url = scoresServerUrl()) s.scores = std::make_shared<ScoresClient>(*url, nullptr);
  }
  return s.scores.get();
}

void GameNetworkFunction::setReplayProvider(ReplayProvider provider) { state().replayProvider = std::move(provider); }

void GameNetworkFunction::setup(Continuation continuation) {
  auto& s = state();
  // With a server the platform does not matter: the isAndroid test further down applies to the
  // games service alone.
  if (auto* scores = scoresClient()) {
    if (s.isConnect) {
      // A record that failed to travel after sign-in goes again on the next visit of the menu.
      if (s.resendPending) {
        // Cleared before the resend, because a new failure sets it again.
        s.resendPending = false;
        ScoreManager::instance().checkUploadHighScore();
      }
      return;
    }
    s.callbackLogin = std::move(continuation);
    // The slot already holds the newest continuation, so the sign-in under way will serve it
    // without a second request.
    if (s.signingIn) return;
    s.signingIn = true;
    scores->signIn([run = s.run](bool ok) {
      auto& st = state();
      // Tested before signingIn is touched, since by then the flag may belong to a later run's
      // sign-in.
      if (run != st.run) return;
      st.signingIn = false;
      if (ok) {
        // Feeds the server's answer through the service's own login handler, so both back ends set
        // isConnect and run the continuation in the same way.
        onLogin({.isError = false, .errorCode = 0, .errorText = "", .phase = "logged in"});
      } else if (auto popup = PopupLeaderboards::current()) {
        popup->onSignInFailed();
      }
    });
    return;
  }
  if (s.isConnect) return;
  s.callbackLogin = std::move(continuation);
  if (!s.isAndroid || s.initFailed) return;
  // The chain goes on through onInit, which asks for the login, to onLogin.
  s.service->init(forThisRun<engine::GamesInitEvent>(onInit));
}

void GameNetworkFunction::submitHighScore(const std::string& leaderboardId, double score,
                                          std::function<void(const engine::SubmitScoreEvent&)> completion) {
  auto& s = state();
  if (auto* scores = scoresClient()) {
    const std::string mode = modeOfLeaderboard(leaderboardId);
    const int value = static_cast<int>(score);
    // Taken now, while the game that made it is at hand, and kept until the server accepts it.
    const auto replay = mode.empty() ? std::nullopt : pendingReplay(mode, value);
    // Tested only after the replay has been stored, so a record made while signed out keeps its
    // file for a later sign-in. The completion is not run on this path.
    if (!s.isConnect) return;
    if (!replay) {
      engine::log("GameNetworkFunction: no replay of the " + mode + " record; nothing is sent");
      return;
    }
    // Accepted removes the stored replay and reports no error. Failed keeps it, makes the next
    // setup while signed in try again, and reports an error. Any other result removes the replay
    // and reports an error.
    scores->submit(*replay, [run = s.run, mode, value, completion = std::move(completion)](
                                ScoresClient::Submitted result, const std::string&) {
      if (run != state().run) return;
      // A refused file is never sent again; the record stays pending all the same.
      if (result != ScoresClient::Submitted::Failed) forgetReplay(mode, value);
      if (result == ScoresClient::Submitted::Failed) state().resendPending = true;
      if (completion) completion({.isError = result != ScoresClient::Submitted::Accepted});
    });
    return;
  }
  if (!s.isAndroid || !s.isConnect) return;
  s.service->submitScore(leaderboardId, score, forThisRun(std::move(completion)));
}

void GameNetworkFunction::getCurrentUserHighScore(const std::string& mode,
                                                  std::function<void(const engine::LoadScoresEvent&)> completion) {
  auto& s = state();
  if (auto* scores = scoresClient()) {
    if (!s.isConnect) {
      engine::log("GameNetworkFunction: not signed in, no score for " + mode);
      return;
    }
    scores->best([run = s.run, mode, completion = std::move(completion)](const nlohmann::json& best) {
      if (run != state().run || !completion) return;
      engine::LoadScoresEvent event;
      // Only an answer that is not an object counts as an error. An object without a numeric score
      // for the mode, such as one holding just "super" when "classic" is asked for, is a success
      // whose playerScore stays as constructed.
      event.isError = !best.is_object();
      if (best.is_object() && best.contains(mode) && best[mode].is_object() && best[mode].contains("score") &&
          best[mode]["score"].is_number())
        event.playerScore = best[mode]["score"].get<double>();
      completion(event);
    });
    return;
  }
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

// The server's popup comes first, then the local records when the service is out of reach for this
// run, then the service itself. A player who is not signed in goes through a connection check and
// setup, whose continuation calls this again, now connected.
void GameNetworkFunction::showAllLeaderboard(engine::GamesListener listener) {
  if (scoresClient()) {
    PopupLeaderboards::showLeaderboards();
    return;
  }
  if (!isAvailable()) {
    PopupRecords::showRecords();
    return;
  }
  if (!isConnect()) {
    checkConnection(false, [run = state().run, listener](bool reachable) {
      if (run != state().run) return;
      // isConnect is asked again because a sign-in may have finished while the check was running.
      // In the other case showLeaderboard decides, and it starts a sign-in itself when there is
      // none.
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
    // Repeats the same request after sign-in; isConnect is true by then, so the second pass
    // reaches the service.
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

// Unlike showListAchievements, this starts no sign-in: the request goes to the service whatever
// isConnect says.
void GameNetworkFunction::getAllAchievements(std::function<void(const engine::AchievementsEvent&)> listener) {
  auto& s = state();
  if (!s.isAndroid) return;
  s.service->loadAchievements(forThisRun(std::move(listener)));
}

void GameNetworkFunction::unlockAchievement(const std::string& achievementId, engine::GamesListener listener) {
  auto& s = state();
  if (!s.isAndroid) return;
  // Sent without a sign-in test as well; the wrapper drops an answer that arrives after a new
  // install.
  s.service->unlockAchievement(achievementId, forThisRun(std::move(listener)));
}

}  // namespace tintara
