/*
 * Opens the help scene the way a player does and checks its layout, its scrolling and the ways out
 * of it. A HelpVisit starts a game at a given screen size and enters the menu; a tap on the help
 * button then changes the scene, and the simulated clock has to run past the fade before the scene
 * is at rest. The layout tests read positions back from the live display objects and compare them
 * with the board's own bounds, so they hold for several screen sizes. The back tests instead step
 * into the middle of a scene change, where input must be swallowed.
 */
#include "shell/HelpScene.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>

#include "shell/MainmenuScene.h"
#include "shell/ShellFixture.h"

namespace tintara {
namespace {

using shelltest::ShellGame;

// The menu entered, then the help scene reached through its button.
struct HelpVisit {
  // The clock runs 20 ms after the menu is requested, so that a test can use menu() and tap its
  // buttons as soon as the visit is built.
  explicit HelpVisit(int width = 720, int height = 1280) : g(width, height) {
    g.h->composer().gotoScene("MainmenuScene", {.params = {{"start", true}}});
    g.h.advance(20);
  }
  // The 250 ms outlast the fade: 50 ms after the tap the scene is still locked, by 250 ms it is
  // not. Tests that need the locked phase tap the button themselves.
  void openHelp() {
    g.tapCentre(*menu().gui()->get("btnHelp"));
    g.h.advance(250);
  }
  MainmenuScene& menu() { return static_cast<MainmenuScene&>(*g.h->composer().getScene("MainmenuScene")); }
  // Gives null when the composer has no help scene, which is how a removed scene is recognised.
  // The result shares ownership, so a test that keeps it also keeps the scene object alive after
  // the composer has let go.
  std::shared_ptr<HelpScene> help() {
    return std::static_pointer_cast<HelpScene>(g.h->composer().getScene("HelpScene"));
  }
  ShellGame g;
};

TEST(HelpLayout, PagesTakeTheirShareOfTheBoardWhicheverSideLimitsIt) {
  // The pair 720x1280 and 720x960 differ in height alone: the tall screen runs out of width first,
  // the short one out of height.
  const struct {
    int w, h;
    bool widthLimits;
  } cases[] = {{720, 1280, true}, {720, 960, false}, {320, 480, true}, {600, 700, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    HelpVisit v(c.w, c.h);
    v.openHelp();
    auto help = v.help();
    ASSERT_TRUE(help);
    const engine::Bounds exit = help->exitButton()->contentBounds();
    const auto& board = *help->board();
    // The board gives up one exit button's width across but two button heights down, since it is
    // centred and the strip at the bottom needs an equal one at the top. The smaller quotient is
    // the scale at which both fit.
    const double byWidth = (c.w - exit.width()) / board.width();
    const double byHeight = (c.h - 2 * exit.height()) / board.height();
    // Makes sure each case really reaches the side it stands for; otherwise a changed board size
    // could leave one branch untested while the minimum below still agreed.
    EXPECT_EQ(byWidth < byHeight, c.widthLimits);
    EXPECT_DOUBLE_EQ(help->boardScale(), std::min(byWidth, byHeight));
    EXPECT_DOUBLE_EQ(board.xScale(), help->boardScale());
    EXPECT_DOUBLE_EQ(board.yScale(), help->boardScale());

    ASSERT_EQ(help->listView()->renderedCount(), 5) << "every page is built at once";
    for (int i = 1; i <= 4; ++i) {
      // Pages are counted from 1 and the list's data from 0. The page itself is the first child of
      // its row, and its scale is checked there.
      auto row = help->listView()->datas()[i - 1]->displayObject;
      ASSERT_TRUE(row);
      auto page = static_cast<engine::Group&>(*row).child(0);
      // A page keeps a fixed ratio to the board: a board scale of 1.4 would give a page scale of
      // 1.4 * 0.65 / 0.7 = 1.3.
      EXPECT_DOUBLE_EQ(page->xScale(), help->boardScale() * 0.65 / 0.7) << "page " << i;
      EXPECT_DOUBLE_EQ(page->yScale(), help->boardScale() * 0.65 / 0.7) << "page " << i;
    }
    // Pages follow each other without space, the first at the board's top.
    const engine::Bounds b = board.contentBounds();
    EXPECT_NEAR(help->listView()->datas()[0]->displayObject->contentBounds().yMin, b.yMin, 0.01);
    for (int i = 2; i <= 4; ++i)
      EXPECT_NEAR(help->listView()->datas()[i - 1]->displayObject->contentBounds().yMin,
                  help->listView()->datas()[i - 2]->displayObject->contentBounds().yMax, 0.01);

    // Board centred, title midway above it, exit in the bottom-left corner.
    EXPECT_NEAR((b.xMin + b.xMax) / 2, c.w / 2.0, 0.01);
    EXPECT_NEAR((b.yMin + b.yMax) / 2, c.h / 2.0, 0.01);
    EXPECT_NEAR(exit.xMin, 0, 0.01);
    EXPECT_NEAR(exit.yMax, c.h, 0.01);
    EXPECT_EQ(help->view().children().back().get(), help->exitButton().get()) << "above everything";
  }
}

TEST(HelpLayout, NothingOfThePagesShowsOutsideTheBoard) {
  HelpVisit v;
  v.openHelp();
  auto help = v.help();
  // The clip lies a little inside the board on each side, by an amount that follows the device
  // scale: at a scale of 0.5 it would be 2.5.
  const double inset = 5 * device().deviceScale;
  const engine::Bounds board = help->board()->contentBounds();
  const auto clip = help->listView()->maskContentBounds();
  ASSERT_TRUE(clip);
  EXPECT_NEAR(clip->xMin, board.xMin + inset, 0.01);
  EXPECT_NEAR(clip->xMax, board.xMax - inset, 0.01);
  EXPECT_NEAR(clip->yMin, board.yMin + inset, 0.01);
  EXPECT_NEAR(clip->yMax, board.yMax - inset, 0.01);

  // The pages run far below the board; drawn with and without them, the screen
  // differs only inside the clip.
  auto grab = [&] {
    // The frame must be drawn anew before reading, or the second grab would not show the hidden
    // list. Each surface belongs to the caller and is freed after the comparison.
    v.g.h->render();
    return v.g.h->renderer()->readPixels();
  };
  SDL_Surface* with = grab();
  help->listView()->setVisible(false);
  SDL_Surface* without = grab();
  ASSERT_TRUE(with && without);
  int outside = 0, inside = 0;
  for (int y = 0; y < with->h; ++y) {
    // The pitch counts bytes while the pointer steps over four-byte pixels, hence the division.
    // Going by pitch rather than width keeps the rows right if they are padded; an unpadded row of
    // 720 pixels has a pitch of 2880 and steps by 720.
    const auto* a = static_cast<const std::uint32_t*>(with->pixels) + y * with->pitch / 4;
    const auto* b = static_cast<const std::uint32_t*>(without->pixels) + y * without->pitch / 4;
    for (int x = 0; x < with->w; ++x) {
      if (a[x] == b[x]) continue;
      // A pixel is judged by its centre, so pixel 10 counts as 10.5, and one that the clip's edge
      // cuts falls on the side where its middle lies.
      if (clip->contains(x + 0.5, y + 0.5)) ++inside;
      else ++outside;
    }
  }
  SDL_FreeSurface(with);
  SDL_FreeSurface(without);
  // Without this the test would also pass if the pages were not drawn at all, because two equal
  // pictures have no difference outside either.
  EXPECT_GT(inside, 1000) << "the pages are drawn";
  EXPECT_EQ(outside, 0);
}

TEST(HelpLayout, PagesSpringBackToTheBoardsEdges) {
  HelpVisit v;
  v.openHelp();
  auto help = v.help();
  const engine::Bounds board = help->board()->contentBounds();
  const auto& rows = help->listView()->datas();
  // Both edges are measured at each call, as the rows move between the checks.
  auto firstTop = [&] { return rows.front()->displayObject->contentBounds().yMin; };
  auto lastBottom = [&] { return rows.back()->displayObject->contentBounds().yMax; };
  const double x = board.xMin + board.width() / 2;

  // Pulled down past the first page, it comes back to the board's top.
  v.g.h.drag(x, board.yMin + 100, x, board.yMin + 400, 300);
  // Right after the finger lifts the first page is still well below the edge, which shows that the
  // later return is the spring's work and not a drag that had no effect.
  EXPECT_GT(firstTop(), board.yMin + 50);
  v.g.h.advance(1500);
  EXPECT_NEAR(firstTop(), board.yMin, 0.5);

  // Pushed far up, the last page comes to rest on the board's bottom.
  for (int i = 0; i < 6; ++i) {
    // One push is shorter than the board, so it takes several to get through the list; the 3000 ms
    // afterwards leave time for the last glide and the spring.
    v.g.h.drag(x, board.yMax - 50, x, board.yMin + 50, 200);
    v.g.h.advance(100);
  }
  v.g.h.advance(3000);
  EXPECT_NEAR(lastBottom(), board.yMax, 0.5);
  EXPECT_EQ(v.g.h->composer().currentSceneName(), "HelpScene") << "dragging is not a tap on anything";
}

// A swipe comes to rest on a page, its title at the board's top, whichever page
// is nearest when the glide ends; the dots under the board light that page.
TEST(HelpLayout, ASwipeSettlesOnTheNearestPageAndTheDotsFollow) {
  for (const auto& size : {std::pair{720, 1280}, std::pair{320, 480}, std::pair{1080, 1920}}) {
    SCOPED_TRACE(std::to_string(size.first) + "x" + std::to_string(size.second));
    HelpVisit v(size.first, size.second);
    v.openHelp();
    auto help = v.help();
    NewList& list = *help->listView();
    const auto& rows = list.datas();
    const double top = list.alignTop(), view = list.alignBottom() - list.alignTop();
    auto rowTop = [&](std::size_t i) { return rows[i]->displayObject->contentBounds().yMin; };
    // Collects the indices of all lit dots, not just the first, so that two dots lit at once would
    // fail the comparison with a single page.
    auto lit = [&] {
      std::vector<int> out;
      for (std::size_t i = 0; i < help->pageDots().size(); ++i)
        if (help->pageDots()[i]->fillColor().g > 0.7) out.push_back(static_cast<int>(i));
      return out;
    };
    ASSERT_EQ(help->pageDots().size(), rows.size());
    EXPECT_EQ(lit(), std::vector<int>{0});
    for (const auto& dot : help->pageDots()) {
      EXPECT_GT(dot->contentBounds().yMin, help->board()->contentBounds().yMax) << "under the board";
      EXPECT_LT(dot->contentBounds().yMax, size.second);
    }
    const double x = help->board()->contentBounds().xMin + 40;
    // Each swipe starts from the page the one before it left. The expected pages match the start
    // page plus the share, rounded: 0 + 0.3 gives 0, 0 + 0.7 gives 1, 1 + 0.4 gives 1, 1 + 0.55
    // gives 2 and 2 - 0.8 gives 1.
    const struct {
      double share;  // of the board the finger moves up, slowly
      std::size_t page;
    } swipes[] = {{0.3, 0}, {0.7, 1}, {0.4, 1}, {0.55, 2}, {-0.8, 1}};
    for (const auto& swipe : swipes) {
      SCOPED_TRACE(swipe.share);
      // The start point keeps the whole stroke on the board: the 0.7 swipe goes from 0.9 of the
      // view up to 0.2, the -0.8 one from 0.05 down to 0.85.
      const double from = swipe.share > 0 ? top + 0.9 * view : top + 0.05 * view;
      v.g.h.drag(x, from, x, from - swipe.share * view, 1500);
      v.g.h.advance(2000);
      EXPECT_NEAR(rowTop(swipe.page), top, 1) << "the page's title at the board's top";
      EXPECT_EQ(help->page(), static_cast<int>(swipe.page));
      EXPECT_EQ(lit(), std::vector<int>{static_cast<int>(swipe.page)});
    }
  }
}

TEST(HelpBack, TwoQuickBackKeysMakeOneSceneChange) {
  HelpVisit v;
  v.g.tapCentre(*v.menu().gui()->get("btnHelp"));
  // Touch is switched off after the tap, so the later check proves that entering the scene
  // switches it on again.
  enableTouch(false);
  v.g.h.advance(250);
  auto help = v.help();
  ASSERT_TRUE(help);
  EXPECT_FALSE(help->locked());
  EXPECT_FALSE(isTouchBlocked()) << "entering lets touches through";
  // The menu's music serves as a counter of menu entries: one more play after going back means one
  // entry, two would mean that both keys changed the scene.
  const std::size_t menuEntries = v.g.plays("bgmmainmenu").size();

  EXPECT_TRUE(v.g.h.pressBack());
  EXPECT_TRUE(help->locked());
  v.g.h.advance(50);
  EXPECT_TRUE(v.g.h.pressBack()) << "swallowed, still reported as handled";
  v.g.h.advance(300);
  EXPECT_EQ(v.g.h->composer().currentSceneName(), "MainmenuScene");
  EXPECT_EQ(v.g.plays("bgmmainmenu").size(), menuEntries + 1) << "the menu was entered once";
  EXPECT_FALSE(v.g.h->composer().getScene("HelpScene")) << "removed once left";
  // The pointer held here keeps the scene object readable although the composer has dropped it, so
  // its view can be seen to be destroyed.
  EXPECT_TRUE(help->view().isDestroyed());
  EXPECT_FALSE(v.menu().popupQuitgame()->isVisible()) << "the second key never reached the menu";
}

TEST(HelpBack, BackKeyWhileFadingInIsSwallowed) {
  HelpVisit v;
  v.g.tapCentre(*v.menu().gui()->get("btnHelp"));
  v.g.h.advance(50);
  ASSERT_TRUE(v.help());
  EXPECT_TRUE(v.help()->locked());
  EXPECT_TRUE(v.g.h.pressBack());
  v.g.h.advance(300);
  EXPECT_EQ(v.g.h->composer().currentSceneName(), "HelpScene");
}

TEST(HelpBack, ExitButtonGoesBackAndEachVisitBuildsTheSceneAnew) {
  HelpVisit v;
  v.openHelp();
  // A weak pointer, because a shared one held by the test would itself keep the scene alive and
  // hide a leftover owner elsewhere.
  std::weak_ptr<HelpScene> first = v.help();
  ASSERT_TRUE(v.g.tapCentre(*v.help()->exitButton()));
  v.g.h.advance(300);
  EXPECT_EQ(v.g.h->composer().currentSceneName(), "MainmenuScene");
  EXPECT_TRUE(first.expired());
  EXPECT_GT(v.menu().bg()->streakCount(), 0u) << "the wallpaper runs again";

  v.openHelp();
  ASSERT_TRUE(v.help());
  EXPECT_FALSE(v.help()->locked());
  EXPECT_EQ(v.help()->listView()->renderedCount(), 5);
}

}  // namespace
}  // namespace tintara
