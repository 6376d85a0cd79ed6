// The local records popup on the shipped art, as the main menu opens it where
// the store's leaderboards cannot be reached.
#include "gameNetwork/PopupRecords.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "TestOutput.h"
#include "engine/Engine.h"
#include "gameNetwork/NetworkFixture.h"
#include "ui/TextureManager.h"
#include "ui/ZephraUI.h"

namespace tintara {
namespace {

class PopupRecordsTest : public test::NetworkTest {
 protected:
  void SetUp() override {
    ui = std::make_unique<uitest::HeadlessUi>(720, 1280, test::shippedResources());
    DocumentsTest::SetUp();
    ZephraUI::addSupportedResolutions({"iPhone4", "iPhone"});
    ZephraUI::loadWidgetDefinitions({"ActionButton", "ActionZoomButton", "ToggleButton"});
    for (const char* atlas : {"imageTexture", "mainmenuTexture", "ingameTexture"}) TextureManager::loadAtlas(atlas, true);
  }
  void TearDown() override {
    if (auto popup = PopupRecords::current()) popup->removeSelf();
    NetworkTest::TearDown();
  }
  std::string shown(const std::string& mode) { return PopupRecords::current()->scoreText(mode)->getText(); }
};

TEST_F(PopupRecordsTest, DesktopLeaderboardButtonShowsTheLocalBests) {
  ScoreManager::instance().checkLocalData();
  ScoreManager::instance().checkNewHighScore("classic", 1234567);
  ScoreManager::instance().checkNewHighScore("frozen", 35);
  GameNetworkFunction::showAllLeaderboard();
  auto popup = PopupRecords::current();
  ASSERT_TRUE(popup);
  ui->h.advance(400);
  EXPECT_TRUE(popup->isOpen());
  EXPECT_FALSE(popup->locked());
  EXPECT_EQ(shown("classic"), "1,234,567") << "thousands apart";
  EXPECT_EQ(shown("super"), "0");
  EXPECT_EQ(shown("frozen"), "35");
  // A column of numbers, right-aligned inside the panel.
  const double right = popup->scoreText("classic")->contentBounds().xMax;
  for (const char* mode : {"super", "frozen"}) EXPECT_NEAR(popup->scoreText(mode)->contentBounds().xMax, right, 0.5) << mode;
  EXPECT_LT(right, popup->layout()->get("bg")->contentBounds().xMax);
  EXPECT_EQ(topHidablePopup().get(), static_cast<BackKeyHandler*>(popup.get()));
  EXPECT_EQ(GameNetworkFunction::pendingConnectionChecks(), 0u) << "a local screen needs no reachability test";

  // Centred on the screen.
  const auto box = popup->content()->contentBounds();
  EXPECT_NEAR((box.xMin + box.xMax) / 2, 360, 2);
  EXPECT_NEAR((box.yMin + box.yMax) / 2, 640, 2);
  const auto dir = test::outputRoot() / "screens";
  std::filesystem::create_directories(dir);
  EXPECT_TRUE(ui->h.screenshot((dir / "records_popup.png").string()));
}

TEST_F(PopupRecordsTest, BackKeyAndCloseButtonCloseIt) {
  PopupRecords::showRecords();
  ui->h.advance(400);
  EXPECT_TRUE(ui->h.pressBack());
  ui->h.advance(700);
  auto popup = PopupRecords::current();
  EXPECT_FALSE(popup->isOpen());
  EXPECT_FALSE(popup->isVisible());
  EXPECT_EQ(ui->sceneBackKeys, 0);
  EXPECT_FALSE(topHidablePopup());

  // Reopened with a newer best; the close button closes it too.
  ScoreManager::instance().checkNewHighScore("super", 77);
  PopupRecords::showRecords();
  EXPECT_EQ(PopupRecords::current(), popup) << "one popup for the run";
  ui->h.advance(400);
  EXPECT_EQ(shown("super"), "77");
  const auto button = popup->layout()->get("btnClose")->contentBounds();
  ui->h.tap((button.xMin + button.xMax) / 2, (button.yMin + button.yMax) / 2);
  ui->h.advance(700);
  EXPECT_FALSE(popup->isOpen());
  EXPECT_TRUE(ui->h.pressBack());
  EXPECT_EQ(ui->sceneBackKeys, 1) << "closed: the key goes to the scene again";

  // A tap beside it closes it too.
  PopupRecords::showRecords();
  ui->h.advance(400);
  ASSERT_TRUE(popup->isOpen());
  ui->h.tap(popup->content()->contentBounds().xMin / 2, 640);
  ui->h.advance(700);
  EXPECT_FALSE(popup->isOpen());
}

TEST_F(PopupRecordsTest, OpeningTwiceShowsItOnce) {
  PopupRecords::showRecords();
  PopupRecords::showRecords();
  ui->h.advance(400);
  PopupRecords::showRecords();
  ui->h.advance(400);
  EXPECT_EQ(hidablePopups().size(), 1u);
  EXPECT_TRUE(PopupRecords::current()->isVisible());
}

}  // namespace
}  // namespace tintara
