// The pause menu: its two buttons and the back key, each leaving only once the
// menu is fully shown and reporting its choice after the menu has flown out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "IngameUiFixture.h"
#include "ingame/MenuIngame.h"

namespace tintara {
namespace {

// Drives one pause menu through showing, tapping and hiding on a clock that moves only when a test
// advances it. SetUp creates the menu once and appends the name of each event it reports to
// events, so a test that goes round more than once reads or clears that list. shown() must come
// before a tap or back key that should count, because the menu ignores input while it is locked.
class MenuIngameTest : public ::testing::Test {
 public:
  void SetUp() override {
    menu = Popup::create<MenuIngame>();
    for (const char* name : {"onResume", "onQuit"})
      menu->addEventListener(name, [this](const engine::Event& e) { events.push_back(e.name); });
  }
  void shown() {
    menu->show();
    // The 350 ms outlast the fly-in. A failed ASSERT leaves only this helper, so the calling test
    // would still go on.
    ui.advance(350);
    ASSERT_FALSE(menu->locked());
  }
  ingametest::ShippedUi ui;
  std::shared_ptr<MenuIngame> menu;
  std::vector<std::string> events;
};

TEST_F(MenuIngameTest, ButtonsSitAboveAndBelowThePanelCentre) {
  shown();
  const engine::Bounds panel = menu->panel()->contentBounds();
  const engine::Bounds resume = menu->btnResume()->contentBounds();
  const engine::Bounds quit = menu->btnMainmenu()->contentBounds();
  EXPECT_NEAR((panel.xMin + panel.xMax) / 2, 360, 1);
  EXPECT_NEAR((panel.yMin + panel.yMax) / 2, 640, 1);
  const double h = resume.height();
  // The centres lie 1.5 heights apart, which leaves half a height free. With h = 80 they are at
  // 580 and 700, and the gap runs from 620 to 660.
  EXPECT_NEAR((resume.yMin + resume.yMax) / 2, 640 - 0.75 * h, 1);
  EXPECT_NEAR((quit.yMin + quit.yMax) / 2, 640 + 0.75 * h, 1);
  EXPECT_LT(resume.yMax, quit.yMin) << "the buttons do not overlap";
  EXPECT_TRUE(panel.contains(resume.xMin, resume.yMin) && panel.contains(quit.xMax, quit.yMax));
}

TEST_F(MenuIngameTest, EachWayOutHidesFirstThenReports) {
  struct Case {
    const char* how;
    std::function<void(MenuIngameTest&)> act;
    const char* event;
  };
  const std::vector<Case> cases = {
      {"resume button", [](MenuIngameTest& t) { t.ui.tapOn(*t.menu->btnResume()); }, "onResume"},
      {"main-menu button", [](MenuIngameTest& t) { t.ui.tapOn(*t.menu->btnMainmenu()); }, "onQuit"},
      {"back key", [](MenuIngameTest& t) { t.ui.h.pressBack(); }, "onResume"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    // The same menu serves all three cases, so the previous case's report has to go first.
    events.clear();
    shown();
    // The cast to the base class makes both sides the same pointer type before the addresses are
    // compared.
    ASSERT_EQ(topHidablePopup().get(), static_cast<BackKeyHandler*>(menu.get()));
    c.act(*this);
    EXPECT_TRUE(events.empty()) << "reported before the menu has gone";
    EXPECT_FALSE(topHidablePopup()) << "the menu leaves the back-key stack as it starts hiding";
    ui.advance(550);
    EXPECT_EQ(events, std::vector<std::string>{c.event});
    EXPECT_FALSE(menu->isVisible());
  }
  EXPECT_EQ(ui.sceneBackKeys, 0);
}

TEST_F(MenuIngameTest, TheBackKeyDuringTheFlightGoesToTheScene) {
  menu->show();
  ui.advance(100);
  ui.h.pressBack();
  ui.tapOn(*menu->btnMainmenu());
  // 400 ms in all, so the menu is fully shown by now. The early tap was dropped, not kept for
  // later.
  ui.advance(300);
  EXPECT_EQ(ui.sceneBackKeys, 1);
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(menu->isVisible());
  // And while it flies out.
  menu->resume();
  ui.advance(100);
  ui.h.pressBack();
  // 600 ms after resume() the menu has gone, and the back key pressed on the way out has added no
  // second report.
  ui.advance(500);
  EXPECT_EQ(ui.sceneBackKeys, 2);
  EXPECT_EQ(events, std::vector<std::string>{"onResume"});
}

TEST_F(MenuIngameTest, TheMenuIsReusedForManyPauses) {
  for (int i = 0; i < 3; ++i) {
    shown();
    ui.tapOn(*menu->btnResume());
    ui.advance(550);
  }
  EXPECT_EQ(events, std::vector<std::string>(3, "onResume"));
  EXPECT_EQ(menu->className(), "MenuIngame");
}

}  // namespace
}  // namespace tintara
