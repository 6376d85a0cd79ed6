#pragma once
// The game against a real scores server: tintara-scores-fake (the server with the
// tests' scripted verifier, where every "shoot" is worth 10 points) as a child
// process on a free loopback port, stopped and started again on that port to
// play an outage. Answers are awaited frame by frame (the headless clock runs
// ahead of the network), so no test sleeps to see one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>

#include "gameNetwork/NetworkFixture.h"
#include "gameNetwork/ScoresClient.h"
#include "persistence/GameConfig.h"
#include "scores/Processes.h"

namespace tintara::test {

class ScoresServerProcess {
 public:
  explicit ScoresServerProcess(std::filesystem::path dir) : dir_(std::move(dir)) {}
  ~ScoresServerProcess() { stop(); }

  // Starts on `port` (0: any free one); the port it listens on, 0 when it did not come up.
  int start(int port = 0) {
    stop();
    const std::string log = (dir_ / ("server" + std::to_string(++starts_) + ".log")).string();
    std::ofstream(log, std::ios::trunc).flush();
    pid_ = scores::test::spawnProcess({TINTARA_SCORES_FAKE, "--listen", "127.0.0.1:" + std::to_string(port), "--data",
                                       (dir_ / "store").string(), "--address-rate", "0", "--player-rate", "0"},
                                      log);
    const std::regex listening("listening on 127\\.0\\.0\\.1:([0-9]+)");
    for (int i = 0; i < 3000 && pid_ > 0; ++i) {
      std::ifstream in(log);
      const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      std::smatch m;
      if (std::regex_search(text, m, listening)) return port_ = std::stoi(m[1]);
      // Waiting for the child to start, not timing anything.
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
  }
  void stop() {
    scores::test::killProcess(pid_);
    pid_ = -1;
  }
  int port() const { return port_; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  std::filesystem::path dir_;
  pid_t pid_ = -1;
  int port_ = 0;
  int starts_ = 0;
};

// A replay file as the game writes it: `shots` shots one every 700 ms, so the
// scripted verifier reaches 10 x shots; `claimed` is the score it records.
inline std::string replayText(const std::string& mode, std::uint32_t seed, int shots, int claimed) {
  nlohmann::json inputs = nlohmann::json::array();
  for (int i = 0; i < shots; ++i) inputs.push_back({700 * (i + 1), "shoot", 1 + (seed + i) % 7});
  const nlohmann::json payload = {{"replay", 1},      {"version", "1.0"}, {"mode", mode},
                                  {"seed", seed},     {"resumed", nullptr}, {"inputs", inputs},
                                  {"end", 700 * shots + 500}, {"score", claimed}, {"shots", shots},
                                  {"played", "2027-01-02T10:00:00Z"}};
  const std::string data = payload.dump();
  return nlohmann::json{{"warning", "Do not try to modify this data, otherwise it will be discarded by the game!"},
                        {"data", data},
                        {"check", utils::checkOf(data)}}
      .dump();
}

class ScoresServerTest : public NetworkTest {
 protected:
  void SetUp() override {
    // The run's services come with its engine, so the folder is set inside them.
    ui = makeUi();
    DocumentsTest::SetUp();
    GameNetworkFunction::reset();  // as start-up installs it: the records go through the network
    ScoreManager::Hooks hooks;
    hooks.toast = [this](const std::string& m, const std::vector<double>&) { toasts.push_back(m); };
    ScoreManager::instance().setHooks(std::move(hooks));
    ScoreManager::instance().checkLocalData();
    std::filesystem::create_directories(dir / "server");
    server = std::make_unique<ScoresServerProcess>(dir / "server");
    ASSERT_GT(server->start(), 0);
    gameConfig().scoresServer = server->url();
    GameNetworkFunction::setAwaitAnswers(true);
    // The game that just ended, as the replays give it: `shots` shots per 10 points.
    GameNetworkFunction::setReplayProvider([this](const std::string& mode, int score) -> std::optional<std::string> {
      ++replaysAsked;
      return replayText(mode, seed, score / 10, claimed ? claimed : score);
    });
  }
  void TearDown() override {
    server.reset();
    NetworkTest::TearDown();
  }

  virtual std::unique_ptr<uitest::HeadlessUi> makeUi() { return std::make_unique<uitest::HeadlessUi>(); }

  // Frames until every answer has come (each frame waits for those in flight).
  void settle() { settle(GameNetworkFunction::scoresClient()); }
  void settle(const ScoresClient* client) {
    for (int i = 0; i < 20; ++i) {
      ui->h.advance(17);
      if (!client || client->pending() == 0) break;
    }
    ui->h.advance(17);
  }

  // The menu's sign-in: on success the records are brought in step.
  void signIn() {
    GameNetworkFunction::setup([] {
      ScoreManager::instance().checkUploadHighScore();
      ScoreManager::instance().loadCurrentPlayerHighScore();
    });
    settle();
  }

  // The mode's board as [rank, score], or [rank, name, score] with names.
  nlohmann::json board(const std::string& mode, bool names = false) {
    nlohmann::json rows = nlohmann::json::array();
    auto* client = GameNetworkFunction::scoresClient();
    bool done = false;
    client->board(mode, false, 100, [&](const ScoresClient::Board& b) {
      done = b.ok;
      for (const auto& e : b.entries)
        rows.push_back(names ? nlohmann::json{e.rank, e.name, e.score} : nlohmann::json{e.rank, e.score});
    });
    settle();
    EXPECT_TRUE(done) << "the board of " << mode;
    return rows;
  }

  bool replayKept(const std::string& mode) { return std::filesystem::exists(dir / ScoresClient::replayFileOf(mode)); }

  std::unique_ptr<ScoresServerProcess> server;
  std::vector<std::string> toasts;
  std::uint32_t seed = 7;
  int claimed = 0;  // a score the replay claims instead of the one it reaches
  int replaysAsked = 0;
};

}  // namespace tintara::test
