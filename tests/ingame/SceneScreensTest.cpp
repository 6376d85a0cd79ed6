// The in-game screen at the two design sizes as the player sees it, drawn by
// the software renderer into <build>/screens/ for a look: pops in flight, the
// pause menu, a bonus help, the result with its stamp. Checked where a wrong
// layout would show: everything on the screen, the board inside its frame.
#include <gtest/gtest.h>

#include <filesystem>

#include "SceneFixture.h"
#include "ingame/MenuIngame.h"
#include "ingame/NextColorCell.h"
#include "ingame/PopupBonus.h"
#include "ingame/PopupResult.h"
#include "ingame/ScoreView.h"

namespace tintara {
namespace {

bool onScreen(const engine::Bounds& b, double w, double h) {
  return b.xMin >= -0.5 && b.yMin >= -0.5 && b.xMax <= w + 0.5 && b.yMax <= h + 0.5;
}

TEST(SceneScreens, EachMomentAtBothSizes) {
  struct Size {
    int w, h;
  };
  for (const Size size : {Size{720, 1280}, Size{320, 480}}) {
    SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
    scenetest::SceneEngine e(size.w, size.h);
    const auto dir = std::filesystem::path(std::getenv("TINTARA_TEST_RES")).parent_path() / "screens";
    std::filesystem::create_directories(dir);
    auto shot = [&](const std::string& what) {
      const auto file = dir / ("ingame_" + what + "_" + std::to_string(size.w) + "x" + std::to_string(size.h) + ".png");
      EXPECT_TRUE(e.h.screenshot(file.string())) << file;
    };
    auto s = e.enter("super");
    ASSERT_TRUE(e.settle());
    const engine::Bounds board = s->gameBoard->contentBounds();
    EXPECT_EQ(s->gameBoard->numColumns, 7);
    EXPECT_NEAR(board.xMin, s->gui->get("bg_left")->contentBounds().xMax, 1.0);
    EXPECT_NEAR(board.xMax, s->gui->get("bg_right")->contentBounds().xMin, 1.0) << "seven columns fill the frame";
    for (const engine::Bounds& part : std::vector<engine::Bounds>{s->scoreView->contentBounds(), s->levelView->contentBounds(), s->timerBar->contentBounds(),
                             s->nextColor->contentBounds()}) {
      EXPECT_TRUE(onScreen(part, size.w, size.h));
    }

    engine::Event score;
    score.name = "onScore";
    score.fields = {{"normal", 150}, {"bonus", 60}, {"combo", 20}, {"total", 230}, {"x", board.width() * 0.8}, {"y", 300}};
    s->gameBoard->dispatchEvent(score);
    e.h.advance(450);
    shot("pops");

    s->showPauseMenu("user");
    e.h.advance(400);
    EXPECT_TRUE(onScreen(s->menuIngame->content()->contentBounds(), size.w, size.h));
    shot("pause");
    s->menuIngame->resume();
    e.h.advance(600);

    engine::Event bonus;
    bonus.name = "getBonus";
    bonus.fields = {{"color", "p"}};
    s->gameBoard->dispatchEvent(bonus);
    e.h.advance(500);
    ASSERT_TRUE(s->popupBonus);
    EXPECT_TRUE(onScreen(s->popupBonus->content()->contentBounds(), size.w, size.h));
    shot("bonushelp");
    s->popupBonus->close();
    e.h.advance(500);

    s->gameBoard->setScore(4321);
    s->gameBoard->gameOver();
    e.h.advance(5000);
    ASSERT_TRUE(s->popupResult->finished());
    EXPECT_TRUE(s->popupResult->newRecord()->isVisible()) << "a first score is a record";
    EXPECT_TRUE(onScreen(s->popupResult->content()->contentBounds(), size.w, size.h));
    shot("result");
  }
}

}  // namespace
}  // namespace tintara
