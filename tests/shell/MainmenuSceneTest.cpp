/*
 * Plays the main menu on the headless engine as a user would: it taps buttons found by their
 * layout names, presses the back key, advances the clock and then checks scenes, popups, sounds,
 * saved files, analytics events and opened links. MenuTest owns the game, and its subclasses vary
 * the saved settings or add a games service before the menu is entered. Waiting times matter
 * throughout, because a popup is locked while it flies in and acts on a choice after it has flown
 * out. Tests that change the shared device or configuration data put the old values back.
 */
#include "shell/MainmenuScene.h"

#include <gtest/gtest.h>

#include "gameNetwork/FakeServices.h"
#include "gameNetwork/GameNetworkFunction.h"
#include "gameNetwork/PopupRecords.h"
#include "ingame/Notification.h"
#include "persistence/GameConfig.h"
#include "persistence/SettingManager.h"
#include "shell/ShellFixture.h"
#include "ui/ActionButton.h"
#include "ui/ScreenInventory.h"
#include "ui/ToggleButton.h"

namespace tintara {
namespace {

using shelltest::ShellGame;

// Each test gets its own ShellGame, so settings files, recorded sounds and analytics start afresh.
// The setting text goes to ShellGame's constructor, so a subclass that needs other settings has to
// pass them up from its own.
class MenuTest : public ::testing::Test {
 protected:
  explicit MenuTest(const std::string& settingText = "") : g(720, 1280, settingText) {}

  // The loading scene's jump, then the menu has been entered.
  void enterMenu() {
    // A plain jump without an effect, with the same parameter that the loading scene passes;
    // playAndReturn comes back by a fade instead.
    g.h->composer().gotoScene("MainmenuScene", {.params = {{"start", true}}});
    g.h.advance(20);
  }
  // Looks the scene up on each call, because a test that removes it gets a new object on the next
  // entry. A reference kept across a removal would dangle.
  MainmenuScene& menu() {
    return static_cast<MainmenuScene&>(*g.h->composer().getScene("MainmenuScene"));
  }
  // The assertion ends this helper and not the calling test, which goes on with a failure already
  // recorded.
  void tap(const std::string& layoutName) { ASSERT_TRUE(g.tapCentre(*menu().gui()->get(layoutName))); }
  // Through the mode popup into a game, and back as the game scene goes back.
  void playAndReturn() {
    tap("btnPlay");
    // The popup needs this time to fly in before its buttons can be tapped.
    g.h.advance(400);
    ASSERT_TRUE(g.tapCentre(*menu().popupGameMode()->modeButton("classic")));
    // Covers the popup flying out, about 500 ms, and the fade into the game, about 200 ms.
    g.h.advance(800);
    ASSERT_EQ(g.h->composer().currentSceneName(), "IngameScene");
    g.h->composer().gotoScene("MainmenuScene", {.effect = "fade", .time = 200, .params = {{"from", "game"}}});
    g.h.advance(300);
  }
  // Counts all events of the category since the game was made, so a test that makes several
  // compares with an earlier count.
  std::size_t eventsOf(const std::string& category) const {
    std::size_t n = 0;
    for (const auto& e : g.analytics()) n += e.category == category;
    return n;
  }

  ShellGame g;
};

class MenuWithMusicOff : public MenuTest {
 protected:
  // The settings have to be there before the game starts, which is why they are handed to the base
  // constructor and not set in a test body.
  MenuWithMusicOff() : MenuTest(R"({"music": false, "sound": true})") {}
};

TEST_F(MenuTest, TitleSitsMidwayAboveThePlayButtonOverTheWallpaper) {
  enterMenu();
  const auto title = menu().gui()->get("game_title")->contentBounds();
  const auto play = menu().gui()->get("btnPlay")->contentBounds();
  // Halfway between the top of the screen at 0 and the top edge of the button is half of that
  // edge: a button starting at 700 puts the title's middle at 350.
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

// The recording keeps plays from earlier visits, so the second visit is seen as a second entry in
// it.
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

  // Nothing has been played on either visit, so switching the music on has to start it and not
  // just raise the volume of its channel.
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
  // Still the one play and without a stop time: the switch changes the volume of the running
  // music, which therefore goes on from where it is.
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_FALSE(plays[0].stopMs.has_value());
}

TEST_F(MenuTest, SoundSwitchSilencesEffects) {
  enterMenu();
  tap("btnSfx");
  EXPECT_FALSE(SoundManager::isSoundEnabled());
  EXPECT_DOUBLE_EQ(g.h->audio().getVolume(2), 0);
  // Emptied so that the next count covers only the tap that follows, not the click of the switch
  // itself.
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
  // The fallback of true is the opposite of what is expected, so a key missing from the file fails
  // the check as well.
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
  // The quit popup comes last, because its OK asks the engine to exit; the other two ways leave
  // the menu in use for the next case.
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
    // Flipped along with the switch, so the expected value goes false, true, false. Each case
    // therefore needs a write of its own, and the value left by the case before cannot pass.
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
        // Resumed so that the next case starts from a running application.
        g.h.system(engine::SystemEventType::Resume);
        break;
    }
    const auto written = nlohmann::json::parse(g.readFile("setting"));
    // The fallback is the wrong value on purpose: a file without the key fails.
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
  // Cast to the base class so that both sides are pointers of the same type and compare as the
  // same object.
  EXPECT_EQ(topHidablePopup().get(), static_cast<BackKeyHandler*>(quit.get()));

