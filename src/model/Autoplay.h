#pragma once
// A seeded player for soaks, benchmarks and fuzzing: it waits a little, then
// shoots (mostly where the colour meets its own), now and then taps a bonus or
// clock cell or steps the next colour, and pauses a moment now and then while
// nothing is under way. Its choices read the game's state, so a game it played
// is replayed from the game's own inputs().
#include <cstdint>
#include <random>

#include "model/Game.h"

namespace tintara::model {

class Autoplay {
 public:
  explicit Autoplay(std::uint32_t seed) : rng_(seed) {}

  // One turn: waits, then gives one input. Returns what the game gave.
  Outcomes turn(Game& game);

  // Plays until the game is over or `limit` of game time has passed; returns
  // the number of shots taken.
  int playToEnd(Game& game, Ms limit = 4 * 60 * 60 * 1000);

 private:
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
  int aimedColumn(const Game& game);

  std::mt19937 rng_;
};

}  // namespace tintara::model
