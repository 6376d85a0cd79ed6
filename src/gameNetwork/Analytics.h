#pragma once
// Usage events for the analytics service. The game initialises the client once
// and sends events; delivery is the client's concern and never affects play.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/services/AnalyticsClient.h"

namespace tintara {

using engine::AnalyticsClient;
using engine::AnalyticsEvent;
using engine::LocalAnalyticsClient;

namespace Analytics {

// The file in the documents folder that keeps this player's random client id.
inline constexpr const char* kClientIdFile = "analytics.cid";
// The file in the documents folder where undelivered hits wait.
inline constexpr const char* kQueueFile = "analytics.queue";

// Replaces the client (tests install a fake); the default is a LocalAnalyticsClient.
void setClient(std::shared_ptr<AnalyticsClient> client);
AnalyticsClient& client();
// Picks the client of this run from the settings: the delivering one when the
// endpoint (the "setting" file's "analyticsEndpoint", else the built-in one)
// is an http(s) URL and the "setting" file does not switch analytics off
// ("analyticsOff" true); the local one otherwise. Reads the documents folder
// set in utils, where it keeps the client id (made on the first run) and the queue.
void startClient(bool simulator);
// This player's client id, made and stored on first use.
std::string clientId();
// Initialises once; a second call is the caller's error and is ignored.
void init(bool live, const std::string& trackingId, const std::string& testTrackingId);
bool isInitialised();
// Dropped before init.
void logEvent(const std::string& category, std::optional<std::string> action = std::nullopt,
              std::optional<std::string> label = std::nullopt, std::optional<double> value = std::nullopt);
// Ends delivery; waits about a second at most.
void shutdown();
}  // namespace Analytics

}  // namespace tintara
