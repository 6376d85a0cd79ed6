#pragma once
// The analytics client as the game sees it: initialised once, then handed
// events. Sending never blocks and never reports back.
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct AnalyticsEvent {
  std::string category;
  std::optional<std::string> action;
  std::optional<std::string> label;
  std::optional<double> value;
};

class AnalyticsClient {
 public:
  virtual ~AnalyticsClient() = default;
  virtual void init(bool live, const std::string& trackingId, const std::string& testTrackingId) = 0;
  virtual void send(const AnalyticsEvent& event) = 0;
  // Ends delivery for the run; waits a bounded time at most.
  virtual void shutdown() {}
};

// Keeps the events in memory (and logs them with --debug); nothing leaves the machine.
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

}  // namespace engine