  // The second key goes to the popup, now on top, and not to the menu, which would open it again.
  EXPECT_TRUE(g.h.pressBack());
  g.h.advance(600);
  EXPECT_FALSE(quit->isVisible());
  EXPECT_FALSE(g.h->exitRequested());
  EXPECT_EQ(g.h->composer().currentSceneName(), "MainmenuScene");
}

// A browser's page: the tab is closed by the browser, so the back key opens no
// quit popup; "More games" shows only with an address to open.
TEST_F(MenuTest, InABrowserNoQuitPopupAndMoreGamesOnlyWithAnAddress) {
  // Platform name and link are shared by the whole process, so they are saved here and put back
  // after the loop for later tests.
  const std::string platform = device().platformName;
  const std::string link = gameConfig().moreGamesWeb;
  for (const std::string& address : {std::string(), std::string("https://games.example.org/")}) {
    SCOPED_TRACE(address);
    device().platformName = "Emscripten";
    gameConfig().moreGamesWeb = address;
    // Removes the menu so that entering it builds a new one under the platform and address just
    // set.
    g.h->composer().removeScene("MainmenuScene");
    enterMenu();
    g.h.advance(600);
    EXPECT_EQ(menu().gui()->get("btnMoregame")->isVisible(), !address.empty());
    // The key still counts as handled although no popup opens, and no exit is requested.
    EXPECT_TRUE(g.h.pressBack());
    g.h.advance(400);
    EXPECT_FALSE(menu().popupQuitgame()->isVisible());
    EXPECT_FALSE(g.h->exitRequested());
  }
  device().platformName = platform;
  gameConfig().moreGamesWeb = link;
}

// The settings file may name the link on any platform; an empty one hides the button.
TEST_F(MenuTest, TheSettingsNameTheMoreGamesLink) {
  // Set before the menu is first made, so the scene is built with the empty link.
  SettingManager::instance().set(MainmenuScene::kMoreGamesSetting, "");
  enterMenu();
  g.h.advance(600);
  EXPECT_FALSE(menu().gui()->get("btnMoregame")->isVisible());
  SettingManager::instance().set(MainmenuScene::kMoreGamesSetting, "https://games.example.org/more");
  // The scene is made again so that it meets the new setting, which is then the address the button
  // opens.
  g.h->composer().removeScene("MainmenuScene");
  enterMenu();
  g.h.advance(600);
  ASSERT_TRUE(menu().gui()->get("btnMoregame")->isVisible());
  tap("btnMoregame");
  ASSERT_FALSE(g.h->system().openedURLs().empty());
  EXPECT_EQ(g.h->system().openedURLs().back(), "https://games.example.org/more");
}

TEST_F(MenuTest, CancelResumesAndOkEndsTheRunWithStatusZero) {
  enterMenu();
  // The same popup object serves both openings, so a cancelled one has to be usable again.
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
  // The exit comes between 450 and 550 ms after the tap: the popup flies out first, and the
  // request follows when it has gone.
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
  // Must be unlocked here: while the popup is still flying in, the back key opens the quit popup
  // instead.
  ASSERT_FALSE(modes->locked());
  g.h.pressBack();
  // Far longer than the 700 ms or so that flying out and fading into a game take, so a game
  // started by mistake would have shown.
  g.h.advance(2000);
  EXPECT_FALSE(modes->isVisible());
  EXPECT_FALSE(menu().popupQuitgame()->isVisible());
  EXPECT_EQ(g.h->composer().currentSceneName(), "MainmenuScene");
  EXPECT_EQ(g.game, nullptr);
  EXPECT_EQ(eventsOf("Select Mode"), 0u);
}

// The close button and a tap beside the popup hide it as the back key does:
// no mode, no game. A tap on the panel itself, or beside it while it still
// flies in, leaves it open.
TEST_F(MenuTest, TheModePopupClosesByItsButtonOrATapBesideItAndChoosesNothing) {
  enterMenu();
  auto modes = menu().popupGameMode();
  const struct {
    const char* way;
    bool closes;
  } cases[] = {{"close button", true}, {"beside", true}, {"on the panel", false}, {"beside while flying in", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.way);
    tap("btnPlay");
    // After 100 ms the popup is still locked; after 400 ms it has come to rest and takes taps.
    g.h.advance(std::string(c.way).find("flying") != std::string::npos ? 100 : 400);
    // Both tap points come from these bounds. Halfway between the panel's left edge and the
    // classic button is on the panel but on no button; half of the panel's left edge is beside it,
    // so a panel starting at 60 is missed at x = 30.
    const engine::Bounds panel = modes->content()->contentBounds();
    const engine::Bounds line = modes->gui()->get("btnClassic")->contentBounds();
    const std::string way = c.way;
    if (way == "close button") ASSERT_TRUE(g.tapCentre(*modes->gui()->get("btnClose")));
    else if (way == "on the panel") g.h.tap((panel.xMin + line.xMin) / 2, (line.yMin + line.yMax) / 2);
    else g.h.tap(panel.xMin / 2, 640);
    g.h.advance(1500);
    EXPECT_EQ(modes->isVisible(), !c.closes);
    EXPECT_EQ(g.h->composer().currentSceneName(), "MainmenuScene");
    EXPECT_EQ(g.game, nullptr);
    EXPECT_EQ(eventsOf("Select Mode"), 0u);
    // The cases that leave the popup open close it by the back key, so that the next one starts
    // from the bare menu.
    if (modes->isVisible()) {
      g.h.pressBack();
      g.h.advance(1000);
    }
    ASSERT_FALSE(modes->isVisible());
  }
}

// Each mode says in one line what it adds, on the panel, between its button and the next.
TEST_F(MenuTest, TheModePopupSaysALineAboutEachMode) {
  enterMenu();
  auto modes = menu().popupGameMode();
  tap("btnPlay");
  g.h.advance(400);
  const engine::Bounds panel = modes->gui()->get("bg")->contentBounds();
  const char* const order[] = {"classic", "super", "frozen"};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(order[i]);
    std::shared_ptr<engine::Text> text;
    // The texts are found by name among the direct children, "classicLine" for the classic mode,
    // because the mode buttons are there too.
    for (const auto& child : modes->gui()->children())
      if (auto t = std::dynamic_pointer_cast<engine::Text>(child); t && t->name() == std::string(order[i]) + "Line")
        text = t;
    ASSERT_TRUE(text);
    EXPECT_FALSE(text->text().empty());
    const engine::Bounds b = text->contentBounds();
    EXPECT_GE(b.xMin, panel.xMin + 10);
    EXPECT_LE(b.xMax, panel.xMax - 10);
    EXPECT_GE(b.yMin, modes->modeButton(order[i])->contentBounds().yMax - 1) << "under its button";
    // The lower limit is the top of the next mode's button, or the bottom of the panel for the
    // last mode, which has none after it.
    const double below = i < 2 ? modes->modeButton(order[i + 1])->contentBounds().yMin : panel.yMax;
    EXPECT_LE(b.yMax, below);
  }
}

