#pragma once
// Where a score pop may stand before it flies: inside the board, and off the
// bonus and clock cells that are there to be found and tapped.
#include <vector>

#include "engine/Geometry.h"

namespace tintara {

class GameBoard;

struct PopArea {
  engine::Bounds board;                // content coordinates
  std::vector<engine::Bounds> avoid;   // the special cells' boxes
};

// The board's box and the boxes of its bonus and clock cells, on the screen.
PopArea popAreaOf(const GameBoard& board);

// The centre for a pop whose box (at its largest) is `pop`: the nearest place
// inside the board that covers none of `avoid`; when there is none, the
// nearest place inside the board. A box wider or taller than the board is
// centred on it.
engine::Point placePop(const engine::Bounds& pop, const PopArea& area);

}  // namespace tintara
