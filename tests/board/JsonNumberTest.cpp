/*
 * Checks that a JSON value becomes an int only when it is a whole number between the given bounds,
 * and nullopt otherwise.
 */
#include "model/JsonNumber.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace tintara {
namespace {

using nlohmann::json;

TEST(JsonNumberTest, WholeNumbersInRangeAndNothingElse) {
  constexpr int kMin = std::numeric_limits<int>::min();
  constexpr int kMax = std::numeric_limits<int>::max();
  struct Case {
    const char* text;
    int low, high;
    std::optional<int> expected;
  };
  // 2.0 passes because its value is whole, whatever its notation. 2147483648 is one above kMax.
  // 18446744071562067968 is 2^64 - 2^31: read as a signed 64-bit number it would be -2147483648,
  // exactly kMin, and slip through the range check.
  const Case cases[] = {
      {"7", 1, 10, 7},
      {"-3", kMin, kMax, -3},
      {"2.0", 1, 10, 2},
      {"2.5", 1, 10, std::nullopt},
      {"11", 1, 10, std::nullopt},
      {"0", 1, 10, std::nullopt},
      {"2147483648", kMin, kMax, std::nullopt},
      {"-2147483649", kMin, kMax, std::nullopt},
      {"1e300", kMin, kMax, std::nullopt},
      {"\"3\"", kMin, kMax, std::nullopt},
      {"true", kMin, kMax, std::nullopt},
      {"null", kMin, kMax, std::nullopt},
      // Unsigned numbers beyond the signed range are not a negative number in disguise.
      {"18446744073709551615", kMin, kMax, std::nullopt},
      {"18446744071562067968", kMin, kMax, std::nullopt},
      {"9223372036854775808", kMin, kMax, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(jsonWholeNumber(json::parse(c.text), c.low, c.high), c.expected);
  }
}

}  // namespace
}  // namespace tintara
