#pragma once
// Usage events for the analytics service. The game initialises the client once
// and sends events; delivery is the client's concern and never affects play.
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tintara {

struct AnalyticsEvent {
  std::string category;
  std::optional<std::string> action;
  std::optional<std::string> label;
  std::optional<double> value;
};

// What the platform's analytics client offers. The desktop form keeps the hits
// it would deliver; a phone build plugs in its own.
class AnalyticsClient {
 public:
  virtual ~AnalyticsClient() = default;
  virtual void init(bool live, const std::string& trackingId, const std::string& testTrackingId) = 0;
  virtual void send(const AnalyticsEvent& event) = 0;
};

// Keeps the hits in memory (and logs them with --debug); nothing leaves the machine.
class LocalAnalyticsClient : public AnalyticsClient {
 public:
  void init(bool live, const std::string& trackingId, const std::string& testTrackingId) override;
  void send(const AnalyticsEvent& event) override;
  const std::vector<AnalyticsEvent>& sent() const { return sent_; }
  bool initialised() const { return initialised_; }

 private:
  bool initialised_ = false;
  std::vector<AnalyticsEvent> sent_;
};

namespace Analytics {
// Replaces the client (tests install a fake); the default is a LocalAnalyticsClient.
void setClient(std::shared_ptr<AnalyticsClient> client);
AnalyticsClient& client();
// Initialises once; a second call is the caller's error and is ignored.
void init(bool live, const std::string& trackingId, const std::string& testTrackingId);
bool isInitialised();
// Dropped before init.
void logEvent(const std::string& category, std::optional<std::string> action = std::nullopt,
              std::optional<std::string> label = std::nullopt, std::optional<double> value = std::nullopt);
void reset();
}  // namespace Analytics

}  // namespace tintara
