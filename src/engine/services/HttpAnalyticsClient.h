#pragma once
// The analytics client that delivers: each event becomes one measurement hit,
// a JSON body with the client id and one event (named by the category, spaces
// turned to underscores, its parameters the category, action, label and
// value), POSTed to the endpoint with the tracking id in the query.
//
// One worker thread does the sending, so the caller only hands the event over.
// Hits that cannot be delivered wait in a file, one hit per line, at most
// `maxQueued` of them (the oldest go first), and are sent again later in the
// run and on later runs. shutdown() waits at most `quitWait` for the worker.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/services/AnalyticsClient.h"

namespace engine {

struct HttpAnalyticsOptions {
  std::string endpoint;  // an http or https URL (see isHttpUrl)
  std::string apiSecret;  // sent in the query when set; never logged
  std::string clientId;
  std::filesystem::path queueFile;  // empty: undelivered hits are kept in memory only
  bool simulator = false;           // use the test tracking id
  std::size_t maxQueued = 1000;
  std::chrono::milliseconds requestTimeout{5000};
  std::chrono::milliseconds retryDelay{30000};  // after a failed delivery
  std::chrono::milliseconds quitWait{1000};
  // The HTTP library, opened by the worker on the first delivery. Missing, it
  // is logged once and hits wait in the queue as with a dead endpoint.
  std::string curlLibrary = "libcurl.so.4";
};

class HttpAnalyticsClient final : public AnalyticsClient {
 public:
  explicit HttpAnalyticsClient(HttpAnalyticsOptions options);
  ~HttpAnalyticsClient() override;
  HttpAnalyticsClient(const HttpAnalyticsClient&) = delete;
  HttpAnalyticsClient& operator=(const HttpAnalyticsClient&) = delete;

  // Starts the worker, which first sends what earlier runs left in the file.
  // live false: nothing is sent. A second call is ignored.
  void init(bool live, const std::string& trackingId, const std::string& testTrackingId) override;
  // Hands the event to the worker; dropped before init.
  void send(const AnalyticsEvent& event) override;
  void shutdown() override;

  // Counters of the worker (tests and benchmarks): hits delivered, hits
  // waiting (in memory and file), and whether the worker is idle.
  std::size_t delivered() const;
  std::size_t waiting() const;
  bool idle() const;

  struct Shared;

 private:
  HttpAnalyticsOptions options_;
  std::shared_ptr<Shared> shared_;
  bool started_ = false;
};

// The hit's JSON body for one event.
std::string analyticsHitBody(const std::string& clientId, const AnalyticsEvent& event);
// True for an absolute http or https URL with a host (what an endpoint must be).
bool isHttpUrl(const std::string& text);
// A fresh random client id (a version 4 UUID in text).
std::string newAnalyticsClientId();
// Sixteen random bytes as that id's text, with its version and variant bits set;
// shared by the desktop and the browser clients.
inline std::string clientIdText(unsigned char (&bytes)[16]) {
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += kHex[bytes[i] >> 4];
    text += kHex[bytes[i] & 0x0f];
  }
  return text;
}

}  // namespace engine
