/*
 * Takes boards through their saved JSON form and back: getData writes the cells, setData reads
 * them into another board and returns how many it placed. Input is mostly JSON literals, and
 * results are read through getData, picture or single cells. Comparisons are between parsed json
 * values, so the order of keys in a literal does not matter. An entry that cannot be read is
 * dropped without spoiling the ones beside it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/DrawnBoard.h"
#include "model/ColorBoard.h"

namespace tintara {
namespace {

using nlohmann::json;
using test::drawBoard;
using test::picture;
using Picture = std::vector<std::string>;

TEST(BoardSnapshotTest, KeysAreThePlaceIndexAndEntriesHoldTheSavedFieldsOnly) {
  ColorBoard board(7, 10);
  // makeCell takes the column before the row, while set and get take the row first: this is row 2,
  // column 3.
  auto cell = makeCell("b", 3, 2);
  cell->locked = true;
  cell->inserted = true;
  board.set(2, 3, cell);
  // The key is (row - 1) * width + column, here 1 * 7 + 3 = 10. The locked and inserted flags set
  // above must not show up.
  EXPECT_EQ(board.getData(), json::parse(R"({"10": {"color": "b", "row": 2, "column": 3}})"));

  // These two fields are written only once they hold a value; the comparison above had neither.
  cell->bonus = 6;
  cell->isBlocked = 2;
  // The last place of the grid: 9 * 7 + 7 = 70.
  board.set(10, 7, makeCell("x", 7, 10));
  EXPECT_EQ(board.getData(), json::parse(R"({
      "10": {"color": "b", "row": 2, "column": 3, "bonus": 6, "isBlocked": 2},
      "70": {"color": "x", "row": 10, "column": 7}})"));
  EXPECT_EQ(ColorBoard(7, 10).getData(), json::object());
}

TEST(BoardSnapshotTest, RestoreGivesBackTheSameEntriesAsNewRecords) {
  ColorBoard board = drawBoard({"rgBo", "rG..", "x..."});
  board.get(1, 4)->isBlocked = 1;
  const json snapshot = board.getData();

  ColorBoard restored(4, 3);
  // The count covers cells, not places: 4 + 2 + 1 over the three rows.
  EXPECT_EQ(restored.setData(snapshot), 7);
  EXPECT_EQ(restored.getData(), snapshot);
  EXPECT_EQ(picture(restored), picture(board));
  EXPECT_NE(restored.get(1, 1), board.get(1, 1)) << "the restored board has records of its own";
  EXPECT_TRUE(test::rowsAndColumnsAgree(restored));
  // The lock is not part of a snapshot, so a restored cell starts unlocked.
  EXPECT_FALSE(restored.get(1, 1)->locked);
}

TEST(BoardSnapshotTest, ArrayWithNullsAndObjectByIndexGiveTheSameBoard) {
  const json asObject = json::parse(R"({
      "1": {"color": "r", "row": 1, "column": 1},
      "3": {"color": "g", "row": 1, "column": 3, "bonus": 5},
      "4": {"color": "b", "row": 2, "column": 1, "isBlocked": 2}})");
  // Place indexes start at 1, so position 0 of the array is a null filler. Row 2, column 1 on a
  // board 3 wide is position 3 + 1 = 4. The nulls are not counted as placed.
  const json asArray = json::parse(R"([null,
      {"color": "r", "row": 1, "column": 1}, null,
      {"color": "g", "row": 1, "column": 3, "bonus": 5},
      {"color": "b", "row": 2, "column": 1, "isBlocked": 2}])");
  ColorBoard a(3, 2);
  ColorBoard b(3, 2);
  EXPECT_EQ(a.setData(asObject), 3);
  EXPECT_EQ(b.setData(asArray), 3);
  EXPECT_EQ(picture(a), (Picture{"r.G", "b.."}));
  EXPECT_EQ(a.getData(), b.getData());
  EXPECT_EQ(a.get(2, 1)->isBlocked, 2);
}

TEST(BoardSnapshotTest, EntriesGoByTheirOwnRowAndColumnNotTheirKey) {
  ColorBoard board(7, 10);
  // Key "1" would mean row 1, column 1, and "x" is no index at all; both cells still land in
  // columns 5 and 6.
  board.setData(json::parse(R"({"1": {"color": "o", "row": 1, "column": 5}, "x": {"color": "p", "row": 1, "column": 6}})"));
  EXPECT_EQ(board.get(1, 5)->color, "o");
  EXPECT_EQ(board.get(1, 6)->color, "p");
  EXPECT_EQ(board.get(1, 1), nullptr);
}

// Each bad entry is skipped; the good one beside it is kept.
TEST(BoardSnapshotTest, BadEntriesAreSkipped) {
  // The board is 7 wide and 10 high, so row 11 and column 8 are one step outside. 4294967297 is
  // 2^32 + 1, which would pass as row 1 if cut to 32 bits before the range check. A bad bonus or
  // isBlocked rejects the whole entry, not just that field.
  const char* bad[] = {
      R"(0)",
      R"(null)",
      R"("r")",
      R"([1, 2])",
      R"({"color": "r", "row": 0, "column": 1})",
      R"({"color": "r", "row": 11, "column": 1})",
      R"({"color": "r", "row": 1, "column": 8})",
      R"({"color": "r", "row": 1, "column": -2})",
      R"({"color": "z", "row": 1, "column": 1})",
      R"({"color": "", "row": 1, "column": 1})",
      R"({"color": 5, "row": 1, "column": 1})",
      R"({"row": 1, "column": 1})",
      R"({"color": "r", "column": 1})",
      R"({"color": "r", "row": 1})",
      R"({"color": "r", "row": "1", "column": 1})",
      R"({"color": "r", "row": 1.5, "column": 1})",
      R"({"color": "r", "row": true, "column": 1})",
      R"({"color": "r", "row": 1e300, "column": 1})",
      R"({"color": "r", "row": -1e300, "column": 1})",
      R"({"color": "r", "row": 18446744073709551615, "column": 1})",
      R"({"color": "r", "row": 4294967297, "column": 1})",
      R"({"color": "r", "row": 1, "column": 1, "bonus": "5"})",
      R"({"color": "r", "row": 1, "column": 1, "bonus": -1})",
      R"({"color": "r", "row": 1, "column": 1, "bonus": 1e20})",
      R"({"color": "r", "row": 1, "column": 1, "isBlocked": 3})",
      R"({"color": "r", "row": 1, "column": 1, "isBlocked": true})",
      R"({"color": "r", "row": 1, "column": 1, "isBlocked": {}})",
  };
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    json snapshot = json::object();
    snapshot["1"] = json::parse(text);
    snapshot["2"] = json::parse(R"({"color": "g", "row": 1, "column": 2})");
    ColorBoard board(7, 10);
    EXPECT_EQ(board.setData(snapshot), 1);
    EXPECT_EQ(board.getData(), json::parse(R"({"2": {"color": "g", "row": 1, "column": 2}})"));
  }
}

TEST(BoardSnapshotTest, OddButHarmlessEntriesAreRead) {
  ColorBoard board(7, 10);
  // The first entry sits at position 0 and is still read, since its own row and column decide the
  // place. 1.0 counts as the whole number 1, a null field as an absent one, and an unknown field
  // is ignored.
  EXPECT_EQ(board.setData(json::parse(R"([
      {"color": "r", "row": 1, "column": 1, "isBlocked": 0},
      {"color": "g", "row": 1.0, "column": 2, "bonus": null, "isBlocked": null, "extra": [1]},
      {"color": "b", "row": 1, "column": 3, "bonus": 7}])")),
            3);
  EXPECT_FALSE(board.get(1, 1)->isBlocked) << "a saved 0 restores as no ice";
  EXPECT_FALSE(board.get(1, 2)->bonus);
  EXPECT_EQ(board.get(1, 3)->bonus, 7);
}

TEST(BoardSnapshotTest, SnapshotThatIsNoCollectionPlacesNothing) {
  // The first four are not collections; the last two are, but hold no entries. Neither kind may
  // throw.
  for (const char* text : {"5", "\"boardData\"", "null", "true", "{}", "[]"}) {
    SCOPED_TRACE(text);
    ColorBoard board(7, 10);
    EXPECT_EQ(board.setData(json::parse(text)), 0);
    EXPECT_TRUE(board.visitCells({}));
  }
}

TEST(BoardSnapshotTest, HolesCloseUpSoNoCellFloats) {
  ColorBoard board(2, 4);
  board.setData(json::parse(R"([
      {"color": "r", "row": 3, "column": 1},
      {"color": "g", "row": 4, "column": 1},
      {"color": "b", "row": 2, "column": 2}])"));
  // Column 1 moves up from rows 3 and 4 to rows 1 and 2 with its order kept, and column 2 from row
  // 2 to row 1.
  EXPECT_EQ(picture(board), (Picture{"rb", "g.", "..", ".."}));
  EXPECT_TRUE(test::rowsAndColumnsAgree(board));
  EXPECT_EQ(board.getBoardHeight(), 2);
}

TEST(BoardSnapshotTest, DumpWritesTwoTokensPerPlace) {
  ColorBoard board = drawBoard({"rG.", "x.."});
  board.get(1, 2)->bonus = 12;
  // A cell gives its colour and its bonus, with 1 standing in when it has none; an empty place
  // gives "0 1". Each token is followed by a space, also before the line end.
  EXPECT_EQ(board.dump(), "r 1 g 12 0 1 \nx 1 0 1 0 1 \n");
  EXPECT_EQ(ColorBoard(2, 1).dump(), "0 1 0 1 \n");
}

}  // namespace
}  // namespace tintara
