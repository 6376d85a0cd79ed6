#include "model/JsonNumber.h"

#include <cmath>
#include <limits>

namespace tintara {

std::optional<long long> jsonInteger(const nlohmann::json& v, long long low, long long high) {
  long long n = 0;
  // Unsigned first: the integer test holds for unsigned numbers too, and reading a large
  // one as signed would wrap it to a negative number.
  if (v.is_number_unsigned()) {
    auto u = v.get<unsigned long long>();
    if (u > static_cast<unsigned long long>(std::numeric_limits<long long>::max())) return std::nullopt;
    n = static_cast<long long>(u);
  } else if (v.is_number_integer()) {
    n = v.get<long long>();
  } else {
    return std::nullopt;
  }
  if (n < low || n > high) return std::nullopt;
  return n;
}

std::optional<int> jsonWholeNumber(const nlohmann::json& v, int low, int high) {
  if (v.is_number_float()) {
    double d = v.get<double>();
    if (!std::isfinite(d) || d != std::floor(d) || d < low || d > high) return std::nullopt;
    return static_cast<int>(d);
  }
  auto n = jsonInteger(v, low, high);
  if (!n) return std::nullopt;
  return static_cast<int>(*n);
}

}  // namespace tintara
