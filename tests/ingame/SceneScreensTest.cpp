// The in-game screen at the two design sizes as the player sees it, drawn by
// the software renderer into <build>/screens/ for a look: pops in flight, the
// pause menu, a bonus help, a toast and a notice, the result with its stamp.
// Checked where a wrong layout would show: everything on the screen, the board
// inside its frame with no dark line between its rows, the toast's rounded
// corners over the board.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "TestOutput.h"
#include "SceneFixture.h"
#include "ingame/PopPlacement.h"
#include "ingame/ScoreEffects.h"
#include "ingame/MenuIngame.h"
#include "ingame/ModeLabel.h"
#include "ingame/Notification.h"
#include "ingame/NextColorCell.h"
#include "ingame/PopupBonus.h"
#include "ingame/PopupResult.h"
#include "ingame/RateReminder.h"
#include "ingame/ScoreView.h"
#include "ui/PopupStyle.h"
#include "ui/Toast.h"

namespace tintara {
namespace {

bool onScreen(const engine::Bounds& b, double w, double h) {
  return b.xMin >= -0.5 && b.yMin >= -0.5 && b.xMax <= w + 0.5 && b.yMax <= h + 0.5;
}

// The frame as drawn now, read back from the software renderer.
struct Frame {
  explicit Frame(engine::Engine& engine) {
    engine.render();
    surface.reset(engine.renderer()->readPixels());
  }
  std::uint32_t at(int x, int y) const {
    return reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(surface->pixels) +
                                                  y * surface->pitch)[x];
  }
  int sum(int x, int y) const {  // r + g + b
    const auto p = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(surface->pixels) +
                                                          y * surface->pitch)[x];
    return static_cast<int>(((p >> 16) & 0xff) + ((p >> 8) & 0xff) + (p & 0xff));
  }
  std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface{nullptr, SDL_FreeSurface};
};

// The dark navy of the popups' panels (dimmed or not): blue leads, nothing bright.
bool isPanelNavy(const Frame& f, int x, int y) {
  const std::uint32_t p = f.at(x, y);
  const int r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
  return b > r + 15 && b > g + 10 && r < 60 && b < 110;
}

// Lines of the board's inside where most pixels are (near) black: a gap between rows.
std::vector<int> darkLines(const Frame& f, const engine::Bounds& board) {
  std::vector<int> out;
  const int w = f.surface->w, h = f.surface->h;
  const int x0 = std::max(0, static_cast<int>(board.xMin) + 2), x1 = std::min(w, static_cast<int>(board.xMax) - 2);
  const int y1 = std::min(h, static_cast<int>(board.yMax) - 2);
  for (int y = std::max(0, static_cast<int>(board.yMin) + 2); y < y1; ++y) {
    int dark = 0;
    for (int x = x0; x < x1; ++x) dark += f.sum(x, y) < 30;
    if (2 * dark > x1 - x0) out.push_back(y);
  }
  return out;
}