TEST_F(MenuTest, BackKeyWhileTheModePopupFliesInOpensTheQuitPopupOverIt) {
  enterMenu();
  tap("btnPlay");
  g.h.advance(100);
  // A locked popup is passed over by the back key, which therefore reaches the menu and opens the
  // quit popup.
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
    // From the second mode on, the last round ended in the game. That scene and the recorded game
    // are dropped, so the next game is new and has been shown once.
    if (g.h->composer().currentSceneName() != "MainmenuScene") {
      g.h->composer().removeScene("IngameScene");
      g.game.reset();
      enterMenu();
    }
    tap("btnPlay");
    g.h.advance(400);
    // Earlier rounds have reported too, so the count is compared with this one: 0, 1, then 2.
    const std::size_t reported = eventsOf("Select Mode");
    ASSERT_TRUE(g.tapCentre(*menu().popupGameMode()->modeButton(mode)));
    // The popup takes about 500 ms to fly out, so 480 is just before its end and the 40 that
    // follow pass it. Report and fade must both wait for that moment.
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
    // A little more than the fade of 200 ms, after which the game has been entered with the chosen
    // mode.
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
  // The placeholder is given in the layout's own coordinates, so its corner is converted to screen
  // coordinates before it is compared with the button's bounds.
  const auto corner = popup->gui()->localToContent(holder->x, holder->y);
  const auto b = popup->frozenButton()->contentBounds();
  EXPECT_NEAR(b.xMin, corner.x, 0.01);
  EXPECT_NEAR(b.yMin, corner.y, 0.01);
  // As a child of the layout, the button flies in and out with the popup.
  EXPECT_EQ(popup->frozenButton()->parent(), popup->gui().get());
}

