#pragma once
// tintara-scores: JSON over HTTP in front of the store. Every route but health and
// registering needs "Authorization: Bearer KEY"; each request gets one log line, which
// never holds a key.
#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <string>

#include "scores/Database.h"
#include "scores/RateLimiter.h"
#include "scores/Verifier.h"

namespace scores {

struct ServerConfig {
  std::string host = "127.0.0.1";
  int port = 8090;  // 0: any free port (see ScoresServer::bind)
  std::string webDir;  // served at / when set
  std::string tlsCert, tlsKey;
  unsigned verifyThreads = 0;  // 0: one per core
  std::size_t verifyQueue = 256;
  std::chrono::milliseconds verifyWait{10000};
  // Token buckets: requests a second and burst, per address (every request) and per
  // player (every authenticated request). A rate of 0 turns a bucket off.
  double addressRate = 50, addressBurst = 200;
  double playerRate = 2, playerBurst = 30;
  std::size_t jsonBodyLimit = 4096;  // the bodies of every route but submissions
  std::chrono::seconds readTimeout{5}, writeTimeout{5}, keepAlive{5};
  Clock clock = [] { return std::chrono::steady_clock::now(); };
};

class ScoresServer {
 public:
  // `verifier` may be null: then every submission is refused as "unavailable".
  ScoresServer(ServerConfig config, Database& db, std::shared_ptr<Verifier> verifier, std::ostream& log);
  ~ScoresServer();
  ScoresServer(const ScoresServer&) = delete;
  ScoresServer& operator=(const ScoresServer&) = delete;

  // Binds the listening socket; the port bound, or -1.
  int bind();
  // Serves until stop(); false when it could not.
  bool run();
  void stop();
  // An error that kept the server from starting ("" when none).
  const std::string& startError() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace scores
