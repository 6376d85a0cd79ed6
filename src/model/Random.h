#pragma once
// Whole numbers drawn from a seeded generator, the same on every C++ library.
#include <cstdint>
#include <random>

namespace tintara {

using RandomEngine = std::mt19937;

// A whole number drawn uniformly from the inclusive range [low, high]; low when high < low.
int randomInt(RandomEngine& engine, int low, int high);

}  // namespace tintara
