// The online services' costs on the game's thread: handing one analytics event
// to the delivering client (its worker sends, here to a dead endpoint, so the
// hits pile up in memory as they would offline), and reporting a finished game
// to the high-score store, either no record (a lookup) or a new record (the
// protected save and the hand-over to the leaderboard).
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/Services.h"
#include "engine/services/HttpAnalyticsClient.h"
#include "persistence/ScoreManager.h"
#include "persistence/utils.h"

namespace {

std::string deadEndpoint() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/collect";
}

void BM_AnalyticsSend(benchmark::State& state) {
  engine::HttpAnalyticsOptions options;
  options.endpoint = deadEndpoint();
  options.clientId = "bench";
  options.retryDelay = std::chrono::minutes(10);
  engine::HttpAnalyticsClient client(options);
  client.init(true, "G-BENCH", "G-BENCH-test");
  const engine::AnalyticsEvent event{"PlayIngame", "End", "classic", 93.25};
  for (auto _ : state) client.send(event);
  client.shutdown();
}
BENCHMARK(BM_AnalyticsSend);

// A run of its own with a private documents folder for the store's file.
struct Documents {
  Documents() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tintara-bench-XXXXXX").string();
    dir = ::mkdtemp(pattern.data());
    tintara::utils::setDocumentsDirectory(dir);
  }
  ~Documents() {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
  tintara::Services services;
  std::filesystem::path dir;
};

void BM_CheckNewHighScore(benchmark::State& state) {
  Documents documents;
  auto& store = tintara::ScoreManager::instance();
  store.checkLocalData();
  const bool records = state.range(0) == 1;
  store.checkNewHighScore("classic", 1000);
  int score = records ? 1000 : 10;
  for (auto _ : state) {
    if (records) ++score;
    benchmark::DoNotOptimize(store.checkNewHighScore("classic", score));
  }
}
BENCHMARK(BM_CheckNewHighScore)->Arg(0)->Arg(1)->ArgName("record");

}  // namespace
