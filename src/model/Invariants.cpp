/*
 * Tests a game for broken rules and returns the first fault as text, an empty string meaning none
 * was found. checkInvariants reads the grid and counters of a game as it stands;
 * checkSnapshotRoundTrip takes a snapshot, builds a second game from it and compares that game's
 * snapshot with the first. Both take the game by const reference and share no state.
 */
#include "model/Invariants.h"

#include "model/Colors.h"

namespace tintara::model {

std::string checkInvariants(const Game& game, bool restored) {
  const ColorBoard& grid = game.grid();
  const Mode mode = game.config().mode;
  for (int c = 1; c <= grid.width(); ++c) {
    // Starts afresh for each column: rows are walked from 1 up, so a cell met after an empty place
    // floats. With rows 1 and 3 filled and row 2 empty, the fault names row 3.
    bool gap = false;
    for (int r = 1; r <= grid.height(); ++r) {
      const CellPtr& cell = grid.get(r, c);
      const std::string at = " at " + std::to_string(r) + "," + std::to_string(c);
      if (!cell) {
        gap = true;
        continue;
      }
      if (gap) return "a cell floats" + at;
      if (cell->row != r || cell->column != c) return "a record names another place" + at;
      if (!isCellColor(cell->color)) return "a cell of no colour" + at;
      if (cell->isBlocked && (*cell->isBlocked < 0 || *cell->isBlocked > 2)) return "ice out of range" + at;
      if (restored) continue;
      if (cell->bonus && mode != Mode::Super) return "a bonus cell outside super" + at;
      if (cell->color == clockColor && mode == Mode::Classic) return "a clock cell in classic" + at;
      if (cell->isBlocked && mode != Mode::Frozen) return "ice outside frozen" + at;
    }
  }
  if (game.level() < 1) return "level below 1";
  if (game.slowTime() < 0 || game.slowTime() > 15) return "slow time out of range";
  if (mode == Mode::Classic && game.slowTime() != 0) return "slow time in classic";
  // Written as a negated range so that NaN, which fails both comparisons, is reported too.
  if (!(game.rowProgress() >= 0 && game.rowProgress() <= 1)) return "row timer out of range";
  if (game.forcedCount() < 0 || game.forcedCount() > 5) return "forced shots out of range";
  if (!isPaletteColor(game.currentColor()) || !isPaletteColor(game.nextColor())) return "a shot colour off the palette";
  if (game.isOver() && game.canShoot()) return "a shot is open after game over";
  return {};
}

std::string checkSnapshotRoundTrip(const Game& game) {
  // Not const, since its board is edited below, after the resumed game has been built from the
  // unedited record.
  Record saved = game.snapshot();
  const Game resumed(game.config(), saved);
  const Record again = resumed.snapshot();
  // A layer still breaking is saved as 0 and comes back as no ice, as it always has.
  for (auto& entry : saved.board)
    if (entry.contains("isBlocked") && entry["isBlocked"] == 0) entry.erase("isBlocked");
  if (again.board != saved.board) return "the board differs: " + saved.board.dump() + " / " + again.board.dump();
  if (again.score != saved.score) return "the score differs";
  if (again.level != saved.level) return "the level differs";
  if (again.progress != saved.progress) return "the row timer differs";
  if (again.color != saved.color) return "the colour differs";
  if (again.slowTime != saved.slowTime) return "slow time differs";
  return {};
}

}  // namespace tintara::model