TEST(SceneScreens, EachMomentAtBothSizes) {
  struct Size {
    int w, h;
  };
  for (const Size size : {Size{720, 1280}, Size{320, 480}, Size{1080, 1920}}) {
    SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
    scenetest::SceneEngine e(size.w, size.h);
    const auto dir = test::outputRoot() / "screens";
    std::filesystem::create_directories(dir);
    auto shot = [&](const std::string& what) {
      const auto file = dir / ("ingame_" + what + "_" + std::to_string(size.w) + "x" + std::to_string(size.h) + ".png");
      EXPECT_TRUE(e.h.screenshot(file.string())) << file;
    };
    auto s = e.enter("super");
    ASSERT_TRUE(e.settle());
    const engine::Bounds board = s->gameBoard->contentBounds();
    EXPECT_EQ(s->gameBoard->numColumns(), 7);
    EXPECT_EQ(darkLines(Frame(e.h.engine()), board), std::vector<int>{}) << "rows meet without a gap";
    EXPECT_NEAR(board.xMin, s->gui->get("bg_left")->contentBounds().xMax, 1.0);
    EXPECT_NEAR(board.xMax, s->gui->get("bg_right")->contentBounds().xMin, 1.0) << "seven columns fill the frame";
    for (const engine::Bounds& part : std::vector<engine::Bounds>{s->scoreView->contentBounds(), s->levelView->contentBounds(), s->timerBar->contentBounds(),
                             s->nextColor->contentBounds()}) {
      EXPECT_TRUE(onScreen(part, size.w, size.h));
    }

    // The play screen says which mode it plays, in the band under the heads-up's left corner.
    {
      std::shared_ptr<engine::Text> name;
      for (const auto& c : s->view().children())
        if (c->name() == ModeLabel::kName) name = std::dynamic_pointer_cast<engine::Text>(c);
      ASSERT_TRUE(name);
      EXPECT_EQ(name->text(), "SUPER");
      const engine::Bounds b = name->contentBounds();
      EXPECT_TRUE(onScreen(b, size.w, size.h));
      EXPECT_LE(b.yMax, board.yMin + 2) << "above the board";
      for (const engine::Bounds& other : {s->levelView->contentBounds(), s->nextColor->contentBounds(),
                                          s->btnPause->contentBounds()})
        EXPECT_TRUE(b.xMax <= other.xMin || b.xMin >= other.xMax || b.yMax <= other.yMin + 1 || b.yMin >= other.yMax - 1)
            << "clear of the heads-up";
    }

    const engine::Point at = s->gameBoard->localToContent(board.width() * 0.8, 300);
    s->effects->onScore(150, 60, 20, at.x, at.y, popAreaOf(*s->gameBoard));
    // A forced count on the next colour, as a purple bonus leaves it, to be seen on its badge.
    s->nextColor->setCount(5);
    e.h.advance(450);
    shot("pops");
    EXPECT_TRUE(onScreen(s->nextColor->badge()->contentBounds(), size.w, size.h));
    s->nextColor->setCount(0);

    s->showPauseMenu(PauseReason::User);
    e.h.advance(400);
    EXPECT_TRUE(onScreen(s->menuIngame->content()->contentBounds(), size.w, size.h));
    shot("pause");
    s->menuIngame->resume();
    e.h.advance(600);

    s->getBonus("p");
    e.h.advance(500);
    ASSERT_TRUE(s->popupBonus);
    EXPECT_TRUE(onScreen(s->popupBonus->content()->contentBounds(), size.w, size.h));
    shot("bonushelp");
    s->popupBonus->close();
    e.h.advance(500);

    // A toast rises over the board: a rounded panel, so its corner shows the board.
    Toast::success("Your best score was sent");
    e.h.advance(1100);
    shot("toast");
    {
      auto toast = std::dynamic_pointer_cast<ToastView>(app().stage().root().children().back());
      ASSERT_TRUE(toast);
      const engine::Bounds b = toast->contentBounds();
      const Frame f(e.h.engine());
      EXPECT_LT(f.sum(static_cast<int>((b.xMin + b.xMax) / 2), static_cast<int>(b.yMin) + 4), 120) << "dark panel";
      EXPECT_GT(f.sum(static_cast<int>(b.xMin) + 1, static_cast<int>(b.yMin) + 1), 60) << "the board at the corner";
    }
    e.h.advance(4000);

    Notification::showNotice("Saved game", "Could not read the file.", true);
    e.h.advance(400);
    shot("notice");
    ASSERT_TRUE(Notification::current());
    {
      // The message stands on the panel in the game's font, as every popup's texts do.
      auto notice = Notification::current();
      EXPECT_EQ(notice->messageText()->font(), popupstyle::kFont);
      EXPECT_EQ(notice->titleText()->font(), popupstyle::kFont);
      const engine::Bounds m = notice->messageText()->contentBounds();
      const Frame f(e.h.engine());
      const int belowText = static_cast<int>(m.yMax + 6);
      EXPECT_TRUE(isPanelNavy(f, static_cast<int>((m.xMin + m.xMax) / 2), belowText)) << "no inner box under it";
    }
    Notification::current()->accept();
    e.h.advance(400);

    // The rate reminder, an engine alert, in the popup look: the navy panel in its
    // blue rim, the game's font, the first answer green.
    RateReminder::showReminder();
    e.h.advance(50);
    shot("rate");
    {
      auto view = e.h.engine().alerts().view();
      ASSERT_TRUE(view);
      std::shared_ptr<engine::DisplayObject> panel;
      for (const auto& c : view->children())
        if (c->name() == "alertPanel") panel = c;
      ASSERT_TRUE(panel);
      const engine::Bounds p = panel->contentBounds();
      EXPECT_TRUE(onScreen(p, size.w, size.h));
      const Frame f(e.h.engine());
      EXPECT_TRUE(isPanelNavy(f, static_cast<int>(p.xMin + 0.05 * p.width()), static_cast<int>((p.yMin + p.yMax) / 2)));
      std::uint32_t rimBlue = 0;  // the bluest pixel across the panel's left edge
      for (int x = static_cast<int>(p.xMin); x < static_cast<int>(p.xMin) + 6; ++x)
        rimBlue = std::max(rimBlue, f.at(x, static_cast<int>((p.yMin + p.yMax) / 2)) & 0xff);
      EXPECT_GT(rimBlue, 180u) << "inside the popups' blue rim";
      const auto buttons = e.h.engine().alerts().buttonBounds();
      ASSERT_EQ(buttons.size(), 2u);
      const std::uint32_t yes = f.at(static_cast<int>(buttons[0].xMin + 0.1 * buttons[0].width()),
                                     static_cast<int>((buttons[0].yMin + buttons[0].yMax) / 2));
      EXPECT_GT((yes >> 8) & 0xff, ((yes >> 16) & 0xff) + 60) << "\"Yes, sure!\" is green";
      for (const auto& c : view->children()) {
        if (auto text = std::dynamic_pointer_cast<engine::Text>(c)) {
          EXPECT_EQ(text->font(), popupstyle::kFont) << text->text();
          EXPECT_TRUE(onScreen(text->contentBounds(), size.w, size.h)) << text->text();
        }
      }
      const engine::Bounds later = buttons[1];
      e.h.tap((later.xMin + later.xMax) / 2, (later.yMin + later.yMax) / 2);
      EXPECT_FALSE(e.h.engine().alerts().isShowing());
    }

    e.endGameAt(4321);
    e.h.advance(5000);
    ASSERT_TRUE(s->popupResult->finished());
    EXPECT_TRUE(s->popupResult->newRecord()->isVisible()) << "a first score is a record";
    EXPECT_TRUE(onScreen(s->popupResult->content()->contentBounds(), size.w, size.h));
    shot("result");
  }
}

}  // namespace
}  // namespace tintara
