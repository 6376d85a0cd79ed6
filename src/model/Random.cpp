#include "model/Random.h"

namespace tintara {

// Not std::uniform_int_distribution: each C++ library draws differently, and a
// seed must give the same game in the browser build as on the desktop. This is
// the method of the desktop's library (Lemire's, one multiply), so seeded runs
// keep the numbers they had.
int randomInt(RandomEngine& engine, int low, int high) {
  if (high <= low) return low;
  const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(high) - low) + 1;
  auto draw = [&engine] { return static_cast<std::uint32_t>(engine()); };
  if (span > 0xffffffffu) return static_cast<int>(static_cast<std::int64_t>(low) + draw());
  const auto range = static_cast<std::uint32_t>(span);
  std::uint64_t product = std::uint64_t{draw()} * range;
  auto lowBits = static_cast<std::uint32_t>(product);
  if (lowBits < range) {
    const std::uint32_t threshold = (0u - range) % range;
    while (lowBits < threshold) {
      product = std::uint64_t{draw()} * range;
      lowBits = static_cast<std::uint32_t>(product);
    }
  }
  return static_cast<int>(static_cast<std::int64_t>(low) + static_cast<std::int64_t>(product >> 32));
}

}  // namespace tintara
