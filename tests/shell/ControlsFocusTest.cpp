// The focus in menus and popups: screen order, never a covered button, the
// press as a touch (pressed look, sound, action), the focus coming back when a
// popup closes, the ring, and the help pages on Up/Down and Page Up/Down.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/audio/Audio.h"
#include "ingame/MenuIngame.h"
#include "shell/ControlsFixture.h"
#include "shell/HelpScene.h"
#include "shell/MainmenuScene.h"
#include "ui/ActionButton.h"
#include "ui/ScreenInventory.h"

namespace tintara {
namespace {

using controlstest::ControlsGame;

std::vector<std::string> namesOf(const std::vector<std::shared_ptr<engine::DisplayObject>>& objects) {
  std::vector<std::string> out;
  for (const auto& o : objects) out.push_back(o->name().empty() ? classNameOf(*o) : o->name());
  return out;
}

MainmenuScene& menuOf(ControlsGame& game) {
  return static_cast<MainmenuScene&>(*game.h()->composer().getScene("MainmenuScene"));
}

struct Screen {
  const char* name;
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
       {"btnClassic", "btnSuper", "btnFrozen"}, ""},
      {"quit popup",
       [](ControlsGame& g) {
         g.enterMenu();
         g.h().pressBack();
         g.h().advance(500);
       },
       {"btnOK", "btnCancel"}, ""},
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
         s->showPauseMenu("user");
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
  EXPECT_EQ(game.focusWalk("down", 5),
            (std::vector<std::string>{"btnHelp", "btnHighscores", "btnMoregame", "btnSfx", "btnSettings"}))
      << "down from the bottom row wraps to the top";
  EXPECT_EQ(game.focusWalk("up", 1), (std::vector<std::string>{"btnBgm"})) << "the nearest of the row below the corner";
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
  h.key("enter", "down");
  EXPECT_EQ(help->displayState(), "active") << "held down: the pressed look";
  EXPECT_EQ(game.g.plays("click").size(), clicks) << "nothing happens before the release";
  h.advance(100);
  EXPECT_EQ(h->composer().currentSceneName(), "MainmenuScene");
  h.key("enter", "up");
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
    if (e.phase == "down") typed += e.keyName + " ";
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
  h.key("enter", "down");
  EXPECT_EQ(play->displayState(), "active");
  h.system(engine::SystemEventType::FocusLost);
  EXPECT_EQ(play->displayState(), "normal");
  h.key("enter", "up");  // what a later release would do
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
  game.focusWalk("down", 3);
  ASSERT_EQ(game.focus(), "btnMoregame");
  h.press("up");
  h.press("up");
  h.press("up");
  ASSERT_EQ(game.focus(), "btnPlay");
  h.press("enter");
  h.advance(500);
  EXPECT_EQ(game.focus(), "btnClassic");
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
  auto ringOf = [&]() -> std::shared_ptr<engine::DisplayObject> {
    auto& top = h->stage().topLayer();
    for (std::size_t i = 0; i < top.numChildren(); ++i)
      if (top.child(i)->name() == "focusRing") return top.child(i);
    return nullptr;
  };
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

TEST(Focus, HelpPagesScrollWithUpDownAndPageKeysWithinTheirEnds) {
  ControlsGame game;
  game.enterMenu();
  auto& h = game.h();
  h->composer().gotoScene("HelpScene", {.effect = "fade", .time = 200});
  h.advance(300);
  auto offset = [&] { return game.dump()["pagesOffset"].get<double>(); };
  const double top = offset();
  h.press("up");
  h.advance(200);
  EXPECT_DOUBLE_EQ(offset(), top) << "nothing above the first page";
  h.press("down");
  h.advance(200);
  const double line = top - offset();
  EXPECT_GT(line, 0);
  h.press("pagedown");
  h.advance(200);
  EXPECT_NEAR(top - offset(), line * 5, 1) << "a page is four lines";
  for (int i = 0; i < 10; ++i) h.press("pagedown");
  h.advance(200);
  const double bottom = offset();
  h.press("down");
  h.advance(200);
  EXPECT_DOUBLE_EQ(offset(), bottom) << "nothing below the last page";
  EXPECT_LT(bottom, top - line * 4) << "more than a board of pages";
  h.press("pageup");
  h.advance(200);
  EXPECT_NEAR(offset(), bottom + line * 4, 1);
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
  EXPECT_EQ(game.focus(), "btnOK");
  auto& top = h->stage().topLayer();
  std::shared_ptr<engine::DisplayObject> ring;
  for (std::size_t i = 0; i < top.numChildren(); ++i)
    if (top.child(i)->name() == "focusRing") ring = top.child(i);
  ASSERT_TRUE(ring && ring->isVisible());
  const engine::Bounds ok = menuOf(game).popupQuitgame()->gui()->get("btnOK")->contentBounds();
  EXPECT_LT(ring->contentBounds().xMin, ok.xMin);
  EXPECT_GT(ring->contentBounds().xMax, ok.xMax);
}

TEST(Focus, AnAlertTakesTheArrowsAndEnterAndNothingBeneathIsPressed) {
  ControlsGame game;
  game.enterMenu();
  auto& h = game.h();
  std::vector<int> answers;
  h->alerts().show("Sign in", "Try again?", {"Retry", "Later"},
                   [&](const engine::AlertEvent& e) { answers.push_back(e.index); });
  h.frames(1);
  EXPECT_EQ(game.focus(), "alertButton1");
  h.press("right");
  EXPECT_EQ(game.focus(), "alertButton2");
  h.press("right");
  EXPECT_EQ(game.focus(), "alertButton1") << "wraps";
  h.press("left");
  h.press("enter");
  h.advance(500);
  EXPECT_EQ(answers, (std::vector<int>{2}));
  EXPECT_FALSE(h->alerts().isShowing());
  EXPECT_TRUE(game.dump()["popups"].empty()) << "the menu's Play was not pressed beneath it";
  EXPECT_EQ(game.focus(), "btnPlay");
}

}  // namespace
}  // namespace tintara
