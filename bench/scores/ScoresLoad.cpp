// The load of scripts/scores-load against a running tintara-scores: simulated players
// register, submit bot games and read the boards, their own page and their best, from
// many connections at once. Prints requests a second, p50 and p99 latency and the
// errors of each kind, for each kind of request.
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "scores/FakeVerifier.h"

namespace {

using Clock = std::chrono::steady_clock;

// The shares are compared cumulatively with a roll of 0 to 99, so shares that add up to 100 or
// more leave no board reads.
struct Options {
  std::string host = "127.0.0.1";
  int port = 8090;
  int players = 200;
  int threads = 16;
  double seconds = 20;
  // Of every 100 requests after registering: submissions, own page, own best; the rest board reads.
  int submitShare = 5, aroundShare = 10, bestShare = 5;
  std::string mode = "classic";
};

// Holds one latency per request, failed ones included; `errors` counts only the failures, keyed by
// the text from errorOf.
struct Tally {
  std::vector<double> ms;
  std::map<std::string, int> errors;
};

// Shared by all the load threads: add locks, while print takes no lock and sorts the samples in
// place, so call it only after the threads are joined.
class Results {
 public:
  void add(const std::string& kind, double ms, const std::string& error) {
    std::lock_guard lock(mutex_);
    auto& t = tallies_[kind];
    t.ms.push_back(ms);
    if (!error.empty()) ++t.errors[error];
  }
  void print(double seconds) {
    std::printf("%-10s %9s %10s %9s %9s  %s\n", "request", "count", "per sec", "p50 ms", "p99 ms", "errors");
    for (auto& [kind, t] : tallies_) {
      std::sort(t.ms.begin(), t.ms.end());
      // Takes the sample at the rounded-down rank, without interpolation: with 200 samples p99
      // gives 0.99 * 199 = 197.01, so index 197 of the sorted list.
      auto pct = [&](double p) { return t.ms.empty() ? 0.0 : t.ms[static_cast<std::size_t>(p * (t.ms.size() - 1))]; };
      std::string errors;
      for (const auto& [e, n] : t.errors) errors += e + "=" + std::to_string(n) + " ";
      std::printf("%-10s %9zu %10.0f %9.2f %9.2f  %s\n", kind.c_str(), t.ms.size(), t.ms.size() / seconds, pct(0.5),
                  pct(0.99), errors.empty() ? "none" : errors.c_str());
    }
  }

