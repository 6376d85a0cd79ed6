// The online services as a browser page has them: a page opens no TCP
// connection and the game's collector takes no cross-site posts, so the
// browser build is offline. Replaces services/HttpAnalyticsClient.cpp and
// services/TcpProbe.cpp there; the rest of the game sees the same classes.
#include <cstdio>
#include <random>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/services/HttpAnalyticsClient.h"
#include "engine/services/TcpProbe.h"

namespace engine {

struct HttpAnalyticsClient::Shared {};
struct TcpProbe::State {};

void LocalAnalyticsClient::init(bool, const std::string&, const std::string&) { initialised_ = true; }

void LocalAnalyticsClient::send(const AnalyticsEvent& event) {
  if (!initialised_) return;
  sent_.push_back(event);
  log("Analytics: " + event.category + " " + event.action.value_or("") + " " + event.label.value_or(""));
}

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

std::string analyticsHitBody(const std::string& clientId, const AnalyticsEvent& event) {
  std::string name = event.category;
  for (char& c : name)
    if (c == ' ') c = '_';
  nlohmann::json params = {{"category", event.category}};
  if (event.action) params["action"] = *event.action;
  if (event.label) params["label"] = *event.label;
  if (event.value) params["value"] = *event.value;
  nlohmann::json hit = {{"client_id", clientId},
                        {"events", nlohmann::json::array({{{"name", name}, {"params", params}}})}};
  return hit.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool isHttpUrl(const std::string& text) {
  for (unsigned char c : text)
    if (c <= ' ' || c == 0x7f) return false;
  std::string lower = text.substr(0, 8);
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  std::size_t start = lower.rfind("http://", 0) == 0 ? 7 : lower.rfind("https://", 0) == 0 ? 8 : 0;
  if (start == 0) return false;
  const std::size_t end = text.find_first_of("/?#", start);
  std::string authority = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
  if (const auto at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
  return !authority.empty() && authority[0] != ':';
}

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
