#pragma once
// Counters for the metrics page: requests by route and status, verifications by
// verdict, refusals by reason, and latency percentiles over the recent requests.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace scores {

class Metrics {
 public:
  void request(const std::string& route, int status, double milliseconds);
  void verification(const std::string& verdict);
  void refusal(const std::string& reason);
  nlohmann::json snapshot();

 private:
  static constexpr std::size_t kWindow = 8192;
  std::mutex mutex_;
  std::map<std::string, std::map<int, std::uint64_t>> requests_;
  std::map<std::string, std::uint64_t> verifications_;
  std::map<std::string, std::uint64_t> refusals_;
  std::vector<double> latencies_;  // a ring of the last kWindow requests
  std::size_t next_ = 0;
};

}  // namespace scores
