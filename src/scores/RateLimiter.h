#pragma once
// Token buckets by name (a player id, an address): each holds up to `burst` tokens and
// gains `rate` a second; a request takes one. Buckets live in this process only: behind a
// balancer each server limits the share of traffic it sees.
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

namespace scores {

using Clock = std::function<std::chrono::steady_clock::time_point()>;

class RateLimiter {
 public:
  // rate 0: no limit.
  RateLimiter(double rate, double burst, Clock clock);

  // 0 when the request may go on; otherwise the whole seconds (at least 1) until it may.
  std::int64_t take(const std::string& name);

 private:
  struct Bucket {
    double tokens;
    std::chrono::steady_clock::time_point at;
  };
  void sweep(std::chrono::steady_clock::time_point now);

  double rate_;
  double burst_;
  Clock clock_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
  std::uint64_t takes_ = 0;
};

}  // namespace scores
