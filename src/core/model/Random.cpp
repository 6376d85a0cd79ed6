/*
 * Draws bounded whole numbers from one engine built on first use.
 */
#include "core/model/Random.h"

#include <ctime>

namespace tintara {

RandomEngine& random() {
  static RandomEngine engine(static_cast<std::uint32_t>(std::time(nullptr)));
  return engine;
}

void seedRandom(std::uint32_t seed) { random().seed(seed); }

int randomInt(int low, int high) {
  // A range of one value leaves the engine's sequence where it was.
  if (high <= low) return low;
  std::uniform_int_distribution<int> pick(low, high);
  return pick(random());
}

}  // namespace tintara
