#pragma once
// The pace of a game: the score that leaves each level, the row timer's speed
// at each level, and the length and pace of slow time.
namespace tintara::levels {

// Seconds of slow time a clock cell gives, and the timer bar's speed scale meanwhile.
inline constexpr int kSlowTimeSeconds = 15;
inline constexpr double kSlowSpeedScale = 0.25;

// The board total at which level n (from 1) is left for n + 1:
// 500 for level 1, then 500 x (0.2 n + 1) more for each level, i.e. 50n^2 + 550n - 100.
constexpr long long threshold(int level) {
  const long long n = level;
  return 50 * n * n + 550 * n - 100;
}

// The timer bar's speed factor at level n: 1.0, 1.2, 1.4, ...
constexpr double speedFactor(int level) { return 1 + (level - 1) * 0.2; }

// The level after a score event that brought the total to `total`: at most one
// level is gained per event.
constexpr int levelAfterScore(int level, long long total) { return threshold(level) <= total ? level + 1 : level; }

}  // namespace tintara::levels
