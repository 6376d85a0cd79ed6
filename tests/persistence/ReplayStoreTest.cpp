// The kept replays: the last twenty games and the best of each mode, written
// protected and read back only while their check holds.
#include <gtest/gtest.h>

#include "PersistenceFixture.h"
#include "base/JsonText.h"
#include "persistence/ReplayStore.h"

namespace tintara {
namespace {

using ReplayStoreTest = test::DocumentsTest;

model::Replay replayOf(model::Mode mode, int score) {
  model::Replay r;
  r.mode = mode;
  r.seed = static_cast<std::uint32_t>(score);
  r.inputs = {{100, model::Input::Kind::Shoot, 0, 3}};
  r.end = 200;
  r.score = score;
  r.shots = 1;
  r.played = "2027-01-02T12:00:00Z";
  return r;
}

TEST_F(ReplayStoreTest, KeepsTheLastTwentyAndTheBestOfEachMode) {
  // An early best in super and classic, then 25 games of frozen and classic.
  replays::save(replayOf(model::Mode::Super, 900));
  replays::save(replayOf(model::Mode::Classic, 800));
  for (int i = 0; i < 25; ++i) replays::save(replayOf(i % 2 ? model::Mode::Classic : model::Mode::Frozen, 10 + i));
  ASSERT_TRUE(utils::saveQueue().empty());

  const auto kept = replays::list();
  ASSERT_EQ(kept.size(), 22u);
  EXPECT_EQ(kept.front().file, "replay-27.replay");
  EXPECT_EQ(kept.front().replay.score, 34);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(kept[static_cast<std::size_t>(i)].number, 27 - i);
  EXPECT_EQ(kept[20].file, "replay-2.replay");
  EXPECT_TRUE(kept[20].best);
  EXPECT_EQ(kept[21].file, "replay-1.replay");
  EXPECT_TRUE(kept[21].best);
  EXPECT_EQ(std::count_if(kept.begin(), kept.end(), [](const auto& k) { return k.best; }), 3)
      << "one best per mode: the newest frozen game is also the best of frozen";
  EXPECT_EQ(files().size(), 22u) << "the others are gone from the folder";
}

TEST_F(ReplayStoreTest, AFileReadsBackOnlyWhileItsCheckHolds) {
  replays::save(replayOf(model::Mode::Super, 500));
  auto back = replays::load("replay-1.replay");
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->sameGame(replayOf(model::Mode::Super, 500)));
  EXPECT_EQ(back->score, 500);

  std::string text = *read("replay-1.replay");
  text.replace(text.find("500"), 3, "900");
  write("replay-1.replay", text);
  EXPECT_FALSE(replays::load("replay-1.replay"));
  EXPECT_TRUE(replays::list().empty());

  // A file of the name form that is not a replay, and names outside the form.
  write("replay-2.replay", "{}");
  write("replay-03.replay", "{}");
  EXPECT_TRUE(replays::list().empty());
  EXPECT_EQ(replays::nextFileName(), "replay-3.replay");
  for (const char* name : {"replay-.replay", "replay-0.replay", "replay-x.replay", "replay-1.replay.bak", "../replay-1.replay"})
    EXPECT_FALSE(replays::numberOf(name)) << name;
}

}  // namespace
}  // namespace tintara
