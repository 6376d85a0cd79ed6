#pragma once
// What must hold of a game at every moment, for soaks and fuzzing.
#include <string>

#include "model/Game.h"

namespace tintara::model {

// The grid and the counters as the rules allow them: every record at its own
// place, every column packed from row 1 (no cell floats), only the mode's kinds
// of cell (bonus cells in "super", clock cells outside "classic", ice in
// "frozen", at most 2 layers), the level, slow time and row timer in range.
// Empty when all hold, else the first fault. A game resumed from a record may
// hold cells its mode does not make: give `restored` true for it.
std::string checkInvariants(const Game& game, bool restored = false);

// The game's record, resumed and taken again, comes back field for field.
// Empty when it does, else what differed.
std::string checkSnapshotRoundTrip(const Game& game);

}  // namespace tintara::model
