// The high-score store and the game network together, as the main menu drives
// them after a sign-in: the store's submit and read-back go through the
// gateway to the scripted service.
#include <gtest/gtest.h>

#include "gameNetwork/NetworkFixture.h"

namespace tintara {
namespace {

// Uses the real score store with the real gateway and fakes just the service behind them, so the
// tests cover how a pending record, the sign-in and the service's answer fit together.
class ScoreSyncTest : public test::NetworkTest {
 protected:
  void SetUp() override {
    NetworkTest::SetUp();
    // Follows the base SetUp, which resets the gateway and would otherwise undo this install.
    // Nobody is signed in yet.
    fake = android();
    ScoreManager::Hooks hooks;
    hooks.toast = [this](const std::string& m, const std::vector<double>&) { toasts.push_back(m); };
    store().setHooks(std::move(hooks));
    store().checkLocalData();
  }
  static ScoreManager& store() { return ScoreManager::instance(); }
  // What the main menu does on entry: sign in, then upload and read back.
  void signInFromTheMenu() {
    // The continuation runs inside signIn below, so uploads and loads are recorded by the time
    // this helper returns.
    GameNetworkFunction::setup([] {
      store().checkUploadHighScore();
      store().loadCurrentPlayerHighScore();
    });
    fake->signIn();
  }
  std::shared_ptr<test::FakeGamesService> fake;
  std::vector<std::string> toasts;
};

TEST_F(ScoreSyncTest, RecordsMadeSignedOutGoOutAfterSignInInModeOrder) {
  // Frozen is recorded before classic on purpose: the upload goes by mode, so classic must still
  // come out first.
  EXPECT_TRUE(store().checkNewHighScore("frozen", 70));
  EXPECT_TRUE(store().checkNewHighScore("classic", 50));
  EXPECT_TRUE(fake->submits.empty()) << "not signed in: nothing is sent";
  EXPECT_TRUE(store().isPending("classic"));
  EXPECT_TRUE(toasts.empty());

  signInFromTheMenu();
  ASSERT_EQ(fake->submits.size(), 2u);
  EXPECT_EQ(fake->submits[0].leaderboardId, GameNetworkFunction::CLASSIC_LEADERBOARD());
  EXPECT_EQ(fake->submits[0].score, 50);
  EXPECT_EQ(fake->submits[1].leaderboardId, GameNetworkFunction::FROZEN_LEADERBOARD());
  EXPECT_EQ(fake->loads.size(), 3u) << "the read-back follows the upload";

  // Classic is accepted, which clears its pending mark and shows the toast. Frozen gets an error
  // and keeps its mark, without a toast.
  fake->submits[0].listener({false});
  fake->submits[1].listener({true});
  EXPECT_FALSE(store().isPending("classic"));
  EXPECT_TRUE(store().isPending("frozen")) << "refused: pending for a later run";
  EXPECT_EQ(toasts, (std::vector<std::string>{"Your new record in Classic Mode has been submitted to Leaderboard!"}));

  // Signed in: the next record goes out at once.
  store().checkNewHighScore("super", 5);
  // Three and not four: the new record does not send the refused frozen score again.
  ASSERT_EQ(fake->submits.size(), 3u);
  EXPECT_EQ(fake->submits[2].leaderboardId, GameNetworkFunction::SUPER_LEADERBOARD());
}

TEST_F(ScoreSyncTest, ReadBackAfterAReinstallRaisesTheLocalBests) {
  signInFromTheMenu();
  ASSERT_EQ(fake->loads.size(), 3u);
  // Loads are made in the order classic, super, frozen, so index 2 is frozen. It is answered first
  // to show that each answer finds its own mode.
  fake->loads[2].listener({false, 880});
  // Neither a missing score nor -1 may change a local best, so both modes stay at 0.
  fake->loads[0].listener({false, std::nullopt});
  fake->loads[1].listener({false, -1});
  EXPECT_EQ(store().getHighScore("frozen"), 880);
  EXPECT_EQ(store().getHighScore("classic"), 0);
  EXPECT_EQ(store().getHighScore("super"), 0);
  // Equal to the best just read back, so it is no new record. The raised best is not sent back to
  // the service either.
  EXPECT_FALSE(store().checkNewHighScore("frozen", 880));
  EXPECT_TRUE(fake->submits.empty());
}

TEST_F(ScoreSyncTest, OffAndroidNoScoreIsEverSent) {
  auto desktop = std::make_shared<test::FakeGamesService>();
  desktop->autoInit = engine::GamesInitEvent{};
  desktop->autoLogin = engine::GamesLoginEvent{false, 0, "", "logged in"};
  // Replaces the Android fake from SetUp. Its scripted answers would complete a sign-in at once,
  // so the empty lists show that the gateway never asked, and the record simply stays pending.
  GameNetworkFunction::install(desktop, false);
  store().checkNewHighScore("classic", 10);
  GameNetworkFunction::setup([] { store().checkUploadHighScore(); });
  EXPECT_TRUE(desktop->submits.empty());
  EXPECT_TRUE(desktop->inits.empty());
  EXPECT_TRUE(store().isPending("classic"));
}

}  // namespace
}  // namespace tintara
