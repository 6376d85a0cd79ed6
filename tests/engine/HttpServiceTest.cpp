// The HTTP service against a loopback server: answers run only when delivered,
// in request order; what travels (method, headers, body) and what comes back
// (status, body, Retry-After); and the ways a request fails. The server holds
// answers on a latch, never on a clock.
#include "engine/services/HttpService.h"

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace engine {
namespace {

using namespace std::chrono_literals;

// Each test starts its own server, queues requests on an HttpService and runs the answers by
// calling deliver(). Handlers run on the server's threads, so arrived_ and released_ are shared
// with the test thread under mutex_, and changed_ signals a change of either. A test that needs a
// request in flight asks for /held, calls waitArrived() to know it got there, and calls release()
// to let it finish. The server is declared before the service, so the service goes away first.
class LoopbackServer {
 public:
  LoopbackServer() {
    server_.Get("/held", [this](const httplib::Request&, httplib::Response& res) {
      std::unique_lock lock(mutex_);
      ++arrived_;
      changed_.notify_all();
      // The wait gives up mutex_ while it sleeps, so waitArrived() and release() can get in.
      // released_ never returns to false, so a request arriving after release() passes straight
      // through.
      changed_.wait(lock, [this] { return released_; });
      res.set_content("held", "text/plain");
    });
    server_.Get("/fast", [](const httplib::Request&, httplib::Response& res) { res.set_content("fast", "text/plain"); });
    server_.Get("/busy", [](const httplib::Request&, httplib::Response& res) {
      res.status = 503;
      res.set_header("Retry-After", "7");
      res.set_content(R"({"reason": "busy"})", "application/json");
    });
    server_.Get("/large", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(4096, 'x'), "text/plain");
    });
    // Joins what arrived with "|" so that one string comparison checks it all.
    server_.Put("/echo", [](const httplib::Request& req, httplib::Response& res) {
      res.status = 201;
      res.set_content(req.method + "|" + req.get_header_value("Authorization") + "|" +
                          req.get_header_value("Content-Type") + "|" + req.body,
                      "text/plain");
    });
    // Binding before the thread starts means port_ is set before url() or the thread can read it.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // Waiting for the listening thread to start, not timing anything.
    while (!server_.is_running()) std::this_thread::yield();
  }
  ~LoopbackServer() {
    // Must come before stop() and join(): a handler still waiting in /held would keep the
    // listening thread from ending.
    release();
    server_.stop();
    thread_.join();
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }
  // Counts arrivals since the server started, not since the last call, and waits without a limit.
  void waitArrived(int n) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return arrived_ >= n; });
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool released_ = false;
  int arrived_ = 0;
};

// A loopback port that was free a moment ago and that nobody listens on.
int freedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // The port stays zero, which asks bind() to pick a free one; getsockname() then writes the
  // choice back here.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

HttpRequest get(const std::string& url, std::chrono::milliseconds timeout = 10s) {
  HttpRequest r;
  r.url = url;
  r.timeout = timeout;
  return r;
}

TEST(HttpService, AnswersRunOnlyWhenDeliveredAndInRequestOrder) {
  LoopbackServer server;
  HttpService http;
  std::vector<std::string> answers;
  auto keep = [&](const HttpResponse& r) { answers.push_back(r.body); };
  http.request(get(server.url("/held")), keep);
  http.request(get(server.url("/fast")), keep);
  server.waitArrived(1);
  // Holds whether or not /fast has finished by now, so the check does not depend on timing.
  EXPECT_EQ(http.deliver(), 0u) << "the first is still travelling, and holds back the second";
  EXPECT_TRUE(answers.empty());
  EXPECT_EQ(http.pending(), 2u);
  server.release();
  // With true, deliver() waits for requests still out, so both answers run inside this call.
  EXPECT_EQ(http.deliver(true), 2u);
  EXPECT_EQ(answers, (std::vector<std::string>{"held", "fast"}));
  EXPECT_EQ(http.pending(), 0u);
}

TEST(HttpService, SendsMethodHeadersAndBodyAndReadsStatusAndRetryAfter) {
  LoopbackServer server;
  HttpService http;
  HttpRequest put;
  put.method = "PUT";
  put.url = server.url("/echo");
  // No Content-Type is given, yet the echo below shows application/json: the service adds it.
  put.headers = {{"Authorization", "Bearer k"}};
  put.body = R"({"name": "Dee"})";
  std::vector<HttpResponse> answers;
  http.request(put, [&](const HttpResponse& r) { answers.push_back(r); });
  http.request(get(server.url("/busy")), [&](const HttpResponse& r) { answers.push_back(r); });
  http.deliver(true);
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0].status, 201);
  EXPECT_TRUE(answers[0].ok());
  EXPECT_EQ(answers[0].body, R"(PUT|Bearer k|application/json|{"name": "Dee"})");
  EXPECT_EQ(answers[1].status, 503);
  EXPECT_FALSE(answers[1].ok());
  EXPECT_EQ(answers[1].retryAfter, 7);
  EXPECT_EQ(answers[1].body, R"({"reason": "busy"})") << "an error's body is kept: it says why";
}

TEST(HttpService, FailuresAreAnswersWithoutAStatus) {
  LoopbackServer server;
  // Taken while the server holds its own port, so the two cannot be the same.
  const int closedPort = freedPort();
  HttpServiceOptions options;
  // Below the 4096 bytes of /large, but well above the 4 bytes of "fast".
  options.maxResponseBytes = 1024;
  HttpService http(options);
  struct Case {
    const char* what;
    HttpRequest request;
  } cases[] = {
      {"not http", get("ftp://127.0.0.1/file")},
      {"no URL", get("")},
      {"nobody listens", get("http://127.0.0.1:" + std::to_string(closedPort) + "/")},
      {"too slow", get(server.url("/held"), 200ms)},
      {"too large", get(server.url("/large"))},
  };
  // Nothing releases /held in this test, so only its 200 ms timeout can end the slow case.
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Stays empty if the callback never runs, which a default response could not show.
    std::optional<HttpResponse> answer;
    http.request(c.request, [&](const HttpResponse& r) { answer = r; });
    http.deliver(true);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->status, 0);
    EXPECT_FALSE(answer->error.empty());
    EXPECT_TRUE(answer->body.empty());
  }
  // The service goes on after its failures.
  std::string body;
  http.request(get(server.url("/fast")), [&](const HttpResponse& r) { body = r.body; });
  http.deliver(true);
  EXPECT_EQ(body, "fast");
}

TEST(HttpService, GoingAwayWithARequestInFlightNeverRunsItsAnswer) {
  LoopbackServer server;
  bool ran = false;
  {
    HttpServiceOptions options;
    options.quitWait = 100ms;
    HttpService http(options);
    http.request(get(server.url("/held")), [&](const HttpResponse&) { ran = true; });
    // Makes sure the request is really in flight when the block ends.
    server.waitArrived(1);
  }
  // Comes after the service is gone, so its destructor cannot have waited for the real answer.
  server.release();
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace engine
