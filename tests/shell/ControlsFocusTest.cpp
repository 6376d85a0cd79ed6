// The focus in menus and popups: screen order, never a covered button, the
// press as a touch (pressed look, sound, action), the focus coming back when a
// popup closes, the ring, and the help pages on Up/Down and Page Up/Down.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/audio/Audio.h"
#include "engine/display/RoundedRect.h"
#include "ingame/MenuIngame.h"
#include "shell/ControlsFixture.h"
#include "shell/HelpScene.h"
#include "shell/MainmenuScene.h"
#include "ui/ActionButton.h"
#include "ui/ScreenInventory.h"

namespace tintara {
namespace {

using controlstest::ControlsGame;

// Keeps the order of the list it is given, since the tests compare that order. An object without a
// name is listed under its class name, so a stray unnamed button shows up in a failed comparison
// as something readable.
std::vector<std::string> namesOf(const std::vector<std::shared_ptr<engine::DisplayObject>>& objects) {
  std::vector<std::string> out;
  for (const auto& o : objects) out.push_back(o->name().empty() ? classNameOf(*o) : o->name());
  return out;
}

// The focus ring on the stage's top layer, or null.
std::shared_ptr<engine::Group> focusRing(ControlsGame& game) {
  auto& top = game.h()->stage().topLayer();
  for (std::size_t i = 0; i < top.numChildren(); ++i)
    if (top.child(i)->name() == "focusRing") return std::dynamic_pointer_cast<engine::Group>(top.child(i));
  return nullptr;
}

// The cast is unchecked and the result is dereferenced at once, so the composer must already hold
// the menu scene: call it after enterMenu().
MainmenuScene& menuOf(ControlsGame& game) {
  return static_cast<MainmenuScene&>(*game.h()->composer().getScene("MainmenuScene"));
}

// One row of the table below: how to reach a screen in a new game, and what the focus should do
// there.
struct Screen {
  const char* name;
  // Must run the clock past the opening of the screen before it returns, because the checks read
  // the focus straight away.
  std::function<void(ControlsGame&)> open;
  std::vector<std::string> order;
  std::string first;  // where the focus starts, when not on the first in order
};

TEST(Focus, EachScreenAndPopupInScreenOrderNeverReachingACoveredButton) {
  // The settings icon in the top corner comes first in screen order; the menu starts on Play.
  const std::vector<std::string> menuButtons = {"btnSettings", "btnPlay", "btnHelp", "btnHighscores",
                                                "btnMoregame", "btnSfx",  "btnBgm"};
  const std::vector<Screen> screens = {
      {"main menu", [](ControlsGame& g) { g.enterMenu(); }, menuButtons, "btnPlay"},
      {"mode popup",
       [](ControlsGame& g) {
         g.enterMenu();
         menuOf(g).popupGameMode()->show();
         g.h().advance(500);
       },
       {"btnClose", "btnClassic", "btnSuper", "btnFrozen"}, "btnClassic"},
      {"quit popup",
       [](ControlsGame& g) {
         g.enterMenu();
         g.h().pressBack();
         g.h().advance(500);
       },
       // A stray Enter keeps the game open.
       {"btnOK", "btnCancel"}, "btnCancel"},
      {"help",
       [](ControlsGame& g) {
         g.enterMenu();
         g.h()->composer().gotoScene("HelpScene", {.effect = "fade", .time = 200});
         g.h().advance(300);
       },
       {"btnExit"}, ""},
      {"pause menu",
       [](ControlsGame& g) {
         auto s = g.play("classic");
         s->showPauseMenu(PauseReason::User);
         g.h().advance(600);
       },
       {"btnResume", "btnMainmenu"}, ""},
  };
  for (const Screen& screen : screens) {
    SCOPED_TRACE(screen.name);
    ControlsGame game;
    screen.open(game);
    EXPECT_EQ(namesOf(Focus::focusable(game.h()->stage())), screen.order);
    const std::string first = screen.first.empty() ? screen.order.front() : screen.first;
    EXPECT_EQ(game.focus(), first) << "where the focus starts";
    // Right walks the order from there and wraps; Left walks it back.
    const auto n = static_cast<long>(screen.order.size());
    const long start = std::find(screen.order.begin(), screen.order.end(), first) - screen.order.begin();
    std::vector<std::string> forward, backward;
    for (long i = 1; i <= n; ++i) forward.push_back(screen.order[static_cast<std::size_t>((start + i) % n)]);
    for (long i = n - 1; i >= 0; --i) backward.push_back(screen.order[static_cast<std::size_t>((start + i) % n)]);
    EXPECT_EQ(game.focusWalk("right", static_cast<int>(n)), forward);
    EXPECT_EQ(game.focusWalk("left", static_cast<int>(n)), backward);
  }
}

TEST(Focus, UpAndDownGoToTheNearestButtonOfTheNextRow) {
  ControlsGame game;
  game.enterMenu();
  // The walks in this test are chained: each starts where the one before ended, the first on
  // btnPlay. Reordering them changes the expected names.
  EXPECT_EQ(game.focusWalk("down", 5),
            (std::vector<std::string>{"btnHelp", "btnHighscores", "btnMoregame", "btnSfx", "btnSettings"}))
      << "down from the bottom row wraps to the top";
  EXPECT_EQ(game.focusWalk("up", 1), (std::vector<std::string>{"btnBgm"})) << "the nearest of the row below the corner";
  // btnBgm and btnSfx share the bottom row, so Left moves between them, and Up from btnSfx then
  // leaves the row for btnMoregame.
  EXPECT_EQ(game.focusWalk("left", 1), (std::vector<std::string>{"btnSfx"}));
  EXPECT_EQ(game.focusWalk("up", 1), (std::vector<std::string>{"btnMoregame"}));
  // The controller's d-pad moves it the same way.
  EXPECT_EQ(game.focusWalk("pad_up", 1), (std::vector<std::string>{"btnHighscores"}));
}

TEST(Focus, EnterPressesLikeAFingerWithThePressedLookAndTheSound) {
  ControlsGame game;
  game.enterMenu();
  auto& h = game.h();
  auto help = menuOf(game).gui()->get<ActionButton>("btnHelp");
  h.press("down");
  ASSERT_EQ(game.focus(), "btnHelp");
  const auto clicks = game.g.plays("click").size();
  h.key("enter", engine::KeyPhase::Down);
  EXPECT_EQ(help->displayState(), "active") << "held down: the pressed look";
  EXPECT_EQ(game.g.plays("click").size(), clicks) << "nothing happens before the release";
  h.advance(100);
  EXPECT_EQ(h->composer().currentSceneName(), "MainmenuScene");
  h.key("enter", engine::KeyPhase::Up);
  EXPECT_EQ(help->displayState(), "normal");
  EXPECT_EQ(game.g.plays("click").size(), clicks + 1);
  h.advance(300);
  EXPECT_EQ(h->composer().currentSceneName(), "HelpScene");

  // Space presses as well, and the controller's A.
  ASSERT_EQ(game.focus(), "btnExit");
  h.press("space");
  h.advance(300);
  EXPECT_EQ(h->composer().currentSceneName(), "MainmenuScene");
  EXPECT_EQ(game.focus(), "btnHelp") << "back on the menu, the focus is where it was";
  h.press("pad_a");
  h.advance(300);
  EXPECT_EQ(h->composer().currentSceneName(), "HelpScene");
}

TEST(Focus, ATextBeingTypedInTakesItsKeysBeforeTheControls) {
  ControlsGame game;
  game.enterMenu();
  auto& h = game.h();
  h.press("down");
  ASSERT_EQ(game.focus(), "btnHelp");
  std::string typed;
  Focus::instance().setTextEntry([&](const engine::KeyEvent& e) {
    if (e.keyName == "back") return false;
    if (e.phase == engine::KeyPhase::Down) typed += e.keyName + " ";
    return true;
  });
  for (const char* key : {"a", "d", "space", "enter", "p"}) h.press(key);
  h.advance(300);
  EXPECT_EQ(typed, "a d space enter p ");
  EXPECT_EQ(game.focus(), "btnHelp") << "the focus neither moved nor pressed";
  EXPECT_EQ(h->composer().currentSceneName(), "MainmenuScene");
  // The typing over, the same keys are the controls' again.
  Focus::instance().setTextEntry(nullptr);
  h.press("d");
  EXPECT_EQ(game.focus(), "btnHighscores");
}

TEST(Focus, AKeyHeldWhenTheWindowLosesItsFocusPressesNothing) {
  ControlsGame game;
  game.enterMenu();
  auto& h = game.h();
  auto play = menuOf(game).gui()->get<ActionButton>("btnPlay");
  h.key("enter", engine::KeyPhase::Down);
  EXPECT_EQ(play->displayState(), "active");
  h.system(engine::SystemEventType::FocusLost);
  EXPECT_EQ(play->displayState(), "normal");
  h.key("enter", engine::KeyPhase::Up);  // what a later release would do
  h.advance(500);
  EXPECT_TRUE(game.dump()["popups"].empty());
  game.tapOn(*play);
  h.advance(500);
  EXPECT_EQ(game.dump()["popups"], engine::Json::array({"PopupGameMode"})) << "the button still answers a finger";
}

TEST(Focus, AClosedPopupGivesTheFocusBackToTheButtonThatOpenedIt) {
  ControlsGame game;
  game.enterMenu();
  auto& h = game.h();
  // Three downs go from btnPlay over btnHelp and btnHighscores to btnMoregame, and three ups
  // return. The focus on btnPlay is then one that keys put there.
  game.focusWalk("down", 3);
  ASSERT_EQ(game.focus(), "btnMoregame");
  h.press("up");
  h.press("up");
  h.press("up");
  ASSERT_EQ(game.focus(), "btnPlay");
  h.press("enter");
  h.advance(500);
  EXPECT_EQ(game.focus(), "btnClassic");
  // Moves on to btnSuper before closing, so the popup is left with its focus away from the button
  // it started on.
  h.press("right");
  h.pressBack();  // the popup answers the back key
  h.advance(700);
  EXPECT_TRUE(game.dump()["popups"].empty());
  EXPECT_EQ(game.focus(), "btnPlay");
}

TEST(Focus, TheRingShowsOnceKeysAreUsedAroundTheFocusedButtonAndNotInPlay) {
  ControlsGame game;
  game.enterMenu();
  auto& h = game.h();
  auto ringOf = [&] { return focusRing(game); };
  h.frames(2);
  EXPECT_TRUE(!ringOf() || !ringOf()->isVisible()) << "a touch player sees no ring";
  h.press("down");
  auto ring = ringOf();
  ASSERT_TRUE(ring && ring->isVisible());
  const engine::Bounds button = menuOf(game).gui()->get("btnHelp")->contentBounds();
  const engine::Bounds around = ring->contentBounds();
  EXPECT_LT(around.xMin, button.xMin);
  EXPECT_GT(around.xMax, button.xMax);
  EXPECT_LT(around.yMin, button.yMin);
  EXPECT_GT(around.yMax, button.yMax);
  // The ring takes no touch: the button under it still answers a finger.
  EXPECT_EQ(namesOf(reachableButtonObjects(h->stage())).size(), 7u);

  game.play("classic");
  h.frames(2);
  EXPECT_FALSE(ring->isVisible()) << "in play the keys aim; there is no focus";
  EXPECT_EQ(game.dump()["focus"], nullptr);
}

// The ring is rounded as the button inside it: a circle around a round icon,
// the slab's corners around a wide button. A finger, the mouse or its wheel
// takes over from the keys and the ring goes until a key is used again.
TEST(Focus, TheRingFollowsTheButtonsShapeAndGoesWhenTheMouseIsUsed) {
  ControlsGame game;
  game.enterMenu();
  auto& h = game.h();
  auto ring = [&] { return focusRing(game); };
  auto shown = [&] { return ring() && ring()->isVisible(); };
  const struct {
    const char* key;
    const char* button;
    bool round;
  } cases[] = {{"down", "btnHelp", false}, {"up", "btnPlay", false}, {"up", "btnSettings", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    h.press(c.key);
    ASSERT_EQ(game.focus(), c.button);
    ASSERT_TRUE(shown());
    ASSERT_EQ(ring()->numChildren(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
      auto band = std::dynamic_pointer_cast<engine::RoundedRect>(ring()->child(i));
      ASSERT_TRUE(band);
      if (c.round) EXPECT_NEAR(band->radius(), band->height() / 2, 1) << "a circle";
      else EXPECT_LT(band->radius(), band->height() / 2 - 4) << "the slab's corners";
      EXPECT_GT(band->radius(), 6);
    }
  }
  // A tap where no button is.
  const engine::Bounds title = menuOf(game).gui()->get("studio_name")->contentBounds();
  h.tap((title.xMin + title.xMax) / 2, (title.yMin + title.yMax) / 2);
  h.frames(1);
  EXPECT_FALSE(shown()) << "a finger took over";
  h.press("down");
  EXPECT_TRUE(shown()) << "a key brings it back";
  h.press("wheeldown");
  h.frames(1);
  EXPECT_FALSE(shown()) << "the mouse wheel took over";
}

// Up and Down move a quarter of the board, a wheel notch an eighth; Page Down
// and Page Up land the next or previous page's title on the board's top.
TEST(Focus, HelpPagesScrollWithUpDownAndPageKeysWithinTheirEnds) {
  ControlsGame game;
  game.enterMenu();
  auto& h = game.h();
  h->composer().gotoScene("HelpScene", {.effect = "fade", .time = 200});
  h.advance(300);
  auto offset = [&] { return game.dump()["pagesOffset"].get<double>(); };
  auto help = std::dynamic_pointer_cast<HelpScene>(h->composer().currentScene());
  ASSERT_TRUE(help);
  NewList& list = *help->listView();
  const auto pages = static_cast<int>(list.datas().size());
  auto rowTop = [&](int page) { return list.datas()[static_cast<std::size_t>(page - 1)]->displayObject->contentBounds().yMin; };
  const double top = offset();
  h.press("up");
  h.advance(200);
  EXPECT_DOUBLE_EQ(offset(), top) << "nothing above the first page";
  h.press("down");
  h.advance(200);
  const double line = top - offset();
  EXPECT_NEAR(line, (list.alignBottom() - list.alignTop()) / 4, 1);
  h.press("wheeldown");
  h.advance(200);
  EXPECT_NEAR(top - offset(), line * 1.5, 1) << "a notch is half a line";
  for (int page = 2; page <= pages; ++page) {
    SCOPED_TRACE(page);
    h.press("pagedown");
    h.advance(200);
    EXPECT_EQ(game.dump()["page"], page);
    if (page < pages) EXPECT_NEAR(rowTop(page), list.alignTop(), 1) << "its title at the board's top";
    else EXPECT_GE(rowTop(page), list.alignTop() - 1) << "the last page rests on the bottom, its title in sight";
  }
  const double bottom = offset();
  h.press("pagedown");
  h.press("down");
  h.advance(200);
  EXPECT_DOUBLE_EQ(offset(), bottom) << "nothing below the last page";
  for (int page = pages - 1; page >= 1; --page) {
    SCOPED_TRACE(page);
    h.press("pageup");
    h.advance(200);
    EXPECT_NEAR(rowTop(page), list.alignTop(), 1);
    EXPECT_EQ(game.dump()["page"], page);
  }
  EXPECT_NEAR(offset(), top, 0.5);
  EXPECT_EQ(h->composer().currentSceneName(), "HelpScene") << "scrolling never pressed the exit";
}

}  // namespace
}  // namespace tintara

namespace tintara {
namespace {

TEST(Focus, AStillScreenAsksForNoFramesAndAPopupComingByItselfGetsTheRing) {
  ControlsGame game(R"({"music": true, "sound": true, "reducedMotion": true})");
  game.enterMenu();
  auto& h = game.h();
  h.advance(2000);
  EXPECT_FALSE(game.controls().wantsFrames()) << "nothing to follow: a still screen stays still";
  h.press("down");
  EXPECT_TRUE(game.controls().wantsFrames());
  h.advance(2000);
  EXPECT_FALSE(game.controls().wantsFrames());
  // A popup that opens without a key (as a result or a notice does) is found by the glance.
  menuOf(game).popupQuitgame()->show();
  h.advance(1000);
  EXPECT_EQ(game.focus(), "btnCancel");
  auto ring = focusRing(game);
  ASSERT_TRUE(ring && ring->isVisible());
  const engine::Bounds cancel = menuOf(game).popupQuitgame()->gui()->get("btnCancel")->contentBounds();
  EXPECT_LT(ring->contentBounds().xMin, cancel.xMin);
  EXPECT_GT(ring->contentBounds().xMax, cancel.xMax);
}

TEST(Focus, AnAlertTakesTheArrowsAndEnterAndNothingBeneathIsPressed) {
  ControlsGame game;
  game.enterMenu();
  auto& h = game.h();
  // Collects each answer, so a second callback for the same alert would show as an extra entry.
  std::vector<int> answers;
  h->alerts().show("Sign in", "Try again?", {"Retry", "Later"},
                   [&](const engine::AlertEvent& e) { answers.push_back(e.index); });
  // One frame is enough for the controls to notice the alert and move the focus onto it.
  h.frames(1);
  EXPECT_EQ(game.focus(), "alertButton1");
  h.press("right");
  EXPECT_EQ(game.focus(), "alertButton2");
  h.press("right");
  EXPECT_EQ(game.focus(), "alertButton1") << "wraps";
  // From button 1 Left wraps back to button 2, and Enter then answers with index 2: the buttons
  // count from 1.
  h.press("left");
  h.press("enter");
  h.advance(500);
  EXPECT_EQ(answers, (std::vector<int>{2}));
  EXPECT_FALSE(h->alerts().isShowing());
  // The focus was on btnPlay before the alert, so an Enter that leaked through would have opened
  // the mode popup.
  EXPECT_TRUE(game.dump()["popups"].empty()) << "the menu's Play was not pressed beneath it";
  EXPECT_EQ(game.focus(), "btnPlay");
}

}  // namespace
}  // namespace tintara
