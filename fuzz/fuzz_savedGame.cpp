// Saved-game files: the raw file (first byte 0) or any payload inside an envelope with a
// correct check (the fuzzer cannot forge the digest). The board that comes out is always
// a sound grid: packed columns, records where their fields say, a snapshot that restores
// to itself.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzDocuments.h"
#include "model/ColorBoard.h"
#include "model/Colors.h"
#include "persistence/GameDataManager.h"

using namespace tintara;

namespace {

void checkBoard(const ColorBoard& board) {
  for (int c = 1; c <= board.width(); ++c) {
    bool gap = false;
    for (int r = 1; r <= board.height(); ++r) {
      const CellPtr& cell = board.get(r, c);
      if (!cell) {
        gap = true;
        continue;
      }
      if (gap || cell->row != r || cell->column != c || !isCellColor(cell->color)) std::abort();
      if (cell->isBlocked && (*cell->isBlocked < 1 || *cell->isBlocked > 2)) std::abort();
    }
  }
  ColorBoard again(board.width(), board.height());
  again.setData(board.getData());
  if (again.getData() != board.getData() || again.dump() != board.dump()) std::abort();
  // The rules must run on whatever was restored.
  for (int r = 1; r <= board.height(); ++r)
    for (int c = 1; c <= board.width(); ++c)
      if (const CellPtr& cell = board.get(r, c)) {
        CellGroup group;
        board.findCellsWithColor(r, c, cell->color, group);
        if (group.empty() || group.cells.front() != cell) std::abort();
      }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  fuzz::documents();
  if (data[0] == 0) {
    fuzz::writeFile("classic.save", text);
  } else {
    fuzz::writeFile("classic.save", fuzz::envelopeOf(text));
  }
  GameDataManager store;
  store.loadDatas();
  auto result = store.getData("classic");
  if (result.modified == result.record.has_value()) std::abort();
  if (!result.record) return 0;
  auto game = readSavedGame(*result.record);
  if (!game) return 0;
  if (game->level < 1 || game->score < 0 || game->slowTime < 0 || game->progress < 0 || game->progress > 1 ||
      !isPaletteColor(game->color))
    std::abort();
  ColorBoard board(7, 10);
  game->restoreBoard(board);
  checkBoard(board);
  (void)makeSavedGameRecord(*game).dump();
  return 0;
}
