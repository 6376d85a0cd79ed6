#include "gameNetwork/Analytics.h"

#include "engine/Log.h"

namespace tintara {

void LocalAnalyticsClient::init(bool, const std::string&, const std::string&) { initialised_ = true; }

void LocalAnalyticsClient::send(const AnalyticsEvent& event) {
  if (!initialised_) return;
  sent_.push_back(event);
  engine::log("Analytics: " + event.category + " " + event.action.value_or("") + " " + event.label.value_or(""));
}

namespace Analytics {
namespace {
std::shared_ptr<AnalyticsClient>& current() {
  static std::shared_ptr<AnalyticsClient> c = std::make_shared<LocalAnalyticsClient>();
  return c;
}
bool initialised = false;
}  // namespace

void setClient(std::shared_ptr<AnalyticsClient> c) {
  current() = c ? std::move(c) : std::make_shared<LocalAnalyticsClient>();
  initialised = false;
}

AnalyticsClient& client() { return *current(); }

void init(bool live, const std::string& trackingId, const std::string& testTrackingId) {
  if (initialised) {
    engine::log("Analytics: already initialised");
    return;
  }
  initialised = true;
  current()->init(live, trackingId, testTrackingId);
}

bool isInitialised() { return initialised; }

void logEvent(const std::string& category, std::optional<std::string> action, std::optional<std::string> label,
              std::optional<double> value) {
  if (!initialised) return;
  current()->send({category, std::move(action), std::move(label), value});
}

void reset() { setClient(nullptr); }

}  // namespace Analytics
}  // namespace tintara
