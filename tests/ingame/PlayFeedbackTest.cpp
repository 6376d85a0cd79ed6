// What the play screen shows and sounds while the board works: the chain
// counting up in one place with the pops kept apart from it and inside the
// board, the guide line gone after a tap on a special cell, and the warning of
// a nearly full board, with and without reduced motion.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "SceneFixture.h"
#include "ingame/NextColorCell.h"
#include "core/BoardSound.h"
#include "core/ColorCell.h"
#include "core/DangerWarning.h"
#include "ingame/ChainDisplay.h"
#include "ingame/ScoreEffects.h"
#include "ui/PlayerSettings.h"
#include "ui/SoundCues.h"
#include "ui/SoundManager.h"

namespace tintara {
namespace {

using scenetest::drawnBoard;
using scenetest::SceneEngine;

struct Box {
  std::string text, name;
  engine::Bounds b;
};

std::vector<Box> textsOf(const engine::Json& dump) {
  std::vector<Box> out;
  for (const auto& t : dump.at("texts"))
    out.push_back({t.at("text"), t.value("name", std::string()),
                   {t.at("xMin"), t.at("yMin"), t.at("xMax"), t.at("yMax")}});
  return out;
}

bool overlap(const engine::Bounds& a, const engine::Bounds& b) {
  // Half a pixel of rounding either way is not an overlap.
  return a.xMin + 0.5 < b.xMax && b.xMin + 0.5 < a.xMax && a.yMin + 0.5 < b.yMax && b.yMin + 0.5 < a.yMax;
}

// A board whose red shot into column 5 sets off a chain of four (found by
// playing the rules out); no group stands on it before the shot.
const std::vector<std::string> kChainOfFour = {"rborroo", "gopogrp", "o.pg.rp", "r.bo.po", "g.br.r.", "p......"};

void loadChainSounds() {
  for (const auto& name : SoundCues::allNames()) SoundManager::addSound(name);
}

TEST(PlayFeedback, AChainOfFourCountsUpInOnePlaceWithNoTextOnAnother) {
  struct Size {
    int w, h;
  };
  for (const Size size : {Size{320, 480}, Size{720, 1280}, Size{1080, 1920}}) {
    const std::string tag = std::to_string(size.w) + "x" + std::to_string(size.h);
    SCOPED_TRACE(tag);
    SceneEngine e(size.w, size.h);
    loadChainSounds();
    SavedGame game;
    game.mode = "classic";
    game.color = "r";
    game.boardData = drawnBoard(kChainOfFour, 7);
    e.writeSave(game);
    auto s = e.enter("classic");
    ASSERT_TRUE(e.settle());
    ASSERT_EQ(s->gameBoard->numColumns(), 7);
    ASSERT_EQ(s->game()->currentColor(), "r");
    std::vector<std::string> heard;
    setBoardSoundObserver([&](const std::string& name) { heard.push_back(name); });
    e.h->audio().clearRecording();
    const double boardY = s->gameBoard->y();
    double maxDrop = 0;
    e.shoot(5);

    std::vector<std::string> counts;  // the chain display's texts, in order
    int maxChain = 0;
    bool shotAtFour = false;
    const auto dir = std::filesystem::path(std::getenv("TINTARA_TEST_RES")).parent_path() / "screens";
    std::filesystem::create_directories(dir);
    for (int step = 0; step < 2400 / 20; ++step) {
      e.h.advance(20);
      const engine::Json dump = s->dumpState();
      maxChain = std::max(maxChain, dump["board"].value("chain", 0));
      const double drop = s->gameBoard->y() - boardY;
      maxDrop = std::max(maxDrop, drop);
      EXPECT_DOUBLE_EQ(drop, std::round(drop)) << "the bump keeps the board on whole pixels";
      const std::vector<Box> texts = textsOf(dump);
      int chainTexts = 0;
      for (std::size_t i = 0; i < texts.size(); ++i) {
        const Box& a = texts[i];
        EXPECT_TRUE(a.b.xMin >= -0.5 && a.b.yMin >= -0.5 && a.b.xMax <= size.w + 0.5 && a.b.yMax <= size.h + 0.5)
            << "\"" << a.text << "\" leaves the screen at " << step * 20 << " ms";
        if (a.name == ChainDisplay::kName) {
          ++chainTexts;
          if (counts.empty() || counts.back() != a.text) counts.push_back(a.text);
        }
        // A pop on its way into the score passes over what lies between; standing texts never meet.
        if (a.name == ScoreEffects::kFlyingPop) continue;
        for (std::size_t j = i + 1; j < texts.size(); ++j) {
          const Box& b = texts[j];
          if (b.name == ScoreEffects::kFlyingPop) continue;
          EXPECT_FALSE(overlap(a.b, b.b)) << "\"" << a.text << "\" on \"" << b.text << "\" at " << step * 20 << " ms";
        }
      }
      EXPECT_LE(chainTexts, 1) << "one chain display, never a pile";
      // The first clear at its sparks' widest, for a look.
      if (step == 12) {
        EXPECT_TRUE(e.h.screenshot((dir / ("ingame_clear_" + tag + ".png")).string()));
      }
      if (!shotAtFour && !counts.empty() && counts.back() == ChainDisplay::textFor(4)) {
        shotAtFour = true;
        EXPECT_TRUE(e.h.screenshot((dir / ("ingame_chain4_" + tag + ".png")).string()));
      }
    }
    setBoardSoundObserver({});
    EXPECT_EQ(maxChain, 4);
    EXPECT_EQ(counts, (std::vector<std::string>{"COMBO x2", "COMBO x3", "COMBO x4"}));
    // Each step's match rises a step; the rules still name their two match sounds.
    std::vector<std::string> voiced;
    for (const auto& play : e.h->audio().recording())
      if (play.name.rfind("chain_", 0) == 0) voiced.push_back(play.name);
    EXPECT_EQ(voiced, (std::vector<std::string>{"chain_1", "chain_2", "chain_3", "chain_4"}));
    EXPECT_EQ(std::count_if(heard.begin(), heard.end(),
                            [](const std::string& n) { return n == "match_1" || n == "match_2"; }),
              4);
    // The board is back at rest after its bumps.
    ASSERT_TRUE(e.settle());
    e.h.advance(1500);
    EXPECT_FALSE(s->effects->chainDisplay()->isShown()) << "the display goes once the chain is over";
    EXPECT_GT(maxDrop, 0) << "chains of three and four bump the board";
    EXPECT_LE(maxDrop, ChainDisplay::kBumpDepth * size.w / 640.0 + 0.5);
    EXPECT_DOUBLE_EQ(s->gameBoard->y(), boardY) << "and it comes back to rest";
  }
}

TEST(PlayFeedback, PopsStandInsideTheBoardAndOffItsSpecialCells) {
  SceneEngine e(360, 640);
  SavedGame game;
  game.mode = "super";
  engine::Json board = drawnBoard({"rgbogbp", "gbrpbgx"}, 7);
  board["1"]["bonus"] = 5;  // a red bonus cell in the top-left corner
  game.boardData = board;
  e.writeSave(game);
  auto s = e.enter("super");
  ASSERT_TRUE(e.settle());
  const engine::Bounds area = s->gameBoard->contentBounds();
  const PopArea avoid = popAreaOf(*s->gameBoard);
  ASSERT_EQ(avoid.avoid.size(), 2u) << "the bonus and the clock cell";
  // Scores at the corners of the board and on the two special cells.
  struct Case {
    const char* what;
    double x, y;
  };
  const engine::Point bonus = s->gameBoard->boardToScreen(1, 1), clock = s->gameBoard->boardToScreen(2, 7);
  for (const Case c : {Case{"on the bonus cell", bonus.x, bonus.y}, Case{"on the clock cell", clock.x, clock.y},
                       Case{"past the left edge", -40, 300}, Case{"past the right edge", area.width() + 40, 300}}) {
    SCOPED_TRACE(c.what);
    const engine::Point p = s->gameBoard->localToContent(c.x, c.y);
    s->effects->onScore(1250, 0, 40, p.x, p.y, popAreaOf(*s->gameBoard));
    for (int step = 0; step < 30; ++step) {
      e.h.frames(1);
      for (const auto& child : s->popLayer->children()) {
        if (child->name() != ScoreEffects::kStandingPop || !child->isVisible()) continue;
        const engine::Bounds b = child->contentBounds();
        EXPECT_TRUE(b.xMin >= area.xMin - 0.5 && b.xMax <= area.xMax + 0.5 && b.yMin >= area.yMin - 0.5 &&
                    b.yMax <= area.yMax + 0.5)
            << "inside the board";
        for (const engine::Bounds& special : avoid.avoid) EXPECT_FALSE(overlap(b, special)) << "off the special cell";
      }
    }
    e.h.advance(2500);
  }
}

TEST(PlayFeedback, TheGuideLineGoesWhenATapOnASpecialCellEnds) {
  struct Case {
    const char* what;
    char cell;  // what stands at row 1, column 4
    std::optional<int> bonus;
  };
  for (const Case c : {Case{"bonus cell", 'b', 5}, Case{"clock cell", 'x', std::nullopt}}) {
    SCOPED_TRACE(c.what);
    SceneEngine e;
    SavedGame game;
    game.mode = "super";
    engine::Json board = drawnBoard({std::string("rgo") + c.cell + "pgr"}, 7);
    if (c.bonus) board["4"]["bonus"] = *c.bonus;
    game.boardData = board;
    e.writeSave(game);
    auto s = e.enter("super");
    ASSERT_TRUE(e.settle());
    // The finger goes down on the cell: the board lights the guide line over its column.
    const engine::Point at = s->gameBoard->localToContent(s->gameBoard->boardToScreen(1, 4).x,
                                                          s->gameBoard->boardToScreen(1, 4).y);
    e.h.touch(engine::TouchPhase::Began, at.x, at.y);
    EXPECT_TRUE(s->dumpState()["board"]["guideShown"].get<bool>());
    e.h.touch(engine::TouchPhase::Ended, at.x, at.y);
    EXPECT_FALSE(s->dumpState()["board"]["guideShown"].get<bool>()) << "hidden as the tap ends";
    ASSERT_TRUE(e.settle());
    e.h.advance(15000);
    EXPECT_FALSE(s->dumpState()["board"]["guideShown"].get<bool>()) << "and still hidden long after";
    EXPECT_EQ(s->gameBoard->grid().get(1, 4), nullptr) << "the tap set the cell off";
  }
}

TEST(PlayFeedback, ANearlyFullBoardWarnsAndStopsWhenItFallsBack) {
  for (const bool reduced : {false, true}) {
    SCOPED_TRACE(reduced ? "reduced motion" : "full motion");
    SceneEngine e;
    PlayerSettings::setReducedMotion(reduced);
    auto probe = e.enter("classic");
    const int rows = probe->gameBoard->numRows();
    e.h->composer().gotoScene("MainmenuScene");
    e.h.advance(50);
    // Column 1 four rows short of full, its two lowest cells blue.
    std::vector<std::string> drawn;
    const char* cycle = "rgo";
    for (int r = 0; r < rows - 6; ++r) drawn.push_back(std::string(1, cycle[r % 3]) + "......");
    drawn.push_back("b......");
    drawn.push_back("b......");
    SavedGame game;
    game.mode = "classic";
    game.color = "p";
    game.boardData = drawnBoard(drawn, 7);
    e.writeSave(game);
    auto s = e.enter("classic");
    ASSERT_TRUE(e.settle());
    std::vector<std::string> heard;
    setBoardSoundObserver([&](const std::string& name) { heard.push_back(name); });
    EXPECT_FALSE(s->dumpState()["board"]["danger"].get<bool>()) << "four rows free";
    // The shot is purple (the saved colour, then the next colour tapped round to purple).
    auto shootPurple = [&] {
      ASSERT_EQ(s->game()->currentColor(), "p");
      for (int i = 0; i < 5 && s->game()->nextColor() != "p"; ++i) e.tapOn(*s->nextColor);
      e.shoot(1);
      ASSERT_TRUE(e.settle());
    };

    shootPurple();
    const engine::Json on = s->dumpState();
    EXPECT_TRUE(on["board"]["danger"].get<bool>()) << "three rows free";
    EXPECT_EQ(s->gameBoard->danger().tintedRows(), 3);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "danger"), 1);
    EXPECT_EQ(on["timerBar"]["pulse"].get<bool>(), !reduced) << "the bar pulses unless motion is reduced";
    e.h.advance(350);
    if (reduced) EXPECT_DOUBLE_EQ(s->timerBar->activeBar()->alpha(), 1);
    else EXPECT_LT(s->timerBar->activeBar()->alpha(), 0.9);

    shootPurple();
    EXPECT_EQ(s->gameBoard->danger().tintedRows(), 2) << "the tint follows the free rows";
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "danger"), 1) << "one warning while it lasts";

    shootPurple();  // three purple: the column falls back to four rows free
    setBoardSoundObserver({});
    EXPECT_FALSE(s->dumpState()["board"]["danger"].get<bool>());
    EXPECT_FALSE(s->timerBar->isPulsing());
    EXPECT_DOUBLE_EQ(s->timerBar->activeBar()->alpha(), 1);
    EXPECT_EQ(s->gameBoard->danger().tintedRows(), 0);
    PlayerSettings::setReducedMotion(false);
  }
}

}  // namespace
}  // namespace tintara
