// A running game is saved as it goes: after a shot, once the board is at rest, at most
// once every two seconds, and at once on any pause. A new best that could not be written
// gets the notice that says why, never the stamp.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "SceneFixture.h"
#include "ingame/PopupResult.h"
#include "persistence/ScoreManager.h"

namespace tintara {
namespace {

using scenetest::SceneEngine;

class AutosaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each write of a saved game as it lands, with the game time.
    utils::DiskCalls calls;
    const utils::DiskCalls system;
    calls.rename = [this, system](const char* from, const char* to) {
      const int result = system.rename(from, to);
      if (std::string(to).ends_with(".save")) writes.push_back(e.h->runtime().timeMs());
      return result;
    };
    utils::setDiskCalls(calls);
  }
  void TearDown() override { utils::setDiskCalls({}); }

  SceneEngine e;
  std::vector<double> writes;
};

TEST_F(AutosaveTest, ShotsAreSavedAtRestAtMostOnceEveryTwoSeconds) {
  auto s = e.enter("classic");
  ASSERT_TRUE(e.settle());
  e.h.advance(2500);
  EXPECT_TRUE(writes.empty()) << "nothing changed, nothing written";

  e.shoot(2);
  ASSERT_EQ(writes.size(), 0u) << "not while the shot flies";
  ASSERT_TRUE(e.settle());
  e.h.frames(8);
  ASSERT_EQ(writes.size(), 1u) << "at rest, the first change is saved at once";
  const double first = writes[0];

  // Three more shots within the two seconds: one save for them, two seconds after the first.
  for (int column : {3, 5, 6}) {
    e.shoot(column);
    ASSERT_TRUE(e.settle());
  }
  e.h.advance(first + IngameScene::kAutosaveMs - e.h->runtime().timeMs() - 50);
  EXPECT_EQ(writes.size(), 1u);
  e.h.advance(400);
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_GE(writes[1] - first, IngameScene::kAutosaveMs);
  EXPECT_LE(writes[1] - first, IngameScene::kAutosaveMs + 300);

  // What was saved is the game as it stands.
  const auto onDisk = readSavedGame(*utils::loadData("classic.save", true).value);
  ASSERT_TRUE(onDisk);
  EXPECT_EQ(onDisk->boardData, s->gameBoard->grid().getData());
  EXPECT_EQ(onDisk->score, s->game()->score());
}

TEST_F(AutosaveTest, AnyPauseSavesAtOnce) {
  auto s = e.enter("super");
  ASSERT_TRUE(e.settle());
  e.shoot(4);
  ASSERT_TRUE(e.settle());
  e.h.frames(2);
  writes.clear();
  e.h.pressBack();
  ASSERT_EQ(writes.size(), 1u) << "the pause menu";
  s->onResume();
  // The board's own pause (a bonus being collected) and a help popup are pauses too.
  s->onPause();
  EXPECT_EQ(writes.size(), 2u);
}

TEST_F(AutosaveTest, ARecordThatCouldNotBeWrittenGetsTheNoticeNotTheStamp) {
  // The notice start-up installs.
  utils::setPlayerNotice([](const std::string& m) { Notification::showNotice("Warning!", m, true); });
  utils::DiskCalls calls;
  const utils::DiskCalls system;
  calls.rename = [system](const char* from, const char* to) {
    if (std::string(to).ends_with(ScoreManager::kFileName)) return errno = ENOSPC, -1;
    return system.rename(from, to);
  };
  utils::setDiskCalls(calls);
  auto s = e.enter("classic");
  ASSERT_TRUE(e.settle());
  e.endGameAt(700);
  e.h.advance(6000);
  ASSERT_TRUE(s->popupResult->isVisible());
  ASSERT_TRUE(s->popupResult->finished());
  EXPECT_FALSE(s->popupResult->newRecord()->isVisible()) << "no NEW RECORD for a record not written";
  auto notice = Notification::current();
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->options().message, "Tintara could not save your best scores: the disk is full.");
  // The notice stands in front of the popup, where the player sees it.
  auto* stage = s->popupResult->parent();
  ASSERT_EQ(notice->parent(), stage);
  std::size_t popupAt = 0, noticeAt = 0;
  for (std::size_t i = 0; i < stage->numChildren(); ++i) {
    if (stage->child(i).get() == s->popupResult.get()) popupAt = i;
    if (stage->child(i).get() == notice.get()) noticeAt = i;
  }
  EXPECT_GT(noticeAt, popupAt);
  EXPECT_EQ(utils::unsavedFiles(), std::vector<std::string>{ScoreManager::kFileName}) << "kept to be written again";
}

}  // namespace
}  // namespace tintara
