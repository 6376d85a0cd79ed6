#pragma once
// Whole games of the seeded player (Autoplay) with the invariants checked
// after every turn and the saved record round-tripped every 40 turns: the
// model's soak, run by its test (1,000 games per mode) and by `make soak`.
#include <cstdint>
#include <string>
#include <vector>

#include "model/Game.h"

namespace tintara::model {

struct SoakTotals {
  long long games = 0, ended = 0, shots = 0, scores = 0, bonusTaps = 0, clockTaps = 0, slowTimes = 0, rows = 0,
            cancelled = 0, iced = 0, playedMs = 0;
  // Each names its mode, seed and game time; at most 20 are kept.
  std::vector<std::string> faults;
  // One line: what was played and the faults found.
  std::string summary(Mode mode, double seconds) const;
};

// Plays `games` games from seed `first` on a grid of 7 x 10 and adds them up.
void soak(Mode mode, std::uint32_t first, int games, SoakTotals& totals);

}  // namespace tintara::model
