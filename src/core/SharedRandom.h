#pragma once
// The random source shared by the screens, so that a seed (--seed) makes a run repeatable.
// It is seeded with the wall-clock time in seconds when first used, unless seeded first.
#include <cstdint>

#include "model/Random.h"

namespace tintara {

// The shared engine; draw from it only through randomInt where you can.
RandomEngine& random();

// Reseeds the shared engine (start-up calls it for --seed; tests call it for repeatability).
void seedRandom(std::uint32_t seed);

// A whole number from the shared engine, uniformly from [low, high]; low when high < low.
inline int randomInt(int low, int high) { return randomInt(random(), low, high); }

}  // namespace tintara
