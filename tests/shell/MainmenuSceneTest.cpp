#include "shell/MainmenuScene.h"

#include <gtest/gtest.h>

#include "gameNetwork/FakeServices.h"
#include "gameNetwork/GameNetworkFunction.h"
#include "persistence/GameConfig.h"
#include "shell/ShellFixture.h"
#include "ui/ActionButton.h"
#include "ui/ScreenInventory.h"
#include "ui/ToggleButton.h"

namespace tintara {
namespace {

using shelltest::ShellGame;

class MenuTest : public ::testing::Test {
 protected:
  explicit MenuTest(const std::string& settingText = "") : g(720, 1280, settingText) {}

  // The loading scene's jump, then the menu has been entered.
  void enterMenu() {
    g.h->composer().gotoScene("MainmenuScene", {.params = {{"start", true}}});
    g.h.advance(20);
  }
  MainmenuScene& menu() {
    return static_cast<MainmenuScene&>(*g.h->composer().getScene("MainmenuScene"));
  }
  void tap(const std::string& layoutName) { ASSERT_TRUE(g.tapCentre(*menu().gui()->get(layoutName))); }
  // Through the mode popup into a game, and back as the game scene goes back.
  void playAndReturn() {
    tap("btnPlay");
    g.h.advance(400);
    ASSERT_TRUE(g.tapCentre(*menu().popupGameMode()->modeButton("classic")));
    g.h.advance(800);
    ASSERT_EQ(g.h->composer().currentSceneName(), "IngameScene");
    g.h->composer().gotoScene("MainmenuScene", {.effect = "fade", .time = 200, .params = {{"from", "game"}}});
    g.h.advance(300);
  }
  std::size_t eventsOf(const std::string& category) const {
    std::size_t n = 0;
    for (const auto& e : g.analytics()) n += e.category == category;
    return n;
  }