 private:
  std::mutex mutex_;
  std::map<std::string, Tally> tallies_;
};

// An empty `id` marks a player whose registration failed; the mixed load passes over it.
struct Player {
  std::string id;
  httplib::Headers auth;
};

// An empty string means success. A request that got no response becomes "net:" and the reason, any
// other unexpected status its number; `alsoFine` at 0 allows no second status.
std::string errorOf(const httplib::Result& r, int expected, int alsoFine = 0) {
  if (!r) return "net:" + httplib::to_string(r.error());
  if (r->status == expected || (alsoFine && r->status == alsoFine)) return {};
  return std::to_string(r->status);
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  // Options are read as name and value pairs, so a last name without a value is ignored.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i], v = argv[i + 1];
    if (a == "--port") o.port = std::stoi(v);
    else if (a == "--players") o.players = std::stoi(v);
    else if (a == "--threads") o.threads = std::stoi(v);
    else if (a == "--seconds") o.seconds = std::stod(v);
    else if (a == "--submit") o.submitShare = std::stoi(v);
    else if (a == "--around") o.aroundShare = std::stoi(v);
    else if (a == "--best") o.bestShare = std::stoi(v);
    else {
      std::fprintf(stderr, "scores-load: unknown option %s\n", a.c_str());
      return 2;
    }
  }
  Results results;
  // Sized before the threads start: each one writes only the elements it claimed, so the vector
  // needs no lock and must not grow.
  std::vector<Player> players(static_cast<std::size_t>(o.players));
  std::atomic<int> nextPlayer{0};
  // One counter feeds both phases, so each submission takes the next seed; the random start keeps
  // runs from beginning at the same one.
  std::atomic<std::uint32_t> nextSeed{static_cast<std::uint32_t>(std::random_device{}())};
  auto since = [](Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); };

  // Each player registers and plays one game, so every one of them has a place.
  auto start = Clock::now();
  std::vector<std::thread> threads;
  for (int t = 0; t < o.threads; ++t)
    threads.emplace_back([&] {
      httplib::Client c(o.host, o.port);
      c.set_keep_alive(true);
      c.set_tcp_nodelay(true);
      // The atomic increment gives each index to one thread. Every thread ends on one claim past
      // the end, so 200 players and 16 threads leave the counter at 216.
      for (int i = nextPlayer++; i < o.players; i = nextPlayer++) {
        auto t0 = Clock::now();
        auto r = c.Post("/v1/players", "", "application/json");
        results.add("register", since(t0), errorOf(r, 201));
        if (!r || r->status != 201) continue;
        auto body = nlohmann::json::parse(r->body);
        players[i] = {body["id"], {{"Authorization", "Bearer " + body["key"].get<std::string>()}}};
        t0 = Clock::now();
        // The last argument varies with the player: 20 for index 0, 2019 for index 1999, then 20
        // again.
        r = c.Post("/v1/scores", players[i].auth, scores::test::botReplay(o.mode, nextSeed++, 20 + i % 2000),
                   "application/json");
        results.add("submit", since(t0), errorOf(r, 201, 200));
      }
    });
  // The mixed load reads `players` without a lock, so all the writes must be finished here.
  for (auto& t : threads) t.join();
  // Joined threads have to go before the vector is refilled, since joining them a second time
  // would throw.
  threads.clear();
  std::printf("registered %d players in %.1f s\n", o.players, since(start) / 1000);

  start = Clock::now();
  // The cast is needed because a duration in fractional seconds does not convert implicitly to the
  // clock's integer ticks.
  const auto end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.seconds));
  for (int t = 0; t < o.threads; ++t)
    threads.emplace_back([&, t] {
      // A fixed seed per thread (1 for thread 0, 7920 for thread 1) gives each its own repeatable
      // sequence of picks.
      std::mt19937 rng(static_cast<unsigned>(t) * 7919u + 1);
      httplib::Client c(o.host, o.port);
      c.set_keep_alive(true);
      c.set_tcp_nodelay(true);
      c.set_read_timeout(std::chrono::seconds(30));
      while (Clock::now() < end) {
        const Player& p = players[rng() % players.size()];
        if (p.id.empty()) continue;
        const int roll = static_cast<int>(rng() % 100);
        const auto t0 = Clock::now();
        // With the default shares, rolls 0 to 4 submit, 5 to 14 read the player's own page, 15 to
        // 19 the best, and 20 to 99 the board.
        if (roll < o.submitShare) {
          auto r = c.Post("/v1/scores", p.auth, scores::test::botReplay(o.mode, nextSeed++, 20 + rng() % 3000),
                          "application/json");
          results.add("submit", since(t0), errorOf(r, 201, 200));
        } else if (roll < o.submitShare + o.aroundShare) {
          auto r = c.Get("/v1/leaderboards/" + o.mode + "?around=" + p.id, p.auth);
          results.add("rank", since(t0), errorOf(r, 200));
        } else if (roll < o.submitShare + o.aroundShare + o.bestShare) {
          auto r = c.Get("/v1/players/" + p.id + "/best", p.auth);
          results.add("best", since(t0), errorOf(r, 200));
        } else {
          auto r = c.Get("/v1/leaderboards/" + o.mode + "?limit=10", p.auth);
          results.add("board", since(t0), errorOf(r, 200));
        }
      }
    });
  for (auto& t : threads) t.join();
  // Measured again rather than taken from the option, because threads check the deadline only
  // between requests and the last replies may come after it.
  const double seconds = since(start) / 1000;
  std::printf("mixed load for %.1f s over %d connections\n", seconds, o.threads);
  results.print(seconds);
  return 0;
}
