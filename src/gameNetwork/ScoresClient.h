#pragma once
// The game's client of a scores server (tintara-scores): an anonymous player
// registered once per server, whose key is kept in a protected data file and
// never logged or shown; records sent as their replay files; the boards, the
// player's own page and best, and the player's name.
//
// Every answer comes back on the event thread (HttpService::deliver, driven by
// the runtime while requests travel); an answer that acts on a display object
// is bound to it with engine::owned by the caller.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Subscription.h"
#include "engine/services/HttpService.h"

namespace tintara {

class ScoresClient {
 public:
  // The players of every server this game has signed in to, by server URL.
  static inline const char* const kPlayerFile = "scoresPlayer.inf";
  // The replay of the mode's pending record until the server accepts it.
  static std::string replayFileOf(const std::string& mode);

  struct Entry {
    int rank = 0;
    std::string id;
    std::string name;
    long long score = 0;
  };
  struct Board {
    bool ok = false;
    std::vector<Entry> entries;
  };
  enum class Submitted { Accepted, Refused, Failed };

  // A server URL the client can use: http(s), a host, no query or fragment;
  // nullopt otherwise. Trailing slashes are dropped.
  static std::optional<std::string> baseUrlOf(const std::string& text);
  // 1-16 letters, digits, spaces and -_. once trimmed (the server's rule).
  static std::optional<std::string> validName(const std::string& text);

  ScoresClient(std::string baseUrl, std::shared_ptr<engine::HttpService> http);

  const std::string& baseUrl() const { return base_; }
  bool isSignedIn() const { return signedIn_; }
  const std::string& playerId() const { return id_; }
  // The name the player gave here; empty until they give one.
  const std::string& name() const { return name_; }

  // Loads the player of this server, or registers one, and checks the key.
  void signIn(std::function<void(bool ok)> done);
  // Sends the replay file; Accepted also for a game the server already holds.
  void submit(const std::string& replayFile, std::function<void(Submitted, const std::string& reason)> done);
  // The player's best per mode ({mode: {"score", "rank"}}), null on failure.
  void best(std::function<void(const nlohmann::json& best)> done);
  // The top `limit` of a mode, or the page around this player.
  void board(const std::string& mode, bool aroundMe, int limit, std::function<void(const Board&)> done);
  // Sets the name (after validName); the server's refusal or failure as text.
  void setName(const std::string& name, std::function<void(bool ok, const std::string& problem)> done);

  // Answers still to come.
  std::size_t pending() const;
  // Each frame runs the arrived answers; `await` waits for them first (headless runs).
  static void setAwaitAnswers(bool on);

 private:
  void send(engine::HttpRequest request, std::function<void(const engine::HttpResponse&)> answer);
  engine::HttpRequest authorised(std::string method, const std::string& path) const;
  void registerPlayer(std::function<void(bool)> done);
  void checkKey(bool mayRegister, std::function<void(bool)> done);
  void savePlayer() const;

  std::string base_;
  std::shared_ptr<engine::HttpService> http_;
  engine::Subscription frames_;
  std::string id_, key_, name_;
  bool signedIn_ = false;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace tintara