TEST_F(MenuTest, MoreGamesOpensTheWebLinkOfThisPlatformOnly) {
  enterMenu();
  tap("btnMoregame");
  ASSERT_EQ(g.h->system().openedURLs().size(), 1u);
  EXPECT_EQ(g.h->system().openedURLs()[0], gameConfig().moreGamesDesktop);
  EXPECT_EQ(eventsOf("More game"), 1u);

  const std::string saved = gameConfig().moreGamesDesktop;
  // None of these is a web page address: a local file, a script, a store scheme and an empty link.
  // Tapping must leave the list of opened links at the one entry from before.
  for (const char* link : {"file:///etc/passwd", "javascript:alert(1)", "market://search?q=pub:x", ""}) {
    gameConfig().moreGamesDesktop = link;
    tap("btnMoregame");
  }
  // Put back before the check, since the configuration is shared with the tests that follow.
  gameConfig().moreGamesDesktop = saved;
  EXPECT_EQ(g.h->system().openedURLs().size(), 1u) << "a link that is not a web page is never opened";
}

// The store matters only on Android, where amazon has its own link and the other two stores listed
// lead to Google Play. Linux gives the desktop link even with the amazon store.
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
      {"Emscripten", "none", c.moreGamesWeb},
  };
  for (const auto& t : cases)
    EXPECT_EQ(MainmenuScene::moreGamesLink(t.platform, t.store), t.expected) << t.platform << " " << t.store;
}

class MenuOnAndroid : public MenuTest {
 protected:
  // Runs after the game has been made and before a test enters the menu, so the first entry
  // already finds the service. The `games` member is initialised before this body, although it is
  // declared below it.
  MenuOnAndroid() { GameNetworkFunction::install(games, true); }
  std::shared_ptr<test::FakeGamesService> games = std::make_shared<test::FakeGamesService>();
};

TEST_F(MenuOnAndroid, EachVisitSignsInUntilItSucceedsThenSyncsTheScores) {
  enterMenu();
  ASSERT_EQ(games->inits.size(), 1u);
  playAndReturn();
  // Two visits have passed but the fake has not answered yet, so no score may have been asked for.
  EXPECT_TRUE(games->loads.empty());
  // The fake reports success only now, which sets off the sync: one load for each of the three
  // modes.
  games->signIn();
  EXPECT_TRUE(GameNetworkFunction::isConnect());
  EXPECT_EQ(games->loads.size(), 3u) << "each mode's score read back";
  EXPECT_TRUE(games->shownLeaderboards.empty()) << "an entry only syncs";
}

TEST_F(MenuOnAndroid, LeaderboardButtonSignsInFirstThenShowsTheBoards) {
  enterMenu();
  tap("btnHighscores");
  ASSERT_EQ(eventsOf("Show Leaderboard"), 1u);
  // The event tells the state at the moment of the tap, before the sign-in that the tap itself
  // starts.
  EXPECT_EQ(g.analytics().back().action, "Not Connected");
  EXPECT_EQ(g.analytics().back().label, "Quillon");
  EXPECT_TRUE(games->shownLeaderboards.empty());
  // Signing in finishes what the tap began: the scores are synced and then the boards are shown,
  // without a second tap.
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
  // Compared with the whole list, so no other popup may be on screen beside the records.
  EXPECT_EQ(popupsOnScreen(g.h->stage()), nlohmann::json::array({"PopupRecords"}));
}

