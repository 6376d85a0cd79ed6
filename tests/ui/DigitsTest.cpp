// Every number a player reads groups its thousands with a comma.
#include "ui/Digits.h"

#include <gtest/gtest.h>

#include <climits>

namespace tintara {
namespace {

TEST(Digits, ThousandsAreGroupedWithACommaWhereTheNumberReachesThem) {
  const struct {
    long long value;
    const char* shown;
  } cases[] = {{0, "0"},           {7, "7"},           {999, "999"},
               {1000, "1,000"},    {12345, "12,345"},  {999999, "999,999"},
               {1000000, "1,000,000"}, {-1000, "-1,000"}, {-10, "-10"},
               {LLONG_MIN, "-9,223,372,036,854,775,808"}};
  for (const auto& c : cases) EXPECT_EQ(digits::grouped(c.value), c.shown) << c.value;
}

}  // namespace
}  // namespace tintara
