/*
 * Limits requests with one token bucket per name, refilled from the elapsed time when the name is
 * next seen, so no timer is needed.
 */
#include "scores/RateLimiter.h"

#include <algorithm>
#include <cmath>

namespace scores {

// A burst below 1 is raised to 1, since a bucket that cannot hold a whole token would refuse
// forever.
RateLimiter::RateLimiter(double rate, double burst, Clock clock)
    : rate_(rate), burst_(std::max(burst, 1.0)), clock_(std::move(clock)) {}

std::int64_t RateLimiter::take(const std::string& name) {
  if (rate_ <= 0) return 0;
  const auto now = clock_();
  std::lock_guard lock(mutex_);
  // A full bucket is the same as none, so the table only holds the busy names.
  if (++takes_ % 4096 == 0) sweep(now);
  auto [it, fresh] = buckets_.try_emplace(name, Bucket{burst_, now});
  Bucket& b = it->second;
  if (!fresh) {
    const double seconds = std::chrono::duration<double>(now - b.at).count();
    // The clock is read before the lock, so another thread may have stored a later time; a
    // negative gap adds nothing.
    b.tokens = std::min(burst_, b.tokens + std::max(0.0, seconds) * rate_);
    b.at = now;
  }
  if (b.tokens >= 1.0) {
    b.tokens -= 1.0;
    return 0;
  }
  // With 0.2 tokens and a rate of 0.5 the wait is 0.8 / 0.5 = 1.6, rounded up to 2 seconds.
  return std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil((1.0 - b.tokens) / rate_)));
}

void RateLimiter::sweep(std::chrono::steady_clock::time_point now) {
  for (auto it = buckets_.begin(); it != buckets_.end();) {
    const double seconds = std::chrono::duration<double>(now - it->second.at).count();
    if (it->second.tokens + seconds * rate_ >= burst_) it = buckets_.erase(it);
    else ++it;
  }
}

}  // namespace scores