// The mode and records popups come to rest below the title, not across it,
// while they fit on the screen there.
TEST(MenuPopups, TheModeAndRecordsPopupsStayClearOfTheTitle) {
  // The sizes differ in shape as well as in scale: 640x960 and 320x480 are 2:3, the others 9:16,
  // which leaves less height below the title on the first two.
  for (const auto& size : {std::pair{640, 960}, std::pair{720, 1280}, std::pair{320, 480}, std::pair{360, 640},
                           std::pair{1080, 1920}}) {
    SCOPED_TRACE(std::to_string(size.first) + "x" + std::to_string(size.second));
    shelltest::ShellGame g(size.first, size.second);
    g.h->composer().gotoScene("MainmenuScene", {.params = {{"start", true}}});
    g.h.advance(20);
    auto& menu = static_cast<MainmenuScene&>(*g.h->composer().getScene("MainmenuScene"));
    // The lower edge of the title, which the top of both popups must stay below; the lower edge of
    // the screen bounds them from the other side.
    const double title = menu.gui()->get("game_title")->contentBounds().yMax;
    ASSERT_TRUE(g.tapCentre(*menu.gui()->get("btnPlay")));
    g.h.advance(600);
    const engine::Bounds modes = menu.popupGameMode()->content()->contentBounds();
    EXPECT_GT(modes.yMin, title) << "the mode popup";
    EXPECT_LE(modes.yMax, size.second);
    // Closes the mode popup and waits until it is away, as the button for the records lies on the
    // menu behind it.
    g.h.pressBack();
    g.h.advance(1000);
    ASSERT_TRUE(g.tapCentre(*menu.gui()->get("btnHighscores")));
    g.h.advance(600);
    auto records = PopupRecords::current();
    ASSERT_TRUE(records);
    const engine::Bounds box = records->content()->contentBounds();
    EXPECT_GT(box.yMin, title) << "the records popup";
    EXPECT_LE(box.yMax, size.second);
  }
}

TEST_F(MenuTest, HelpButtonFadesToTheHelpScene) {
  if (!g.h->composer().hasScene("HelpScene")) GTEST_SKIP() << "no help scene";
  enterMenu();
  tap("btnHelp");
  EXPECT_TRUE(g.h->composer().isChanging());
  g.h.advance(220);
  EXPECT_EQ(g.h->composer().currentSceneName(), "HelpScene");
  // The composer still keeps the menu after it has been left, so its wallpaper can be asked.
  EXPECT_EQ(menu().bg()->streakCount(), 0u) << "the wallpaper stops once the menu has gone";
}

TEST_F(MenuTest, TheBackgroundPictureIsLetGoWhileTheMenuIsAwayAndBackBeforeItShows) {
  if (!g.h->composer().hasScene("HelpScene")) GTEST_SKIP() << "no help scene";
  enterMenu();
  const engine::Bounds before = menu().bg()->bg()->contentBounds();
  tap("btnHelp");
  g.h.advance(220);
  ASSERT_EQ(g.h->composer().currentSceneName(), "HelpScene");
  // Only the picture is released; the scene and its background object stay, and the return has to
  // load it again.
  EXPECT_EQ(menu().bg()->bg(), nullptr);
  g.h->composer().gotoScene("MainmenuScene");
  // Checked with no frame run since the jump: a picture loaded any later would let the menu show
  // without its background.
  ASSERT_NE(menu().bg()->bg(), nullptr) << "no background as the menu comes back";
  EXPECT_EQ(menu().bg()->child(0).get(), menu().bg()->bg().get()) << "the background is under the streaks";
  const engine::Bounds after = menu().bg()->bg()->contentBounds();
  // The new picture must be placed and scaled as the first one was, or the background would jump
  // after a visit to another scene.
  EXPECT_DOUBLE_EQ(after.xMin, before.xMin);
  EXPECT_DOUBLE_EQ(after.yMin, before.yMin);
  EXPECT_DOUBLE_EQ(after.xMax, before.xMax);
  EXPECT_DOUBLE_EQ(after.yMax, before.yMax);
}

TEST_F(MenuTest, DumpListsTheMenuAndItsPopups) {
  enterMenu();
  // Collected into a set, so neither the order of the buttons nor a repeated name matters.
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
  // An exact match, unlike the check on the menu: the menu's own buttons must not be reachable
  // while the popup is open.
  EXPECT_EQ(popupButtons, (std::set<std::string>{"btnClassic", "btnSuper", "btnFrozen", "btnClose"}));
}

}  // namespace
}  // namespace tintara

namespace tintara {
namespace {

// A data folder found unusable at start is told in the menu, once per run.
TEST_F(MenuTest, AnUnusableDataFolderIsToldOnceInTheMenu) {
  // Noted before the menu exists; the first entry then picks it up and shows the notice.
  noteDataFolderProblem("/srv/games", "the disk is read-only");
  enterMenu();
  auto notice = Notification::current();
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->options().message, "Tintara cannot save anything in /srv/games: the disk is read-only.");
  g.h.advance(600);
  ASSERT_TRUE(g.tapCentre(*notice->btnOK()));
  // Gives the notice time to go away, so that it does not cover the play button that playAndReturn
  // taps next.
  g.h.advance(600);
  playAndReturn();
  EXPECT_FALSE(Notification::current()) << "not told again";
}

}  // namespace
}  // namespace tintara
