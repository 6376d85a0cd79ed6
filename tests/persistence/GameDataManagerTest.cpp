/*
 * Checks the store that keeps one saved game per mode, each in its own protected file with a copy
 * in memory. Saving fills both, and reading asks the memory first and goes to the disk when
 * nothing is cached. Deleting drops both, so a file that turns up later is read again. An edited
 * file is reported and kept out of the cache, while a mode without a file is cached as an empty
 * map. The last test takes a whole game through one store and reads it back with a second, as a
 * restart would.
 */
#include "persistence/GameDataManager.h"

#include <gtest/gtest.h>

#include "board/DrawnBoard.h"
#include "model/ColorBoard.h"
#include "persistence/PersistenceFixture.h"

namespace tintara {
namespace {

using nlohmann::json;

const json kClassic = json::parse(R"({"mode": "classic", "level": 3, "score": 420, "progress": 0.5,
    "color": "g", "slowTime": 0, "boardData": {"1": {"color": "r", "row": 1, "column": 1}}})");

using GameDataManagerTest = test::DocumentsTest;

TEST_F(GameDataManagerTest, SaveWritesProtectedAndCaches) {
  GameDataManager store;
  // Empty until the callback runs, so the assertion after the save also shows that saveData
  // reports before it returns.
  std::optional<utils::SaveResult> result;
  store.saveData(kClassic, [&](const utils::SaveResult& r) { result = r; });
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->success) << result->message;
  // Loads the file without the store, so a cached copy cannot stand in for a write that did not
  // happen.
  auto onDisk = utils::loadData("classic.save", true);
  EXPECT_EQ(onDisk.modified, false);
  EXPECT_EQ(onDisk.value, kClassic);

  // The cache answers without reading the disk again.
  std::filesystem::remove(path("classic.save"));
  auto cached = store.getData("classic");
  EXPECT_FALSE(cached.modified);
  EXPECT_EQ(cached.record, kClassic);
}

TEST_F(GameDataManagerTest, FrozenIsSavedAlone) {
  // This text is no valid save, so any attempt to load and rewrite the file would show.
  write("classic.save", "untouched");
  GameDataManager store;
  json frozen = kClassic;
  frozen["mode"] = "frozen";
  store.saveData(frozen);
  EXPECT_EQ(files(), (std::vector<std::string>{"classic.save", "frozen.save"}));
  EXPECT_EQ(*read("classic.save"), "untouched");
  EXPECT_EQ(utils::loadData("frozen.save", true).value, frozen);
}

TEST_F(GameDataManagerTest, RemoveDataThenGetDataReadsTheDisk) {
  GameDataManager store;
  store.saveData(kClassic);
  store.removeData("classic");
  EXPECT_FALSE(read("classic.save"));
  EXPECT_FALSE(store.isCached("classic"));
  auto after = store.getData("classic");
  EXPECT_FALSE(after.modified);
  EXPECT_EQ(after.record, json::object()) << "the file is gone: an empty record, a new game";
  EXPECT_FALSE(readSavedGame(*after.record));

  // A file that appears again is read, since the cache was dropped.
  store.saveData(kClassic);
  store.removeData("classic");
  // Written behind the store's back: a copy left in the cache, or a remembered "no file", would
  // hide it from getData.
  utils::saveData(kClassic, "classic.save", true);
  EXPECT_EQ(store.getData("classic").record, kClassic);
  store.removeData("classic");  // a second delete of a missing file is harmless
  store.removeData("classic");
}

TEST_F(GameDataManagerTest, ModifiedFileIsReportedAndNeverCached) {
  utils::saveData(kClassic, "classic.save", true);
  json envelope = json::parse(*read("classic.save"));
  std::string data = envelope["data"];
  // Turns the score 420 into 9420 inside the payload text and keeps the old check, as editing the
  // file by hand would.
  data.replace(data.find("420"), 3, "9420");
  envelope["data"] = data;
  write("classic.save", envelope.dump());
  json super = kClassic;
  super["mode"] = "super";
  utils::saveData(super, "super.save", true);

  GameDataManager store;
  store.loadDatas();
  EXPECT_FALSE(store.isCached("classic"));
  EXPECT_TRUE(store.isCached("super"));
  EXPECT_TRUE(store.isCached("frozen")) << "a mode without a file is cached as an empty map";
  EXPECT_EQ(store.getData("frozen").record, json::object());

  auto first = store.getData("classic");
  EXPECT_TRUE(first.modified);
  // No record at all, unlike the empty map for a missing file, so a caller can tell an edited save
  // from a new game and must test record before using it.
  EXPECT_FALSE(first.record);
  EXPECT_FALSE(store.isCached("classic"));
  EXPECT_TRUE(read("classic.save")) << "the edited file stays until it is replaced or deleted";

  // Each call reads the disk again, so a replaced file is seen.
  utils::saveData(kClassic, "classic.save", true);
  auto second = store.getData("classic");
  EXPECT_FALSE(second.modified);
  EXPECT_EQ(second.record, kClassic);
}

TEST_F(GameDataManagerTest, RecordWithoutAKnownModeIsNotWritten) {
  GameDataManager store;
  // The records have no mode, a mode that is a path, a mode that is no text, and no object at all.
  // The mode becomes part of the file name, so "../setting" would lead out of the folder if it
  // were accepted.
  for (json record : {json::parse(R"({"level": 2})"), json::parse(R"({"mode": "../setting"})"),
                      json::parse(R"({"mode": 3})"), json::array({1})}) {
    SCOPED_TRACE(record.dump());
    std::optional<utils::SaveResult> result;
    store.saveData(record, [&](const utils::SaveResult& r) { result = r; });
    ASSERT_TRUE(result);
    // A refusal still reaches the callback; a caller waiting for the result is not left without
    // one.
    EXPECT_FALSE(result->success);
  }
  EXPECT_TRUE(files().empty());
  EXPECT_EQ(store.getData("../setting").record, json::object());
}

TEST_F(GameDataManagerTest, GameRoundTripsThroughTheFile) {
  ColorBoard board = test::drawBoard({"rgBox..", "rG.x...", "p......", ".......", ".......", ".......",
                                      ".......", ".......", ".......", "......."});
  // A value above 1 shows that isBlocked comes back as a number and is not reduced to yes or no.
  board.get(1, 2)->isBlocked = 2;
  SavedGame game;
  game.mode = "super";
  game.level = 5;
  game.score = 3140;
  game.progress = 0.75;
  game.color = "b";
  game.slowTime = 9;
  game.boardData = board.getData();
  {
    GameDataManager store;
    store.saveData(makeSavedGameRecord(game));
  }
  // A new store has an empty cache, so what it returns must come from the file.
  GameDataManager nextRun;
  nextRun.loadDatas();
  auto loaded = readSavedGame(*nextRun.getData("super").record);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->level, 5);
  EXPECT_EQ(loaded->score, 3140);
  EXPECT_EQ(loaded->progress, 0.75);
  EXPECT_EQ(loaded->color, "b");
  EXPECT_EQ(loaded->slowTime, 9);
  ColorBoard restored(7, 10);
  loaded->restoreBoard(restored);
  EXPECT_EQ(test::picture(restored), test::picture(board));
  // The picture shows the layout, and getData adds the stored members of each block, so both have
  // to match.
  EXPECT_EQ(restored.getData(), board.getData());
}

}  // namespace
}  // namespace tintara
