#pragma once
// Plain HTTP requests for the game's online clients. The desktop build sends
// them from one worker thread (libcurl, opened on the first request), each
// within its timeout; the browser build hands them to the page's fetch. Either
// way an answer runs only when deliver() is called, on the event thread, so it
// is owned like every other answer (engine::owned).
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

struct HttpRequest {
  std::string method = "GET";  // GET, POST, PUT or DELETE
  std::string url;             // an http or https URL (see isHttpUrl)
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;            // sent with a JSON content type when not empty, or for POST and PUT
  std::chrono::milliseconds timeout{10000};
};

struct HttpResponse {
  // 0 when no answer came (no connection, a timeout, no HTTP library, shut down).
  int status = 0;
  std::string body;
  // Why no answer came; never holds a header or the request.
  std::string error;
  // The server's Retry-After in seconds, when it sent one.
  std::optional<int> retryAfter;
  bool ok() const { return status >= 200 && status < 300; }
};

struct HttpServiceOptions {
  std::string curlLibrary = "libcurl.so.4";
  // An answer body beyond this ends the request as failed.
  std::size_t maxResponseBytes = 1u << 20;
  // How long the destructor waits for a request in flight.
  std::chrono::milliseconds quitWait{1000};
};

class HttpService {
 public:
  using Answer = std::function<void(const HttpResponse&)>;

  explicit HttpService(HttpServiceOptions options = {});
  ~HttpService();
  HttpService(const HttpService&) = delete;
  HttpService& operator=(const HttpService&) = delete;

  // Queues the request; requests go out one at a time in order. A URL that is
  // not http(s) is answered with an error, and nothing is sent.
  void request(HttpRequest request, Answer answer);
  // Runs the answers that have arrived, in the order of their requests. With
  // `wait`, first waits for every request in flight (each within its timeout):
  // for headless runs, whose manual clock races ahead of the network.
  std::size_t deliver(bool wait = false);
  // Requests made and not yet delivered.
  std::size_t pending() const;

  struct Shared;

 private:
  HttpServiceOptions options_;
  std::shared_ptr<Shared> shared_;
};

}  // namespace engine
