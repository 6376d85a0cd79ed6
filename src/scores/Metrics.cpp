/*
 * Counts requests, verdicts and refusals and keeps recent latencies, all under one mutex, so a
 * snapshot is consistent across them. Percentiles are worked out from a sorted copy, which leaves
 * the ring in arrival order.
 */
#include "scores/Metrics.h"

#include <algorithm>

namespace scores {

void Metrics::request(const std::string& route, int status, double milliseconds) {
  std::lock_guard lock(mutex_);
  ++requests_[route][status];
  // While the vector grows, next_ moves along with its size and wraps to 0 as it fills, so the
  // first overwrite hits the oldest sample.
  if (latencies_.size() < kWindow) latencies_.push_back(milliseconds);
  else latencies_[next_] = milliseconds;
  next_ = (next_ + 1) % kWindow;
}

void Metrics::verification(const std::string& verdict) {
  std::lock_guard lock(mutex_);
  ++verifications_[verdict];
}

void Metrics::refusal(const std::string& reason) {
  std::lock_guard lock(mutex_);
  ++refusals_[reason];
}

nlohmann::json Metrics::snapshot() {
  std::lock_guard lock(mutex_);
  nlohmann::json requests = nlohmann::json::object();
  for (const auto& [route, byStatus] : requests_)
    for (const auto& [status, n] : byStatus) requests[route][std::to_string(status)] = n;
  std::vector<double> sorted = latencies_;
  std::sort(sorted.begin(), sorted.end());
  auto percentile = [&sorted](double p) {
    if (sorted.empty()) return 0.0;
    // Nearest rank, rounded by the 0.5: with 10 samples p50 gives 4.5 + 0.5, index 5, and p99
    // gives 8.91 + 0.5, index 9.
    auto i = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[i];
  };
  return {{"requests", requests},
          {"verifications", verifications_},
          {"refusals", refusals_},
          {"latencyMs",
           {{"window", sorted.size()}, {"p50", percentile(0.50)}, {"p90", percentile(0.90)}, {"p99", percentile(0.99)}}}};
}

}  // namespace scores
