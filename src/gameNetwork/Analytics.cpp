/*
 * Holds the current analytics client in the shared services and passes events to it. startClient()
 * chooses between the local and the HTTP client from the configuration and the settings file, and
 * init() then starts the chosen one. Replacing the client clears the initialised flag, and events
 * are dropped until init() has run again.
 */
#include "gameNetwork/Analytics.h"

#include <cctype>

#include "base/Services.h"
#include "engine/Log.h"
#include "engine/services/HttpAnalyticsClient.h"
#include "persistence/GameConfig.h"
#include "persistence/SettingManager.h"
#include "persistence/utils.h"

namespace tintara {
namespace Analytics {
namespace {
struct State {
  std::shared_ptr<AnalyticsClient> client = std::make_shared<LocalAnalyticsClient>();
  bool initialised = false;
};
State& state() { return services().get<State>(); }
std::shared_ptr<AnalyticsClient>& current() { return state().client; }

// Accepts 1 to 64 letters, digits, '-' or '.'; clientId() replaces a stored id that fails this.
bool isClientId(const std::string& id) {
  if (id.empty() || id.size() > 64) return false;
  // Unsigned because std::isalnum is undefined for negative char values.
  for (unsigned char c : id)
    if (!(std::isalnum(c) || c == '-' || c == '.')) return false;
  return true;
}
}  // namespace

void setClient(std::shared_ptr<AnalyticsClient> c) {
  // Setting the same client again skips the shutdown but still clears the flag, so init() is
  // needed once more.
  if (current() && current() != c) current()->shutdown();
  current() = c ? std::move(c) : std::make_shared<LocalAnalyticsClient>();
  state().initialised = false;
}

AnalyticsClient& client() { return *current(); }

std::string clientId() {
  auto stored = utils::loadData(kClientIdFile);
  if (stored.value && stored.value->is_object()) {
    auto it = stored.value->find("clientId");
    if (it != stored.value->end() && it->is_string() && isClientId(it->get<std::string>())) return *it;
  }
  std::string id = engine::newAnalyticsClientId();
  // Saved at once so that later runs can read the same id back.
  utils::saveData({{"clientId", id}}, kClientIdFile);
  return id;
}

void startClient(bool simulator) {
  const auto& config = gameConfig();
  std::string endpoint = config.analyticsEndpoint;
  bool off = false;
  auto settings = utils::loadData(SettingManager::kSettingFile);
  if (settings.value && settings.value->is_object()) {
    const auto& s = *settings.value;
    // A value of the wrong type is ignored, but a stored empty string overrides the configured
    // endpoint and so selects the local client.
    if (auto it = s.find("analyticsEndpoint"); it != s.end() && it->is_string()) endpoint = *it;
    if (auto it = s.find("analyticsOff"); it != s.end() && it->is_boolean()) off = *it;
  }
  if (off || endpoint.empty()) {
    setClient(nullptr);
    return;
  }
  if (!engine::isHttpUrl(endpoint)) {
    engine::log("Analytics: the endpoint is not an http(s) URL; nothing is sent");
    setClient(nullptr);
    return;
  }
  engine::HttpAnalyticsOptions options;
  options.endpoint = endpoint;
  options.apiSecret = config.analyticsApiSecret;
  // Reached only with an accepted endpoint, so no id is created here while analytics is off.
  options.clientId = clientId();
  if (auto path = utils::pathFor(kQueueFile)) options.queueFile = *path;
  options.simulator = simulator;
  setClient(std::make_shared<engine::HttpAnalyticsClient>(std::move(options)));
}

void init(bool live, const std::string& trackingId, const std::string& testTrackingId) {
  if (state().initialised) {
    engine::log("Analytics: already initialised");
    return;
  }
  state().initialised = true;
  current()->init(live, trackingId, testTrackingId);
}

bool isInitialised() { return state().initialised; }

void logEvent(const std::string& category, std::optional<std::string> action, std::optional<std::string> label,
              std::optional<double> value) {
  if (!state().initialised) return;
  current()->send({category, std::move(action), std::move(label), value});
}

// The initialised flag stays set: init() does nothing more than log until setClient() clears it.
void shutdown() { current()->shutdown(); }

}  // namespace Analytics
}  // namespace tintara
