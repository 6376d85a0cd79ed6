/*
 * Carries a finished score through a chain of asynchronous steps: sharing asks for a login when
 * there is none, login asks for an initialisation when there is none, and each step is entered
 * again once the one it needed has succeeded. Until a client is installed nothing starts. Progress
 * lives in one shared record, whose run number the init and login callbacks capture, so that
 * answers meant for an earlier client change nothing.
 */
#include "gameNetwork/FacebookManager.h"

#include <cmath>
#include <cstdio>
#include <map>

#include "base/Services.h"
#include "engine/Log.h"
#include "persistence/GameConfig.h"

namespace tintara {
namespace {

struct State {
  std::shared_ptr<engine::SocialClient> client;
  bool initialized = false;
  bool loggedIn = false;
  unsigned run = 0;  // answers of an earlier run are dropped
};

State& state() { return services().get<State>(); }

// The score in plain decimal digits, with no exponent and no fraction.
std::string decimalDigits(double score) {
  // Infinity and NaN would otherwise print as words in the shared text.
  if (!std::isfinite(score)) return "0";
  char buffer[64];
  // The fraction is cut before printing because "%.0f" alone rounds: 99.7 gives "99", not "100".
  std::snprintf(buffer, sizeof buffer, "%.0f", std::trunc(score));
  std::string text = buffer;
  // A score of -0.4 truncates to negative zero, which prints with its sign.
  return text == "-0" ? "0" : text;
}

}  // namespace

void FacebookManager::install(std::shared_ptr<engine::SocialClient> client) {
  auto& s = state();
  s.client = std::move(client);
  s.initialized = false;
  s.loggedIn = false;
  ++s.run;
}

bool FacebookManager::initialized() { return state().initialized; }
bool FacebookManager::loggedIn() { return state().loggedIn; }

std::string FacebookManager::modeLabel(const std::string& mode) {
  if (mode == "classic") return "Classic Mode";
  if (mode == "super") return "Super Mode";
  if (mode == "frozen") return "Frozen Mode";
  return mode;
}

std::string FacebookManager::description(double score, const std::string& mode) {
  return "Yeah! I have just got " + decimalDigits(score) + " points in Tintara " + modeLabel(mode);
}

void FacebookManager::init(Completion completion) {
  auto& s = state();
  if (!s.client) return;
  // Each call starts a new initialisation; a client that never answers leaves this one waiting.
  s.client->init([run = s.run, completion = std::move(completion)](const engine::SocialEvent& event) {
    if (run != state().run) return;
    // Another event is logged and leaves the completion waiting for "fbinit".
    if (event.name != "fbinit") {
      engine::log("FacebookManager: event " + event.name);
      return;
    }
    state().initialized = true;
    if (completion) completion();
  });
}

void FacebookManager::login(LoginCompletion completion) {
  auto& s = state();
  if (!s.client) return;
  if (!s.initialized) {
    // The second call finds initialized set, so it goes on to the client's own login.
    init([completion = std::move(completion)] { login(completion); });
    return;
  }
  // Failure and cancellation both reach the completion with success false and a message; a logout
  // only clears the flag, and its completion is not run.
  s.client->login({}, [run = s.run, completion = std::move(completion)](const engine::SocialEvent& event) {
    if (run != state().run || event.type != "session") return;
    LoginResult result;
    if (event.phase == "login") {
      state().loggedIn = true;
      result.success = true;
    } else if (event.phase == "loginFailed") {
      result.message = "Facebook login failed. Please try again!";
    } else if (event.phase == "loginCancelled") {
      result.message = "Please login your facebook account with our game to continue!";
    } else {
      if (event.phase == "logout") state().loggedIn = false;
      return;
    }
    if (completion) completion(result);
  });
}

void FacebookManager::shareScore(double score, const std::string& mode, LoginCompletion completion) {
  auto& s = state();
  if (!s.client) return;
  if (!s.loggedIn) {
    login([score, mode, completion = std::move(completion)](const LoginResult& result) {
      if (result.success) {
        // loggedIn was set before this result was handed over, so the repeated call goes straight
        // to the dialog.
        shareScore(score, mode, completion);
      } else if (completion) {
        completion(result);
      }
    });
    return;
  }
  const auto& config = gameConfig();
  s.client->showDialog("feed", {{"title", "Can you beat my high score?"},
                                {"action", "link"},
                                {"link", config.storeLink},
                                {"description", description(score, mode)},
                                {"picture", config.storeIcon}});
}

}  // namespace tintara
