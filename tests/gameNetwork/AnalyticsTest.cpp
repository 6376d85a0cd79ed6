// The delivering analytics client against a loopback HTTP server that checks
// the hits, a dead endpoint, a slow one and broken queue files. Waits are
// bounded by real time; nothing here times the client.
#include "engine/services/HttpAnalyticsClient.h"

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

#include "engine/Log.h"
#include "gameNetwork/Analytics.h"
#include "gameNetwork/NetworkFixture.h"
#include "persistence/SettingManager.h"

namespace tintara {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using nlohmann::json;

// Polls on the calling thread, with a 5 ms sleep between tries. The condition is tested before the
// clock, so one that already holds returns at once, and false comes back only after a failed try
// past the limit.
template <typename Pred>
bool eventually(Pred pred, std::chrono::milliseconds limit = 5s) {
  const auto start = Clock::now();
  while (!pred()) {
    if (Clock::now() - start > limit) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

// A loopback server that keeps each hit: its query and its JSON body.
class HitServer {
 public:
  // Holds copies of the request's fields, so a test can look at them after the request has been
  // answered.
  struct Hit {
    std::string measurementId;
    std::string apiSecret;
    std::string contentType;
    json body;
  };

  // The order matters: the route is registered first, then the port is bound so that url() is
  // valid, then the thread starts listening. The final wait keeps a test from using or stopping a
  // server that is not yet running.
  HitServer() {
    server_.Post("/collect", [this](const httplib::Request& req, httplib::Response& res) {
      {
        std::unique_lock lock(mutex_);
        // The hit is stored before the wait below, so count() already includes a request that is
        // being held. With exceptions turned off, a malformed body becomes a discarded JSON value
        // instead of throwing inside the handler.
        hits_.push_back({req.get_param_value("measurement_id"), req.get_param_value("api_secret"),
                         req.get_header_value("Content-Type"), json::parse(req.body, nullptr, false)});
        changed_.notify_all();
        // Waiting gives up the mutex, so hits(), count() and release() still work while a request
        // is held. When nothing is held this passes straight through.
        changed_.wait(lock, [this] { return !holding_; });
      }
      // Read after the wait, so a held request is answered with the status in force when it is let
      // go.
      res.status = status_;
      res.set_content("{}", "application/json");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    eventually([this] { return server_.is_running(); });
  }
  // A held handler must be let go first: it would otherwise stay blocked, and the join on the
  // listening thread would not return.
  ~HitServer() {
    release();
    server_.stop();
    thread_.join();
  }

  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/collect"; }
  // Returns a copy made under the mutex, because the handler adds hits on the server's side while
  // the test thread reads.
  std::vector<Hit> hits() {
    std::lock_guard lock(mutex_);
    return hits_;
  }
  std::size_t count() {
    std::lock_guard lock(mutex_);
    return hits_.size();
  }
  void clear() {
    std::lock_guard lock(mutex_);
    hits_.clear();
  }
  // Answers every request with this status from now on.
  void answer(int status) { status_ = status; }
  // Holds every request until release().
  void hold() {
    std::lock_guard lock(mutex_);
    holding_ = true;
  }
  void release() {
    {
      std::lock_guard lock(mutex_);
      holding_ = false;
    }
    // Notified after the lock is dropped, so the woken handlers can take the mutex straight away.
    changed_.notify_all();
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  // Atomic because the handler reads it outside the mutex while a test may be changing it.
  std::atomic<int> status_{200};
  std::mutex mutex_;
  std::condition_variable changed_;
  // Guarded by mutex_; a change to false must be followed by a notify on changed_, or held
  // handlers sleep on.
  bool holding_ = false;
  std::vector<Hit> hits_;
};

// A port where nothing listens.
int deadPort() {
  // The port is left at 0, so bind lets the system pick a free one and getsockname reads it back.
  // The socket is closed without ever listening, so a connection to that port finds no server.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

class AnalyticsTest : public test::DocumentsTest {
 protected:
  // Clients built from these options share one queue file, which is how a second client in a test
  // takes up the hits that an earlier one left behind.
  engine::HttpAnalyticsOptions options(const std::string& endpoint) const {
    engine::HttpAnalyticsOptions o;
    o.endpoint = endpoint;
    o.clientId = "client-1";
    o.queueFile = path("analytics.queue");
    o.requestTimeout = 3s;
    return o;
  }
  std::string deadEndpoint() const { return "http://127.0.0.1:" + std::to_string(deadPort()) + "/collect"; }
  // The queue holds one hit per line, so the number of lines is the number of hits waiting. A file
  // that does not exist gives an empty list.
  std::vector<std::string> queueLines() const {
    std::vector<std::string> lines;
    std::ifstream in(path("analytics.queue"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // The number becomes the event's value, which lets a test tell from a stored or received body
  // which event it was and in what order it came.
  static engine::AnalyticsEvent event(int i) { return {"PlayIngame", "End", "classic", double(i)}; }
};

// The event name has its spaces turned into underscores, "Show Leaderboard" to "Show_Leaderboard",
// while the category parameter keeps the text as given.
TEST(AnalyticsHitTest, BodyCarriesTheClientIdAndOneNamedEvent) {
  auto full = json::parse(engine::analyticsHitBody("cid", {"Show Leaderboard", "Not Connected", "Quillon", 2.5}));
  EXPECT_EQ(full, json::parse(R"({"client_id": "cid", "events": [{"name": "Show_Leaderboard",
      "params": {"category": "Show Leaderboard", "action": "Not Connected", "label": "Quillon", "value": 2.5}}]})"));
  auto bare = json::parse(engine::analyticsHitBody("cid", {"Startgame", "Quillon", std::nullopt, std::nullopt}));
  // The whole params object is compared, so an absent label or value must be left out; a null in
  // its place would fail.
  EXPECT_EQ(bare["events"][0]["params"], json::parse(R"({"category": "Startgame", "action": "Quillon"})"));
  // Text that is not UTF-8 still gives a valid body.
  auto odd = json::parse(engine::analyticsHitBody("cid", {"Select Mode", std::string("\xff\xfe"), {}, {}}), nullptr, false);
  // A body that does not parse would be a discarded value, not an object.
  EXPECT_TRUE(odd.is_object());
}

TEST(AnalyticsUrlTest, EndpointsMustBeHttpUrls) {
  // The scheme is matched without regard to case, and a port must be all digits and in range, so
  // 99999 and 80a fail. Spaces, line breaks, an empty host, an unclosed bracket and raw non-ASCII
  // letters in the host are refused too.
  const std::pair<std::string, bool> cases[] = {
      {"https://collect.example.com/mp/collect", true}, {"http://127.0.0.1:8080/c", true},
      {"", false}, {"not a url", false}, {"collect.example.com/mp", false}, {"ftp://example.com/x", false},
      {"file:///etc/passwd", false}, {"https://", false}, {"https://exa mple.com/", false},
      {"https://example.com/\nHost: other", false}, {"javascript:alert(1)", false},
      {"HTTPS://Collect.Example.com", true}, {"http://[::1]:8080/c", true}, {"http://user:pw@host/c", true},
      {"http://host:99999/c", false}, {"http://host:80a/c", false}, {"http://@/c", false}, {"http:/host/c", false},
      {"http://[::1/c", false}, {"http://ex%41mple.com/", true}, {"http://exämple.com/", false}};
  for (const auto& [url, ok] : cases) EXPECT_EQ(engine::isHttpUrl(url), ok) << url;
}

TEST_F(AnalyticsTest, EachEventIsPostedAsAHitWithTheTrackingId) {
  HitServer server;
  auto o = options(server.url());
  // The "&" would split the query in two if it were sent unescaped, so the secret arrives whole
  // only when it is encoded.
  o.apiSecret = "s3cret&x";
  engine::HttpAnalyticsClient client(o);
  client.send(event(0));  // before init: dropped
  client.init(true, "G-PROD", "G-PROD-test");
  client.send({"Select Mode", "frozen", "Quillon", std::nullopt});
  client.send({"Startgame", "Quillon", std::nullopt, std::nullopt});
  // Both conditions are needed: two deliveries say that the hits arrived, idle() that the worker
  // has finished with them before the queue file is checked.
  ASSERT_TRUE(eventually([&] { return client.delivered() == 2 && client.idle(); }));
  auto hits = server.hits();
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].measurementId, "G-PROD");
  EXPECT_EQ(hits[0].apiSecret, "s3cret&x") << "the query is URL-encoded";
  EXPECT_EQ(hits[0].contentType, "application/json");
  EXPECT_EQ(hits[0].body["client_id"], "client-1");
  EXPECT_EQ(hits[0].body["events"][0]["name"], "Select_Mode");
  EXPECT_EQ(hits[0].body["events"][0]["params"]["action"], "frozen");
  EXPECT_EQ(hits[1].body["events"][0]["name"], "Startgame");
  client.shutdown();
  EXPECT_FALSE(std::filesystem::exists(path("analytics.queue"))) << "nothing left to send";
}

TEST_F(AnalyticsTest, SimulatorUsesTheTestTrackingIdAndNotLiveSendsNothing) {
  HitServer server;
  auto o = options(server.url());
  o.simulator = true;
  engine::HttpAnalyticsClient simulator(o);
  simulator.init(true, "G-PROD", "G-PROD-test");
  simulator.send(event(1));
  ASSERT_TRUE(eventually([&] { return simulator.delivered() == 1; }));
  EXPECT_EQ(server.hits()[0].measurementId, "G-PROD-test");

  engine::HttpAnalyticsClient quiet(options(server.url()));
  quiet.init(false, "G-PROD", "G-PROD-test");
  quiet.send(event(2));
  // Shut down before counting, so that the count below is taken after this client has stopped.
  quiet.shutdown();
  // The one hit is the simulator's; the client started as not live added none.
  EXPECT_EQ(server.count(), 1u);
}

// Eight events, 0 to 7, go into a queue of five: 0, 1 and 2 are pushed out and 3 to 7 stay. The
// inner scope ends the first client before its file is read.
TEST_F(AnalyticsTest, ADeadEndpointFillsTheQueueAndALaterRunDrainsIt) {
  {
    auto o = options(deadEndpoint());
    o.maxQueued = 5;
    engine::HttpAnalyticsClient client(o);
    client.init(true, "G-1", "G-1-test");
    for (int i = 0; i < 8; ++i) client.send(event(i));
    // A client can be idle with hits still queued, so idle() alone does not mean that everything
    // was sent; waiting() tells how many remain.
    ASSERT_TRUE(eventually([&] { return client.idle() && client.waiting() == 5; }));
    EXPECT_EQ(client.delivered(), 0u);
  }
  auto lines = queueLines();
  ASSERT_EQ(lines.size(), 5u) << "the oldest went first";
  EXPECT_EQ(json::parse(lines.front())["events"][0]["params"]["value"], 3);
  EXPECT_EQ(json::parse(lines.back())["events"][0]["params"]["value"], 7);

  HitServer server;
  engine::HttpAnalyticsClient second(options(server.url()));
  // No event is sent here: init alone is enough to start delivering what the file holds.
  second.init(true, "G-1", "G-1-test");
  ASSERT_TRUE(eventually([&] { return second.delivered() == 5 && second.idle(); }));
  auto hits = server.hits();
  // The hits arrive in the order they were queued, so hit 0 carries value 3 and hit 4 carries
  // value 7.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(hits[i].body["events"][0]["params"]["value"], i + 3);
  EXPECT_FALSE(std::filesystem::exists(path("analytics.queue")));
}

// Without the HTTP library (or with a library that lacks its functions) the
// client behaves as with a dead endpoint: the hits wait, one line says why,
// and a run that has the library sends them.
TEST_F(AnalyticsTest, WithoutTheHttpLibraryHitsWaitInTheQueue) {
  // The first library cannot be opened at all; the second opens but has none of the wanted
  // functions. The expected text stops at "curl_", so the test does not depend on which function
  // is looked up first.
  const std::pair<const char*, const char*> cases[] = {
      {"libno-such-curl.so.4", "libno-such-curl.so.4"},
      {"libz.so.1", "libz.so.1: no symbol curl_"},
  };
  // The endpoint is alive throughout, so hits that stay queued can only be held back by the
  // missing library.
  HitServer server;
  for (const auto& [library, logged] : cases) {
    SCOPED_TRACE(library);
    {
      engine::setLogEnabled(true);
      testing::internal::CaptureStderr();
      auto o = options(server.url());
      o.curlLibrary = library;
      engine::HttpAnalyticsClient client(o);
      client.init(true, "G-1", "G-1-test");
      for (int i = 0; i < 3; ++i) client.send(event(i));
      ASSERT_TRUE(eventually([&] { return client.idle() && client.waiting() == 3; }));
      client.shutdown();
      // Collected after shutdown, so that what the client logs up to its end is included.
      const std::string log = testing::internal::GetCapturedStderr();
      engine::setLogEnabled(false);
      EXPECT_NE(log.find(logged), std::string::npos) << log;
      // The first and the last occurrence differ as soon as the message appears twice.
      EXPECT_EQ(log.find("no HTTP library"), log.rfind("no HTTP library")) << "said once: " << log;
      EXPECT_EQ(client.delivered(), 0u);
    }
    EXPECT_EQ(server.count(), 0u);
    EXPECT_EQ(queueLines().size(), 3u);

    engine::HttpAnalyticsClient later(options(server.url()));
    later.init(true, "G-1", "G-1-test");
    ASSERT_TRUE(eventually([&] { return later.delivered() == 3 && later.idle(); }));
    later.shutdown();
    EXPECT_EQ(server.count(), 3u);
    EXPECT_FALSE(std::filesystem::exists(path("analytics.queue")));
    // The same server serves the next case, whose counts start again from zero.
    server.clear();
  }
}

TEST_F(AnalyticsTest, TheQueueKeepsTheNewestThousand) {
  {
    engine::HttpAnalyticsClient client(options(deadEndpoint()));
    client.init(true, "G-1", "G-1-test");
    // Five more than the default limit of 1000, so events 0 to 4 are dropped and the first line
    // left carries value 5.
    for (int i = 0; i < 1005; ++i) client.send(event(i));
    ASSERT_TRUE(eventually([&] { return client.idle() && client.waiting() == 1000; }));
  }
  auto lines = queueLines();
  ASSERT_EQ(lines.size(), 1000u);
  EXPECT_EQ(json::parse(lines.front())["events"][0]["params"]["value"], 5);
}

TEST_F(AnalyticsTest, ServerErrorsKeepTheHitAndRefusalsDropIt) {
  HitServer server;
  server.answer(500);
  auto o = options(server.url());
  // A short delay, so the second attempt comes well within the time that eventually() allows.
  o.retryDelay = 50ms;
  engine::HttpAnalyticsClient client(o);
  client.init(true, "G-1", "G-1-test");
  client.send(event(1));
  // The server counts attempts, not events: one event answered with 500 is posted again and again,
  // hence at least two.
  ASSERT_TRUE(eventually([&] { return server.count() >= 2; })) << "tried again after the delay";
  EXPECT_EQ(client.waiting(), 1u);
  EXPECT_EQ(client.delivered(), 0u);
  server.answer(200);
  ASSERT_TRUE(eventually([&] { return client.delivered() == 1 && client.idle(); }));
  EXPECT_EQ(client.waiting(), 0u);

  // A hit the endpoint refuses for good does not hold up those behind it.
  server.answer(400);
  client.send(event(2));
  ASSERT_TRUE(eventually([&] { return client.idle() && client.waiting() == 0; }));
  // Still 1 from the earlier delivery: a refused hit leaves the queue without counting as
  // delivered.
  EXPECT_EQ(client.delivered(), 1u);
}

TEST_F(AnalyticsTest, AnAnswerCutShortKeepsTheHit) {
  // A raw server that starts an answer and hangs up in the middle of it.
  int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  socklen_t len = sizeof a;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
  // Listening starts before the client exists, so its connection is queued even if the thread has
  // not reached accept yet.
  ASSERT_EQ(::listen(listener, 4), 0);
  std::atomic<int> served{0};
  std::thread raw([&] {
    int fd = ::accept(listener, nullptr, nullptr);
    if (fd < 0) return;
    char buffer[4096];
    (void)::recv(fd, buffer, sizeof buffer, 0);
    // Promises 500 bytes and sends 5, so the status line says success but the answer is
    // incomplete; the client must not take that as delivered.
    const std::string partial = "HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\n{\"par";
    (void)::send(fd, partial.data(), partial.size(), MSG_NOSIGNAL);
    ::close(fd);
    // Counted only after the socket is closed, so served == 1 means that the hang-up has already
    // happened.
    ++served;
  });
  engine::HttpAnalyticsClient client(options("http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/collect"));
  client.init(true, "G-1", "G-1-test");
  client.send(event(9));
  ASSERT_TRUE(eventually([&] { return served == 1 && client.idle(); }));
  EXPECT_EQ(client.waiting(), 1u);
  EXPECT_EQ(client.delivered(), 0u);
  client.shutdown();
  EXPECT_EQ(queueLines().size(), 1u);
  raw.join();
  ::close(listener);
}

TEST_F(AnalyticsTest, ASlowServerNeverHoldsTheGameAndQuittingWaitsAboutASecond) {
  HitServer server;
  server.hold();
  auto client = std::make_unique<engine::HttpAnalyticsClient>(options(server.url()));
  client->init(true, "G-1", "G-1-test");
  client->send(event(1));
  // The held request has been recorded but not answered, which puts the client in the middle of a
  // post.
  ASSERT_TRUE(eventually([&] { return server.count() == 1; }));
  // The worker is stuck in the first request; the game goes on handing over events.
  for (int i = 2; i <= 4; ++i) client->send(event(i));
  // Hits are posted one at a time, so events 2 to 4 stay queued while the first has no answer.
  EXPECT_EQ(server.count(), 1u);
  const auto start = Clock::now();
  client->shutdown();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  // Leaves slack above the second or so that quitting may take, yet stays below the 3 s request
  // timeout, so a shutdown that sat out the whole request would fail.
  EXPECT_LT(seconds, 2.5);
  client.reset();
  // Every hit, the one in flight included, waits for the next run.
  EXPECT_EQ(queueLines().size(), 4u);
  server.release();
}

TEST_F(AnalyticsTest, BrokenQueueFilesNeverStopTheClient) {
  // A well-formed queue line made by the client's own body function, used whole and cut in half in
  // the first case.
  const std::string good = engine::analyticsHitBody("client-0", event(1));
  struct Case {
    const char* what;
    std::string text;
    // How many hits from the damaged file should still reach the server: the truncated file has
    // one whole line, so 1, and the others have none.
    std::size_t sent;
  };
  const Case cases[] = {
      {"truncated", good + "\n" + good.substr(0, good.size() / 2), 1},
      {"not JSON", "this is not a queue\n\x01\x02\x03", 0},
      {"JSON of another shape", "[1, 2, 3]\n{\"events\": []}\n\"text\"\n", 0},
      {"10 MB", std::string(10u << 20, '{'), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write("analytics.queue", c.text);
    // A new server for each case, so its count starts at zero.
    HitServer server;
    engine::HttpAnalyticsClient client(options(server.url()));
    client.init(true, "G-1", "G-1-test");
    ASSERT_TRUE(eventually([&] { return client.idle(); }));
    EXPECT_EQ(server.count(), c.sent);
    EXPECT_FALSE(std::filesystem::exists(path("analytics.queue"))) << "the file was rewritten without the junk";
    client.send(event(2));
    // One more than the file supplied: the event just sent must arrive as well.
    ASSERT_TRUE(eventually([&] { return server.count() == c.sent + 1; })) << "and the client still delivers";
  }
}

class AnalyticsSettingsTest : public test::DocumentsTest {
 protected:
  // The pointer form of the cast gives null for any other kind of client, so this tells which kind
  // startClient() put in place.
  bool delivering() { return dynamic_cast<engine::HttpAnalyticsClient*>(&Analytics::client()) != nullptr; }
  void settings(const json& values) { utils::saveData(values, SettingManager::kSettingFile); }
};

TEST_F(AnalyticsSettingsTest, OnlyAConfiguredHttpEndpointSendsAndTheSwitchStopsIt) {
  Analytics::startClient(false);
  EXPECT_FALSE(delivering()) << "the default names no endpoint";
  EXPECT_FALSE(std::filesystem::exists(path(Analytics::kClientIdFile))) << "no id is made for nothing";

  // This endpoint stays configured for the rest of the test, so each case below shows what the
  // settings file changes about it.
  gameConfig().analyticsEndpoint = "https://collect.example.com/mp/collect";
  Analytics::startClient(false);
  EXPECT_TRUE(delivering());

  // Values of the wrong type are ignored: "yes" does not switch sending off, and 42 leaves the
  // configured endpoint in use. A string that is not an HTTP URL does replace it, and so stops
  // delivery.
  const std::pair<json, bool> cases[] = {
      {{{"analyticsOff", true}}, false},
      {{{"analyticsOff", "yes"}}, true},
      {{{"analyticsEndpoint", "not a url"}}, false},
      {{{"analyticsEndpoint", "file:///etc/passwd"}}, false},
      {{{"analyticsEndpoint", 42}}, true},
      {{{"analyticsEndpoint", "http://127.0.0.1:9/c"}}, true},
  };
  for (const auto& [values, sends] : cases) {
    settings(values);
    Analytics::startClient(false);
    EXPECT_EQ(delivering(), sends) << values.dump();
  }
  // A settings file that cannot be parsed counts as no settings, and the configured endpoint
  // applies again.
  write(SettingManager::kSettingFile, "{not json");
  Analytics::startClient(false);
  EXPECT_TRUE(delivering());
}

TEST_F(AnalyticsSettingsTest, TheClientIdIsMadeOnceAndKept) {
  const std::string first = Analytics::clientId();
  EXPECT_EQ(first.size(), 36u);
  EXPECT_EQ(Analytics::clientId(), first);
  EXPECT_TRUE(read(Analytics::kClientIdFile)->find(first) != std::string::npos);
  // A stored id that does not have the expected form is not used; a new one of the usual length is
  // made in its place.
  write(Analytics::kClientIdFile, R"({"clientId": "../../etc"})");
  const std::string fresh = Analytics::clientId();
  EXPECT_NE(fresh, first);
  EXPECT_EQ(fresh.size(), 36u);
}

}  // namespace
}  // namespace tintara
