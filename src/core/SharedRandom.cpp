/*
 * Keeps one random engine for its callers, built on first use, reseeded in place.
 */
#include "core/SharedRandom.h"

#include <ctime>

namespace tintara {

RandomEngine& random() {
  static RandomEngine engine(static_cast<std::uint32_t>(std::time(nullptr)));
  return engine;
}

void seedRandom(std::uint32_t seed) { random().seed(seed); }

}  // namespace tintara
