// The reachability test on real sockets: a listening loopback port, a closed
// one, an address that never answers and a name lookup that hangs. The waits
// are bounded; only the one-second bound itself is timed, with a wide margin.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/Engine.h"
#include "engine/services/TcpProbe.h"
#include "gameNetwork/NetworkFixture.h"

namespace tintara {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A loopback socket bound to a free port; listening unless asked not to.
struct LoopbackPort {
  // Binding to port 0 lets the kernel choose a free port, and getsockname then reads back which
  // one it chose. The port stays in the port field after the socket is closed, so a test can still
  // aim at it.
  explicit LoopbackPort(bool listen) {
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    if (listen) {
      EXPECT_EQ(::listen(fd, 4), 0);
    }
  }
  ~LoopbackPort() { close(); }
  // Setting fd to -1 makes a second call harmless: tests close the socket early to get a port that
  // refuses connections, and the destructor calls this again.
  void close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  int fd = -1;
  int port = 0;
};

class ConnectionTest : public test::NetworkTest {
 protected:
  // Runs frames until the answer arrives or 5 s of real time have passed.
  std::optional<bool> check(bool silent, double* seconds = nullptr) {
    // Stays empty if the 5 s run out, and an empty optional equals neither true nor false, so a
    // missing answer fails the callers' EXPECT_EQ instead of passing as "unreachable".
    std::optional<bool> answer;
    const auto start = Clock::now();
    GameNetworkFunction::checkConnection(silent, [&](bool reachable) { answer = reachable; });
    EXPECT_FALSE(answer) << "the answer never comes inside the call";
    while (!answer && Clock::now() - start < 5s) {
      // The answer is delivered while frames run, so waiting without stepping them would never end
      // the loop early; the short sleep gives the real sockets time to progress.
      ui->h.frames(1);
      std::this_thread::sleep_for(2ms);
    }
    if (seconds) *seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return answer;
  }
};

TEST_F(ConnectionTest, ListeningPortIsReachableWithoutAlert) {
  LoopbackPort server(true);
  gameConfig().reachabilityHost = "127.0.0.1";
  gameConfig().reachabilityPort = server.port;
  EXPECT_EQ(check(false), true);
  EXPECT_FALSE(e().alerts().isShowing());
  EXPECT_EQ(GameNetworkFunction::pendingConnectionChecks(), 0u);
}

TEST_F(ConnectionTest, ClosedPortFailsWithTheErrorAlertUnlessSilent) {
  LoopbackPort closed(false);
  // A name rather than a numeric address, so this case goes through a lookup as well as the
  // refused connect.
  gameConfig().reachabilityHost = "localhost";
  gameConfig().reachabilityPort = closed.port;
  closed.close();
  // The silent check has to come first: once the second one has raised its alert, isShowing could
  // no longer tell whether the silent one had stayed quiet.
  EXPECT_EQ(check(true), false);
  EXPECT_FALSE(e().alerts().isShowing());
  EXPECT_EQ(check(false), false);
  EXPECT_EQ(alertTexts(), (std::vector<std::string>{
                              "Error", "No intenet conection, please check your network and try again!", "Close"}));
}

TEST_F(ConnectionTest, ASecondRequestWhileOneIsUnderWaySharesItsAnswerAndAlert) {
  LoopbackPort closed(false);
  gameConfig().reachabilityHost = "127.0.0.1";
  gameConfig().reachabilityPort = closed.port;
  closed.close();
  std::vector<bool> answers;
  GameNetworkFunction::checkConnection(true, [&](bool r) { answers.push_back(r); });
  GameNetworkFunction::checkConnection(false, [&](bool r) { answers.push_back(r); });
  // Two calls but one pending check: the second joined the first. Both callbacks must still run,
  // which is why the loop below waits for two answers.
  EXPECT_EQ(GameNetworkFunction::pendingConnectionChecks(), 1u);
  const auto start = Clock::now();
  while (answers.size() < 2 && Clock::now() - start < 5s) {
    ui->h.frames(1);
    std::this_thread::sleep_for(2ms);
  }
  EXPECT_EQ(answers, (std::vector<bool>{false, false}));
  EXPECT_EQ(alertTexts().at(0), "Error") << "the second caller asked for the alert";
  // Back dismisses the alert on top; had each request raised its own, another would still be
  // showing afterwards.
  EXPECT_TRUE(e().alerts().handleBack());
  EXPECT_FALSE(e().alerts().isShowing()) << "one alert only";
}

// A headless script run steps its frames far faster than real time: a check
// that waited for real time would answer after the script had ended.
TEST_F(ConnectionTest, AHeadlessRunGetsTheAnswerOnTheFirstFrame) {
  LoopbackPort closed(false);
  gameConfig().reachabilityHost = "127.0.0.1";
  gameConfig().reachabilityPort = closed.port;
  closed.close();
  GameNetworkFunction::setAwaitAnswers(true);
  std::optional<bool> answer;
  GameNetworkFunction::checkConnection(false, [&](bool reachable) { answer = reachable; });
  EXPECT_FALSE(answer);
  // A single frame with no sleep or retry loop: the answer has to be there by the end of it,
  // however little real time has passed.
  ui->h.frames(1);
  EXPECT_EQ(answer, false);
  EXPECT_EQ(alertTexts().at(0), "Error");
}

TEST_F(ConnectionTest, AnAddressThatNeverAnswersFailsWithinTheSecond) {
  // TEST-NET-1: reserved for documentation, never routed.
  gameConfig().reachabilityHost = "192.0.2.1";
  gameConfig().reachabilityPort = 80;
  double seconds = 0;
  EXPECT_EQ(check(true, &seconds), false);
  // No lower bound here, because a machine without a route to the address may report the failure
  // at once.
  EXPECT_LT(seconds, 2.5);
}

TEST_F(ConnectionTest, AConnectThatHangsIsCutAtTheSecond) {
  // A listener whose accept queue is full drops further handshakes, so a
  // connect to it hangs.
  LoopbackPort server(false);
  // The helper is told not to listen so that the backlog can be 0 here instead of its usual 4,
  // which leaves very few connections to fill the queue.
  ASSERT_EQ(::listen(server.fd, 0), 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(server.port));
  std::vector<int> fillers;
  for (int i = 0; i < 8; ++i) {
    // Non-blocking, so connect returns at once even when the handshake gets no reply. Nothing
    // accepts these connections, and the sockets stay open until the end to keep the queue full
    // during the check.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    (void)::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    fillers.push_back(fd);
  }
  gameConfig().reachabilityHost = "127.0.0.1";
  gameConfig().reachabilityPort = server.port;
  double seconds = 0;
  EXPECT_EQ(check(true, &seconds), false);
  // The lower bound shows that the connect really hung; a refused one would have come back almost
  // immediately.
  EXPECT_GE(seconds, 0.9);
  EXPECT_LT(seconds, 2.5);
  for (int fd : fillers) ::close(fd);
}

TEST_F(ConnectionTest, SettingsThatNameNoServerFail) {
  // An empty host, port 0, a port above 65535 and a name that cannot resolve. Cut to 16 bits,
  // 70000 would become 4464, a valid port, so the range has to be checked before any narrowing.
  const std::pair<std::string, int> cases[] = {{"", 80}, {"127.0.0.1", 0}, {"127.0.0.1", 70000}, {"no such host.invalid", 80}};
  for (const auto& [host, port] : cases) {
    SCOPED_TRACE(host + ":" + std::to_string(port));
    gameConfig().reachabilityHost = host;
    gameConfig().reachabilityPort = port;
    EXPECT_EQ(check(true), false);
  }
}

TEST(TcpProbeTest, AHangingLookupIsCutAtTheDeadline) {
  std::mutex m;
  std::condition_variable released;
  bool release = false;
  auto resolver = [&](const std::string&, int) {
    std::unique_lock lock(m);
    // Blocks until the test sets release, long after the probe's 1000 ms deadline; the predicate
    // also covers spurious wake-ups.
    released.wait(lock, [&] { return release; });
    return std::vector<sockaddr_storage>{};
  };
  const auto start = Clock::now();
  std::optional<bool> answer;
  {
    // The inner scope destroys the probe while the lookup is still blocked, and the time is taken
    // after that. A destructor that waited for the lookup would hang here, since release is only
    // set further down.
    engine::TcpProbe probe("hangs.example", 80, 1000ms, resolver);
    while (!(answer = probe.poll()) && Clock::now() - start < 5s) std::this_thread::sleep_for(5ms);
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  {
    std::lock_guard lock(m);
    release = true;
  }
  released.notify_all();
  EXPECT_EQ(answer, false);
  EXPECT_GE(seconds, 0.9);
  EXPECT_LT(seconds, 2.5);
  std::this_thread::sleep_for(50ms);  // lets the lookup thread end before the resolver's state goes
}

TEST_F(ConnectionTest, ShowAllLeaderboardOnAndroidChecksFirstThenSignsIn) {
  auto fake = android();
  LoopbackPort server(true);
  gameConfig().reachabilityHost = "127.0.0.1";
  gameConfig().reachabilityPort = server.port;
  GameNetworkFunction::showAllLeaderboard();
  EXPECT_TRUE(fake->inits.empty()) << "the sign-in waits for the reachability answer";
  const auto start = Clock::now();
  while (fake->inits.empty() && Clock::now() - start < 5s) {
    ui->h.frames(1);
    std::this_thread::sleep_for(2ms);
  }
  // An assertion, not an expectation, because signIn answers the last recorded init and needs one
  // to exist.
  ASSERT_EQ(fake->inits.size(), 1u);
  fake->signIn();
  // One entry holding nullopt: the screen was opened without naming a particular board, and only
  // after the sign-in was answered.
  EXPECT_EQ(fake->shownLeaderboards, (std::vector<std::optional<std::string>>{std::nullopt}));
  // Signed in: straight to the service's screen.
  GameNetworkFunction::showAllLeaderboard();
  // No frame runs between the call and this line, so a signed-in player skips the reachability
  // wait.
  EXPECT_EQ(fake->shownLeaderboards.size(), 2u);
}

TEST_F(ConnectionTest, ShowAllLeaderboardOfflineAlerts) {
  auto fake = android();
  LoopbackPort closed(false);
  gameConfig().reachabilityHost = "127.0.0.1";
  gameConfig().reachabilityPort = closed.port;
  closed.close();
  GameNetworkFunction::showAllLeaderboard();
  const auto start = Clock::now();
  while (!e().alerts().isShowing() && Clock::now() - start < 5s) {
    ui->h.frames(1);
    std::this_thread::sleep_for(2ms);
  }
  // If the wait timed out there are no texts, and at(0) throws, which fails the test.
  EXPECT_EQ(alertTexts().at(0), "Error");
  EXPECT_TRUE(fake->shownLeaderboards.empty());
}

}  // namespace
}  // namespace tintara
