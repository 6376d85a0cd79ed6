// The local records popup on the shipped art, as the main menu opens it where
// the store's leaderboards cannot be reached.
#include "gameNetwork/PopupRecords.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "TestOutput.h"
#include "engine/Engine.h"
#include "gameNetwork/NetworkFixture.h"
#include "gameNetwork/PopupReplays.h"
#include "persistence/Statistics.h"
#include "ui/TextureManager.h"
#include "ui/ZephraUI.h"

namespace tintara {
namespace {

// Each test runs against a real file store and a headless screen, opens the popup through its
// static entry points, advances the clock, then reads the popup back or taps it. The popup object
// outlives its closing, so a test can hold one pointer across several openings, and TearDown has
// to remove it.
class PopupRecordsTest : public test::NetworkTest {
 protected:
  // Goes straight to DocumentsTest::SetUp and builds the ui itself, because the layout checks
  // below depend on a 720 by 1280 screen and the shipped art.
  void SetUp() override {
    ui = std::make_unique<uitest::HeadlessUi>(720, 1280, test::shippedResources());
    DocumentsTest::SetUp();
    ZephraUI::addSupportedResolutions({"iPhone4", "iPhone"});
    ZephraUI::loadWidgetDefinitions({"ActionButton", "ActionZoomButton", "ToggleButton"});
    for (const char* atlas : {"imageTexture", "mainmenuTexture", "ingameTexture"}) TextureManager::loadAtlas(atlas, true);
  }
  // Both popups are reached through a static current() and stay there after hide(), so without
  // removal one test's popup would carry over into the next. The replay list goes first because it
  // opens above the records.
  void TearDown() override {
    if (auto popup = PopupReplays::current()) popup->removeSelf();
    if (auto popup = PopupRecords::current()) popup->removeSelf();
    NetworkTest::TearDown();
  }
  std::string shown(const std::string& mode) { return PopupRecords::current()->scoreText(mode)->getText(); }
  void tapButton(const engine::DisplayObject& button) {
    const auto b = button.contentBounds();
    ui->h.tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
  }
  // The statistics' values, top to bottom.
  std::vector<std::string> values() {
    std::vector<std::string> out;
    for (const auto& [label, value] : PopupRecords::current()->statisticsShown()) out.push_back(value);
    return out;
  }
};

TEST_F(PopupRecordsTest, DesktopLeaderboardButtonShowsTheLocalBests) {
  ScoreManager::instance().checkLocalData();
  ScoreManager::instance().checkNewHighScore("classic", 1234567);
  ScoreManager::instance().checkNewHighScore("frozen", 35);
  // The popup exists as soon as this call returns. The advance that follows only carries it to its
  // open, unlocked state.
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
  // The three texts differ in length, so equal right edges show true right alignment. The half
  // unit leaves room for rounding in glyph widths.
  for (const char* mode : {"super", "frozen"}) EXPECT_NEAR(popup->scoreText(mode)->contentBounds().xMax, right, 0.5) << mode;
  EXPECT_LT(right, popup->layout()->get("bg")->contentBounds().xMax);
  EXPECT_EQ(topHidablePopup().get(), static_cast<BackKeyHandler*>(popup.get()));
  EXPECT_EQ(GameNetworkFunction::pendingConnectionChecks(), 0u) << "a local screen needs no reachability test";

  // Centred on the screen.
  const auto box = popup->content()->contentBounds();
  // 360 and 640 are half of the 720 by 1280 screen set up above.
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
  // pressBack returns true both when a popup takes the key and when the scene does, so this
  // counter is what tells the two apart: 0 here, 1 once nothing is open.
  EXPECT_EQ(ui->sceneBackKeys, 0);
  EXPECT_FALSE(topHidablePopup());

  // Reopened with a newer best; the close button closes it too.
  ScoreManager::instance().checkNewHighScore("super", 77);
  // The 77 was recorded while the popup was closed, so the reused object must refresh its texts
  // each time it is shown.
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
  // Half of the content's left edge lies midway between the screen edge and the popup, at
  // mid-height, so the tap is surely outside the panel.
  ui->h.tap(popup->content()->contentBounds().xMin / 2, 640);
  ui->h.advance(700);
  EXPECT_FALSE(popup->isOpen());
}

TEST_F(PopupRecordsTest, StatisticsShowOneModeATabAtATime) {
  Statistics statistics;
  // The two classic games add up as follows: (1200 + 301) / 2 = 750.5, shown as 750; the best
  // chain is the larger of 6 and 3; cells are 140 + 40 = 180; time is 65,000 + 3,600,000 ms, or 1
  // hour, 1 minute and 5 seconds, with the seconds dropped.
  statistics.addGame(model::Mode::Classic, 1200, 65'000, GameTally{6, 140, 0, 1, 1});
  statistics.addGame(model::Mode::Classic, 301, 3'600'000, GameTally{3, 40, 0, 0, 0});
  statistics.addGame(model::Mode::Super, 123'456, 90'000, GameTally{9, 2'345'678, 12, 3, 2});
  statistics.save();
  // The popup takes its numbers from the file, so the save must be finished before it opens.
  ASSERT_TRUE(utils::saveQueue().empty());

  PopupRecords::showRecords();
  ui->h.advance(400);
  auto popup = PopupRecords::current();
  const auto shown = popup->statisticsShown();
  ASSERT_EQ(shown.size(), 8u);
  EXPECT_EQ(shown.front().first, "GAMES PLAYED");
  EXPECT_EQ(shown.back().first, "TIME PLAYED");
  EXPECT_EQ(popup->statisticsMode(), "classic") << "the first tab";
  // games, average (whole points), best chain, cells, bonus, clocks, slow times, time.
  EXPECT_EQ(values(), (std::vector<std::string>{"2", "750", "6", "180", "0", "1", "1", "1 H 01 MIN"}));

  tapButton(*popup->layout()->get("btnStatsSuper"));
  ui->h.advance(100);
  EXPECT_EQ(popup->statisticsMode(), "super");
  EXPECT_EQ(values(), (std::vector<std::string>{"1", "123,456", "9", "2,345,678", "12", "3", "2", "1 MIN"}));
  // A mode without games must give an average of 0 rather than divide by its game count.
  tapButton(*popup->layout()->get("btnStatsFrozen"));
  ui->h.advance(100);
  EXPECT_EQ(values(), (std::vector<std::string>{"0", "0", "0", "0", "0", "0", "0", "0 S"}));
  // Each number stands inside the panel, right-aligned with the others.
  const double right = popup->layout()->get("bg")->contentBounds().xMax;
  for (const char* tab : {"btnStatsClassic", "btnStatsSuper", "btnStatsFrozen"})
    EXPECT_LT(popup->layout()->get(tab)->contentBounds().xMax, right) << tab;

  // A game finished since: the popup opened again reads the file again.
  statistics.addGame(model::Mode::Frozen, 50, 1'000, {});
  statistics.save();
  popup->hide();
  ui->h.advance(700);
  PopupRecords::showRecords();
  ui->h.advance(400);
  // Frozen stood at 0 before, so 1 proves a fresh read. It also shows that reopening did not
  // return to the classic tab, which would give 2.
  EXPECT_EQ(values().front(), "1");
}

TEST_F(PopupRecordsTest, MissingOrDamagedStatisticsShowZeros) {
  const struct {
    const char* name;
    std::optional<std::string> text;
  } cases[] = {
      {"missing", std::nullopt},
      {"not JSON", "{\"warning\": \"x\", \"data\": "},
      {"edited", R"({"warning": "x", "data": "{\"classic\":{\"games\":5}}", "check": "0"})"},
      {"empty", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the previous case wrote. Without it, "missing" would depend on its place in the
    // table.
    std::filesystem::remove(path(Statistics::kFileName));
    // No text leaves the file absent, while an empty string writes a file of zero length; both
    // must be survived.
    if (c.text) write(Statistics::kFileName, *c.text);
    PopupRecords::showRecords();
    ui->h.advance(400);
    auto popup = PopupRecords::current();
    ASSERT_TRUE(popup->isOpen());
    for (const char* mode : {"classic", "super", "frozen"}) {
      popup->selectStatistics(mode);
      EXPECT_EQ(values(), (std::vector<std::string>{"0", "0", "0", "0", "0", "0", "0", "0 S"})) << mode;
    }
    // The file is read on opening, so each case has to close the popup before the next one can
    // take effect.
    popup->hide();
    ui->h.advance(700);
  }
}

TEST(PlayedText, WholeSecondsMinutesAndHours) {
  // Units are cut, not rounded: 59,999 ms is 59 S and 3,599,999 ms is 59 MIN. Negative time counts
  // as zero. Minutes get two digits only after hours, and hours never turn into days:
  // 360,000,000,000 ms is 100,000 hours, a value that needs more than 32 bits.
  const std::pair<long long, const char*> cases[] = {
      {0, "0 S"},          {-5'000, "0 S"},          {59'999, "59 S"},
      {60'000, "1 MIN"},   {3'599'999, "59 MIN"},    {3'600'000, "1 H 00 MIN"},
      {11'100'000, "3 H 05 MIN"}, {360'000'000'000, "100000 H 00 MIN"},
  };
  for (const auto& [ms, text] : cases) EXPECT_EQ(playedText(ms), text) << ms;
}

TEST_F(PopupRecordsTest, TheReplaysOpenOverTheRecords) {
  PopupRecords::showRecords();
  ui->h.advance(400);
  auto records = PopupRecords::current();
  tapButton(*records->layout()->get("btnReplays"));
  ui->h.advance(400);
  auto list = PopupReplays::current();
  ASSERT_TRUE(list);
  EXPECT_TRUE(list->isOpen());
  EXPECT_EQ(topHidablePopup().get(), static_cast<BackKeyHandler*>(list.get()));
  // The back key closes the list first, then the records.
  EXPECT_TRUE(ui->h.pressBack());
  ui->h.advance(700);
  EXPECT_FALSE(list->isOpen());
  // One key press may close only the topmost popup, so the records must still be open here.
  EXPECT_TRUE(records->isOpen());
  EXPECT_TRUE(ui->h.pressBack());
  ui->h.advance(700);
  EXPECT_FALSE(records->isOpen());
  EXPECT_EQ(ui->sceneBackKeys, 0);
}

TEST_F(PopupRecordsTest, OpeningTwiceShowsItOnce) {
  PopupRecords::showRecords();
  // The second call comes while the popup is still opening and the third when it is fully open.
  // Neither may register it again, or the back key would have to be pressed more than once.
  PopupRecords::showRecords();
  ui->h.advance(400);
  PopupRecords::showRecords();
  ui->h.advance(400);
  EXPECT_EQ(hidablePopups().size(), 1u);
  EXPECT_TRUE(PopupRecords::current()->isVisible());
}

}  // namespace
}  // namespace tintara
