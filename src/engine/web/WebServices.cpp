// The online services as a browser page has them: a page opens no TCP
// connection and the game's collector takes no cross-site posts, so the
// browser build is offline. Replaces services/HttpAnalyticsClient.cpp and
// services/TcpProbe.cpp there; the rest of the game sees the same classes.
#include <cstdio>
#include <random>

#include "engine/Log.h"
#include "engine/services/HttpAnalyticsClient.h"
#include "engine/services/TcpProbe.h"

namespace engine {

struct HttpAnalyticsClient::Shared {};
struct TcpProbe::State {};

HttpAnalyticsClient::HttpAnalyticsClient(HttpAnalyticsOptions options) : options_(std::move(options)) {}
HttpAnalyticsClient::~HttpAnalyticsClient() = default;

void HttpAnalyticsClient::init(bool, const std::string&, const std::string&) {
  if (started_) return;
  started_ = true;
  log("Analytics: the browser build sends nothing");
}

void HttpAnalyticsClient::send(const AnalyticsEvent&) {}
void HttpAnalyticsClient::shutdown() {}
std::size_t HttpAnalyticsClient::delivered() const { return 0; }
std::size_t HttpAnalyticsClient::waiting() const { return 0; }
bool HttpAnalyticsClient::idle() const { return true; }

std::string newAnalyticsClientId() {
  std::random_device device;  // the browser's crypto.getRandomValues
  unsigned char bytes[16];
  for (auto& b : bytes) b = static_cast<unsigned char>(device());
  return clientIdText(bytes);
}

TcpProbe::TcpProbe(std::string, int, std::chrono::milliseconds, Resolver) : state_(std::make_shared<State>()) {}
TcpProbe::~TcpProbe() = default;

// Unreachable at once: the game shows its offline answer.
std::optional<bool> TcpProbe::poll() const { return false; }
bool TcpProbe::wait() const { return false; }

std::vector<sockaddr_storage> TcpProbe::systemResolver(const std::string&, int) { return {}; }

}  // namespace engine