  ShellGame g;
};

class MenuWithMusicOff : public MenuTest {
 protected:
  MenuWithMusicOff() : MenuTest(R"({"music": false, "sound": true})") {}
};

TEST_F(MenuTest, TitleSitsMidwayAboveThePlayButtonOverTheWallpaper) {
  enterMenu();
  const auto title = menu().gui()->get("game_title")->contentBounds();
  const auto play = menu().gui()->get("btnPlay")->contentBounds();
  EXPECT_NEAR((title.yMin + title.yMax) / 2, play.yMin / 2, 0.01);
  // The wallpaper is behind everything, centred, and covers the screen.
  EXPECT_EQ(menu().view().child(0).get(), menu().bg().get());
  const auto bg = menu().bg()->bg()->contentBounds();
  EXPECT_LE(bg.xMin, 0);
  EXPECT_LE(bg.yMin, 0);
  EXPECT_GE(bg.xMax, 720);
  EXPECT_GE(bg.yMax, 1280);
  EXPECT_NEAR((bg.xMin + bg.xMax) / 2, 360, 0.01);
  EXPECT_NEAR((bg.yMin + bg.yMax) / 2, 640, 0.01);
}

TEST_F(MenuTest, MusicRestartsOnEveryVisit) {
  enterMenu();
  ASSERT_EQ(g.plays("bgmmainmenu").size(), 1u);
  EXPECT_EQ(g.plays("bgmmainmenu")[0].channel, SoundManager::kMusicChannel);
  playAndReturn();
  EXPECT_EQ(g.plays("bgmmainmenu").size(), 2u);
}

TEST_F(MenuWithMusicOff, StaysSilentAcrossVisitsUntilMusicIsSwitchedOn) {
  enterMenu();
  EXPECT_FALSE(menu().gui()->get<ToggleButton>("btnBgm")->isActive());
  playAndReturn();
  EXPECT_TRUE(g.plays("bgmmainmenu").empty());

  tap("btnBgm");
  ASSERT_EQ(g.plays("bgmmainmenu").size(), 1u);
  EXPECT_TRUE(g.h->audio().isChannelActive(SoundManager::kMusicChannel));
  EXPECT_DOUBLE_EQ(g.h->audio().getVolume(SoundManager::kMusicChannel), 1);
}

TEST_F(MenuTest, MusicOffAndOnAgainWhilePlayingDoesNotRestartIt) {
  enterMenu();
  ASSERT_EQ(g.plays("bgmmainmenu").size(), 1u);
  tap("btnBgm");
  EXPECT_DOUBLE_EQ(g.h->audio().getVolume(SoundManager::kMusicChannel), 0);
  EXPECT_TRUE(g.h->audio().isChannelActive(SoundManager::kMusicChannel)) << "muted, not stopped";
  g.h.advance(100);
  tap("btnBgm");
  EXPECT_DOUBLE_EQ(g.h->audio().getVolume(SoundManager::kMusicChannel), 1);
  const auto plays = g.plays("bgmmainmenu");
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_FALSE(plays[0].stopMs.has_value());
}

TEST_F(MenuTest, SoundSwitchSilencesEffects) {
  enterMenu();
  tap("btnSfx");
  EXPECT_FALSE(SoundManager::isSoundEnabled());
  EXPECT_DOUBLE_EQ(g.h->audio().getVolume(2), 0);
  g.h->audio().clearRecording();
  tap("btnMoregame");  // any button: its click stays silent
  EXPECT_TRUE(g.plays("click").empty());
  tap("btnSfx");
  EXPECT_TRUE(SoundManager::isSoundEnabled());
  EXPECT_DOUBLE_EQ(g.h->audio().getVolume(2), 1);
  g.h->audio().clearRecording();
  tap("btnMoregame");
  EXPECT_EQ(g.plays("click").size(), 1u);
}

TEST_F(MenuTest, ToggledSwitchesAreWrittenOnceWhenTheMenuIsLeft) {
  enterMenu();
  const std::string before = g.readFile("setting");
  tap("btnSfx");
  tap("btnBgm");
  EXPECT_TRUE(menu().settingChanged());
  EXPECT_EQ(g.readFile("setting"), before) << "in memory only while on the menu";

  playAndReturn();
  const auto written = nlohmann::json::parse(g.readFile("setting"));
  EXPECT_EQ(written.value("sound", true), false);
  EXPECT_EQ(written.value("music", true), false);
  EXPECT_FALSE(menu().settingChanged());

  // Leaving again with nothing changed writes nothing.
  g.writeFile("setting", "marker");
  playAndReturn();
  EXPECT_EQ(g.readFile("setting"), "marker");
}

TEST_F(MenuTest, ASwitchToggledBeforeLeavingTheApplicationIsKept) {
  enum class Leave { QuitPopupOk, WindowClosed, Background };
  const std::pair<Leave, const char*> cases[] = {
      {Leave::Background, "sent to the background"},
      {Leave::WindowClosed, "window closed"},
      {Leave::QuitPopupOk, "quit popup OK"},
  };
  enterMenu();
  bool music = true;
  for (const auto& [how, name] : cases) {
    SCOPED_TRACE(name);
    tap("btnBgm");
    music = !music;
    switch (how) {
      case Leave::QuitPopupOk:
        g.h.pressBack();
        g.h.advance(400);
        ASSERT_TRUE(g.tapCentre(*menu().popupQuitgame()->gui()->get("btnOK")));
        g.h.advance(600);
        EXPECT_TRUE(g.h->exitRequested());
        break;
      case Leave::WindowClosed: g.h.system(engine::SystemEventType::Exit); break;
      case Leave::Background:
        g.h.system(engine::SystemEventType::Suspend);
        g.h.system(engine::SystemEventType::Resume);
        break;
    }
    const auto written = nlohmann::json::parse(g.readFile("setting"));
    EXPECT_EQ(written.value("music", !music), music);
  }
}

TEST_F(MenuTest, BackKeyOpensTheQuitPopupAndASecondOneClosesIt) {
  enterMenu();
  EXPECT_TRUE(g.h.pressBack());
  g.h.advance(400);
  auto quit = menu().popupQuitgame();
  ASSERT_TRUE(quit->isVisible());
  EXPECT_FALSE(quit->locked());
  EXPECT_EQ(topHidablePopup().get(), static_cast<BackKeyHandler*>(quit.get()));

  EXPECT_TRUE(g.h.pressBack());
  g.h.advance(600);
  EXPECT_FALSE(quit->isVisible());
  EXPECT_FALSE(g.h->exitRequested());
  EXPECT_EQ(g.h->composer().currentSceneName(), "MainmenuScene");
}

TEST_F(MenuTest, CancelResumesAndOkEndsTheRunWithStatusZero) {
  enterMenu();
  auto quit = menu().popupQuitgame();
  g.h.pressBack();
  g.h.advance(400);
  ASSERT_TRUE(g.tapCentre(*quit->gui()->get("btnCancel")));
  g.h.advance(600);
  EXPECT_FALSE(quit->isVisible());
  EXPECT_FALSE(g.h->exitRequested());

  g.h.pressBack();
  g.h.advance(400);
  ASSERT_TRUE(g.tapCentre(*quit->gui()->get("btnOK")));
  g.h.advance(450);
  EXPECT_FALSE(g.h->exitRequested()) << "only once the popup has flown out";
  g.h.advance(100);
  EXPECT_TRUE(g.h->exitRequested());
  EXPECT_EQ(g.h->exitStatus(), 0);
}

TEST_F(MenuTest, BackKeyOnTheModePopupHidesItAndStartsNoGame) {
  enterMenu();
  tap("btnPlay");
  g.h.advance(400);
  auto modes = menu().popupGameMode();
  ASSERT_FALSE(modes->locked());
  g.h.pressBack();
  g.h.advance(2000);
  EXPECT_FALSE(modes->isVisible());
  EXPECT_FALSE(menu().popupQuitgame()->isVisible());
  EXPECT_EQ(g.h->composer().currentSceneName(), "MainmenuScene");
  EXPECT_EQ(g.game, nullptr);
  EXPECT_EQ(eventsOf("Select Mode"), 0u);
}

TEST_F(MenuTest, BackKeyWhileTheModePopupFliesInOpensTheQuitPopupOverIt) {
  enterMenu();
  tap("btnPlay");
  g.h.advance(100);
  ASSERT_TRUE(menu().popupGameMode()->locked()) << "still flying in";
  g.h.pressBack();
  g.h.advance(400);
  EXPECT_TRUE(menu().popupGameMode()->isVisible());
  EXPECT_TRUE(menu().popupQuitgame()->isVisible());
  EXPECT_EQ(topHidablePopup().get(), static_cast<BackKeyHandler*>(menu().popupQuitgame().get()));
  // The next back key closes the quit popup first, then the mode popup.
  g.h.pressBack();
  g.h.advance(600);
  EXPECT_FALSE(menu().popupQuitgame()->isVisible());
  EXPECT_TRUE(menu().popupGameMode()->isVisible());
  g.h.pressBack();
  g.h.advance(600);
  EXPECT_FALSE(menu().popupGameMode()->isVisible());
  EXPECT_FALSE(g.h->exitRequested());
}

TEST_F(MenuTest, EachModeFliesThePopupOutThenReportsThenFadesIntoTheGame) {
  for (const std::string mode : {"classic", "super", "frozen"}) {
    SCOPED_TRACE(mode);
    ShellGame::loadCatalogue();
    if (g.h->composer().currentSceneName() != "MainmenuScene") {
      g.h->composer().removeScene("IngameScene");
      g.game.reset();
      enterMenu();
    }
    tap("btnPlay");
    g.h.advance(400);
    const std::size_t reported = eventsOf("Select Mode");
    ASSERT_TRUE(g.tapCentre(*menu().popupGameMode()->modeButton(mode)));
    g.h.advance(480);
    EXPECT_TRUE(menu().popupGameMode()->isVisible()) << "still flying out";
    EXPECT_EQ(eventsOf("Select Mode"), reported);
    EXPECT_FALSE(g.h->composer().isChanging());
    g.h.advance(40);
    EXPECT_FALSE(menu().popupGameMode()->isVisible());
    ASSERT_EQ(eventsOf("Select Mode"), reported + 1);
    const AnalyticsEvent& e = g.analytics().back();
    EXPECT_EQ(e.action, mode);
    EXPECT_EQ(e.label, "Quillon");
    EXPECT_TRUE(g.h->composer().isChanging()) << "a fade, not a cut";
    g.h.advance(220);
    ASSERT_NE(g.game, nullptr);
    ASSERT_EQ(g.game->shownWith.size(), 1u);
    EXPECT_EQ(g.game->shownWith[0].value("mode", ""), mode);
  }
}

TEST_F(MenuTest, FrozenButtonSitsAtItsPlaceholder) {
  enterMenu();
  auto popup = menu().popupGameMode();
  const auto holder = popup->gui()->rect("frozenHolder");
  ASSERT_TRUE(holder);
  const auto corner = popup->gui()->localToContent(holder->x, holder->y);
  const auto b = popup->frozenButton()->contentBounds();
  EXPECT_NEAR(b.xMin, corner.x, 0.01);
  EXPECT_NEAR(b.yMin, corner.y, 0.01);
  EXPECT_EQ(popup->frozenButton()->parent(), popup->gui().get());
}

TEST_F(MenuTest, MoreGamesOpensTheWebLinkOfThisPlatformOnly) {
  enterMenu();
  tap("btnMoregame");
  ASSERT_EQ(g.h->system().openedURLs().size(), 1u);
  EXPECT_EQ(g.h->system().openedURLs()[0], gameConfig().moreGamesDesktop);
  EXPECT_EQ(eventsOf("More game"), 1u);

  const std::string saved = gameConfig().moreGamesDesktop;
  for (const char* link : {"file:///etc/passwd", "javascript:alert(1)", "market://search?q=pub:x", ""}) {
    gameConfig().moreGamesDesktop = link;
    tap("btnMoregame");
  }
  gameConfig().moreGamesDesktop = saved;
  EXPECT_EQ(g.h->system().openedURLs().size(), 1u) << "a link that is not a web page is never opened";
}

TEST(MoreGamesLink, ChosenByPlatformAndStore) {
  const GameConfig& c = gameConfig();
  const struct {
    const char* platform;
    const char* store;
    std::string expected;
  } cases[] = {
      {"Android", "amazon", c.moreGamesAmazon},       {"Android", "google", c.moreGamesGooglePlay},
      {"Android", "none", c.moreGamesGooglePlay},     {"iPhone OS", "apple", c.moreGamesAppStore},
      {"Linux", "none", c.moreGamesDesktop},          {"Linux", "amazon", c.moreGamesDesktop},
  };
  for (const auto& t : cases)
    EXPECT_EQ(MainmenuScene::moreGamesLink(t.platform, t.store), t.expected) << t.platform << " " << t.store;
}

class MenuOnAndroid : public MenuTest {
 protected:
  MenuOnAndroid() { GameNetworkFunction::install(games, true); }
  std::shared_ptr<test::FakeGamesService> games = std::make_shared<test::FakeGamesService>();
};

TEST_F(MenuOnAndroid, EachVisitSignsInUntilItSucceedsThenSyncsTheScores) {
  enterMenu();
  ASSERT_EQ(games->inits.size(), 1u);
  playAndReturn();
  EXPECT_TRUE(games->loads.empty());
  games->signIn();
  EXPECT_TRUE(GameNetworkFunction::isConnect());
  EXPECT_EQ(games->loads.size(), 3u) << "each mode's score read back";
  EXPECT_TRUE(games->shownLeaderboards.empty()) << "an entry only syncs";
}

TEST_F(MenuOnAndroid, LeaderboardButtonSignsInFirstThenShowsTheBoards) {
  enterMenu();
  tap("btnHighscores");
  ASSERT_EQ(eventsOf("Show Leaderboard"), 1u);
  EXPECT_EQ(g.analytics().back().action, "Not Connected");
  EXPECT_EQ(g.analytics().back().label, "Quillon");
  EXPECT_TRUE(games->shownLeaderboards.empty());
  games->signIn();
  EXPECT_EQ(games->loads.size(), 3u);
  ASSERT_EQ(games->shownLeaderboards.size(), 1u);

  tap("btnHighscores");
  EXPECT_EQ(g.analytics().back().action, "Connected");
  EXPECT_EQ(games->shownLeaderboards.size(), 2u);
  EXPECT_EQ(games->loads.size(), 3u) << "signed in: straight to the boards";
}

TEST_F(MenuTest, LeaderboardButtonOnTheDesktopShowsTheLocalRecords) {
  enterMenu();
  tap("btnHighscores");
  g.h.advance(600);
  EXPECT_EQ(g.analytics().back().action, "Not Connected");
  EXPECT_EQ(popupsOnScreen(g.h->stage()), nlohmann::json::array({"PopupRecords"}));
}

TEST_F(MenuTest, HelpButtonFadesToTheHelpScene) {
  if (!g.h->composer().hasScene("HelpScene")) GTEST_SKIP() << "no help scene";
  enterMenu();
  tap("btnHelp");
  EXPECT_TRUE(g.h->composer().isChanging());
  g.h.advance(220);
  EXPECT_EQ(g.h->composer().currentSceneName(), "HelpScene");
  EXPECT_EQ(menu().bg()->streakCount(), 0u) << "the wallpaper stops once the menu has gone";
}

TEST_F(MenuTest, TheBackgroundPictureIsLetGoWhileTheMenuIsAwayAndBackBeforeItShows) {
  if (!g.h->composer().hasScene("HelpScene")) GTEST_SKIP() << "no help scene";
  enterMenu();
  const engine::Bounds before = menu().bg()->bg()->contentBounds();
  tap("btnHelp");
  g.h.advance(220);
  ASSERT_EQ(g.h->composer().currentSceneName(), "HelpScene");
  EXPECT_EQ(menu().bg()->bg(), nullptr);
  g.h->composer().gotoScene("MainmenuScene");
  ASSERT_NE(menu().bg()->bg(), nullptr) << "no background as the menu comes back";
  EXPECT_EQ(menu().bg()->child(0).get(), menu().bg()->bg().get()) << "the background is under the streaks";
  const engine::Bounds after = menu().bg()->bg()->contentBounds();
  EXPECT_DOUBLE_EQ(after.xMin, before.xMin);
  EXPECT_DOUBLE_EQ(after.yMin, before.yMin);
  EXPECT_DOUBLE_EQ(after.xMax, before.xMax);
  EXPECT_DOUBLE_EQ(after.yMax, before.yMax);
}

TEST_F(MenuTest, DumpListsTheMenuAndItsPopups) {
  enterMenu();
  auto names = [](const nlohmann::json& buttons) {
    std::set<std::string> out;
    for (const auto& b : buttons) out.insert(b.value("name", ""));
    return out;
  };
  auto menuButtons = names(reachableButtons(g.h->stage()));
  for (const char* b : {"btnPlay", "btnHelp", "btnHighscores", "btnMoregame", "btnSfx", "btnBgm"})
    EXPECT_TRUE(menuButtons.count(b)) << b;
  EXPECT_TRUE(menu().dumpState().contains("settingChanged"));

  tap("btnPlay");
  g.h.advance(400);
  EXPECT_EQ(popupsOnScreen(g.h->stage()), nlohmann::json::array({"PopupGameMode"}));
  auto popupButtons = names(reachableButtons(g.h->stage()));
  EXPECT_EQ(popupButtons, (std::set<std::string>{"btnClassic", "btnSuper", "btnFrozen"}));
}

}  // namespace
}  // namespace tintara
