// A seed gives the same numbers whatever C++ library the game is built with
// (the browser build's differs from the desktop's), and the numbers seeded
// desktop runs had before.
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <vector>

#include "model/Random.h"

namespace tintara {
namespace {

TEST(Random, DrawsInRangeAndRepeatsForASeed) {
  const struct {
    int low, high;
  } ranges[] = {{0, 1}, {1, 7}, {-5, 5}, {0, 99}, {3, 3}, {9, 2}, {0, INT_MAX}, {INT_MIN, INT_MAX}, {-1000000, 1}};
  for (const auto& r : ranges) {
    std::vector<int> first;
    RandomEngine engine(7);
    for (int i = 0; i < 500; ++i) {
      const int v = randomInt(engine, r.low, r.high);
      if (r.high <= r.low) {
        EXPECT_EQ(v, r.low);
      } else {
        EXPECT_GE(v, r.low);
        EXPECT_LE(v, r.high);
      }
      first.push_back(v);
    }
    engine.seed(7);
    for (int i = 0; i < 500; ++i) ASSERT_EQ(randomInt(engine, r.low, r.high), first[static_cast<std::size_t>(i)]);
  }
}

#ifdef __GLIBCXX__
// The desktop's library: the same draws as its distribution, range by range.
TEST(Random, EqualsTheDesktopLibrarysDistribution) {
  const struct {
    int low, high;
  } ranges[] = {{0, 1}, {1, 7}, {0, 6}, {-5, 5}, {0, 99}, {0, 2}, {0, INT_MAX}, {INT_MIN + 1, INT_MAX}, {-7, 1 << 30}};
  for (const auto& r : ranges) {
    for (std::uint32_t seed : {0u, 7u, 12345u}) {
      RandomEngine engine(seed);
      std::mt19937 reference(seed);
      std::uniform_int_distribution<int> pick(r.low, r.high);
      for (int i = 0; i < 2000; ++i)
        ASSERT_EQ(randomInt(engine, r.low, r.high), pick(reference)) << r.low << ".." << r.high << " seed " << seed << " draw " << i;
    }
  }
}
#endif

}  // namespace
}  // namespace tintara
