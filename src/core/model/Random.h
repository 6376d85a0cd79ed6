#pragma once
// The one random source of the game, so that a seed (--seed) makes games repeatable.
// It is seeded with the wall-clock time in seconds when first used, unless seeded first.
#include <cstdint>
#include <random>

namespace tintara {

using RandomEngine = std::mt19937;

// The shared engine; draw from it only through randomInt where you can.
RandomEngine& random();

// Reseeds the shared engine (start-up calls it for --seed; tests call it for repeatability).
void seedRandom(std::uint32_t seed);

// A whole number drawn uniformly from the inclusive range [low, high]; low when high < low.
int randomInt(int low, int high);

}  // namespace tintara
