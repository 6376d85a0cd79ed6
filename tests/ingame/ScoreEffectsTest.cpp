// Score pops flying to the score display, the banners and the ammo spark, on
// the manual clock; and leaving the screen while they fly.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "IngameUiFixture.h"
#include "ingame/ScoreEffects.h"
#include "ui/Device.h"

namespace tintara {
namespace {

// Sends scores, chain steps, banners and sparks through ScoreEffects and checks position, scale,
// lifetime and the displayed total at chosen moments. The pops and the score display share one
// layer, while banners and sparks go on the stage root; a landing pop adds its points to the
// display. Time passes when a test advances it, so most checks sit shortly before or after an
// expected moment. The last tests take the layer away in mid-flight.
class ScoreEffectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    layer = ui.e().display().newGroup(&ui.root());
    // The display has to exist before the effects, which are built from both the layer and the
    // view.
    view = std::make_shared<ScoreView>(690, 75);
    layer->insert(view);
    effects = std::make_unique<ScoreEffects>(layer, view);
  }
  // The pops of the layer (everything but the score display).
  std::vector<std::shared_ptr<ScoreText>> pops() const {
    std::vector<std::shared_ptr<ScoreText>> out;
    for (const auto& child : layer->children())
      if (auto pop = std::dynamic_pointer_cast<ScoreText>(child)) out.push_back(pop);
    return out;
  }
  // Expected time from a pop's start to its landing: 100 ms, then 0.8 ms per unit of height to
  // climb, then 500 ms. With a target at y 100, a pop from y 900 would take 100 + 640 + 500 = 1240
  // ms.
  double flightMs(double y) const { return 100 + 0.8 * (y - view->target().y) + 500; }

  ingametest::ShippedUi ui;
  std::shared_ptr<engine::Group> layer;
  std::shared_ptr<ScoreView> view;
  std::unique_ptr<ScoreEffects> effects;
};

TEST_F(ScoreEffectsTest, PopsLandOneAfterAnotherAndAddTheirPoints) {
  const double y = 900;
  // The first three arguments are separate parts of the score, each with its own pop and delay;
  // the middle one is 0 here.
  effects->onScore(30, 0, 20, 300, y);
  auto made = pops();
  ASSERT_EQ(made.size(), 2u) << "no pop for a part of 0";
  EXPECT_EQ(made[0]->getText(), "+30");
  EXPECT_EQ(made[1]->getText(), "+20");
  EXPECT_TRUE(made[0]->isVisible());
  EXPECT_FALSE(made[1]->isVisible()) << "the combo pop waits 400 ms";

  const double d = flightMs(y);
  // Together with the 40 ms step below this brackets the first landing, from 20 ms before it to 20
  // ms after.
  ui.advance(d - 20);
  EXPECT_EQ(view->value(), 0);
  ui.advance(40);
  EXPECT_EQ(view->value(), 30);
  EXPECT_TRUE(made[0]->isDestroyed());
  EXPECT_TRUE(made[1]->isVisible());
  // Now d + 380 ms, still short of the second landing at d + 400; the next step reaches d + 420.
  ui.advance(400 - 40);
  EXPECT_EQ(view->value(), 30);
  ui.advance(40);
  EXPECT_EQ(view->value(), 50);
  EXPECT_TRUE(pops().empty());
}

TEST_F(ScoreEffectsTest, ANegativeScoreMakesNoPopButTheDisplayFollowsTheBoard) {
  view->setScore(100);
  effects->onScore(-10, 0, 20, 300, 900);
  // The loss is applied at once, 100 - 10 = 90, and the 20 follows when its pop lands, giving 110.
  EXPECT_EQ(view->value(), 90);
  ASSERT_EQ(pops().size(), 1u);
  EXPECT_EQ(pops()[0]->getText(), "+20");
  ui.advance(2000);
  EXPECT_EQ(view->value(), 110);
}

TEST_F(ScoreEffectsTest, APopSwellsFromAThirdToItsGlyphsSizeThenFlies) {
  effects->onScore(0, 70, 0, 300, 700);
  auto pop = pops().at(0);
  // Read while the pop is still hidden, before the swell begins to change its scale.
  const double s = pop->xScale();
  while (!pop->isVisible()) ui.h.frames(1);
  // The tolerance of 17 ms is one frame at 60 per second, as the loop above can stop up to a frame
  // late.
  EXPECT_NEAR(ui.h.now(), 200, 17) << "the bonus pop starts 200 ms later";
  EXPECT_LT(pop->xScale(), 0.5 * s) << "it starts from a third of its scale (a frame has passed)";
  EXPECT_NEAR((pop->contentBounds().xMin + pop->contentBounds().xMax) / 2, 300 + 50 * device().deviceScale, 1);
  const double started = ui.h.now();
  ui.advance(100);
  EXPECT_NEAR(pop->xScale(), s, 0.05) << "it swells to its own scale";
  // At its largest it is no taller than its glyphs are drawn (52 at the design width): never an upscaled digit.
  EXPECT_LE(pop->contentBounds().height(), 52 * device().deviceScale + 0.5);
  // With the 100 ms already passed, this stops 40 ms before the landing, when the pop still
  // exists.
  ui.advance(flightMs(700) - 100 - 40);
  ASSERT_FALSE(pop->isDestroyed());
  EXPECT_NEAR(pop->y(), view->target().y, 0.1 * (700 - view->target().y)) << "y moves evenly";
  EXPECT_GT(pop->x(), 300) << "x speeds up towards the number";
  // Worked out from the clock rather than from the steps so far, to end 20 ms after the landing.
  ui.advance(started + flightMs(700) + 20 - ui.h.now());
  EXPECT_TRUE(pop->isDestroyed());
  EXPECT_EQ(view->value(), 70);
}

TEST_F(ScoreEffectsTest, APopNearAScreenEdgeIsPulledInAtItsFullSwell) {
  for (double x : {715.0, 3.0}) {
    SCOPED_TRACE(x);
    effects->onScore(990, 0, 0, x, 900);
    // No time passes between the two rounds, so the first pop is still in the layer and the newest
    // is the last.
    auto pop = pops().back();
    const engine::Bounds b = pop->contentBounds();
    // Its box swells about its centre to three times this size, which then touches the edge.
    const double cx = (b.xMin + b.xMax) / 2, half = 1.5 * b.width();
    if (x > 360) EXPECT_NEAR(cx + half, 720, 1e-6);
    else EXPECT_NEAR(cx - half, 0, 1e-6);
  }
}

TEST_F(ScoreEffectsTest, TheChainCountsUpInOnePlaceAndGoesWhenItEnds) {
  effects->setChainPlace({500, 120});
  // A chain step goes to the chain display and returns null, whereas a "bonus" returns its banner.
  EXPECT_EQ(effects->showComboEffect("2", "combo", 500), nullptr) << "no banner for a chain step";
  auto text = effects->chainDisplay()->text();
  EXPECT_EQ(text->text(), "COMBO x2");
  ui.advance(300);
  // This step starts the hold anew, so the times below count from here and not from the first
  // step.
  effects->showComboEffect("3", "combo", 400);
  EXPECT_EQ(effects->chainDisplay()->text(), text) << "the same text, counted up";
  EXPECT_EQ(text->text(), "COMBO x3");
  ui.advance(ChainDisplay::kPopMs + 20);
  EXPECT_NEAR(text->x(), 500, 1e-6);
  EXPECT_NEAR(text->y(), 120, 1e-6);
  EXPECT_DOUBLE_EQ(text->xScale(), 1);
  EXPECT_EQ(ui.root().children().back(), layer) << "nothing put on top of the stage";
  // Reaches 80 ms before the end of the hold: (kPopMs + 20) + (kHoldMs - kPopMs - 100) = kHoldMs -
  // 80.
  ui.advance(ChainDisplay::kHoldMs - ChainDisplay::kPopMs - 100);
  EXPECT_TRUE(effects->chainDisplay()->isShown()) << "held while the chain may go on";
  ui.advance(400);
  EXPECT_FALSE(effects->chainDisplay()->isShown());
}

TEST_F(ScoreEffectsTest, BannersAndSparksRunTheirMotionAndGo) {
  auto combo = effects->showComboEffect("r", "bonus", 500);
  EXPECT_EQ(ui.root().children().back(), combo) << "on top of the stage";
  ui.advance(300);
  EXPECT_NEAR(combo->x(), 360, 1e-6);
  EXPECT_NEAR(combo->y(), 500, 1e-6);
  EXPECT_NEAR(combo->alpha(), 1, 1e-6);

  int arrived = 0;
  auto level = effects->showLevelUp([&] { ++arrived; });
  auto bonus = effects->showComboEffect("p", "bonus", 400);
  auto spark = effects->playSpark(600);
  EXPECT_LT(spark->x(), 0);
  // The level banner calls back at 500 ms, in the middle of the stage. The combo banner is then
  // 300 + 510 = 810 ms old, short of its 1100.
  ui.advance(510);
  EXPECT_EQ(arrived, 1);
  EXPECT_NEAR(level->y(), 640, 1e-6);
  EXPECT_NEAR(level->xScale(), 1.2, 1e-6);
  EXPECT_FALSE(combo->isDestroyed());
  ui.advance(310);
  EXPECT_TRUE(combo->isDestroyed()) << "300 + 300 + 500 ms";
  ui.advance(200);
  EXPECT_TRUE(spark->isDestroyed());
  // The total since the level banner appeared is 510 + 310 + 200 + 500 = 1520 ms, just past its
  // 1500.
  ui.advance(500);
  EXPECT_TRUE(bonus->isDestroyed());
  EXPECT_TRUE(level->isDestroyed()) << "500 + 500 + 500 ms";
  EXPECT_THROW(ScoreEffect("1", "star"), std::invalid_argument);
}

TEST_F(ScoreEffectsTest, LeavingWhileEverythingFliesLeavesNothingThatTouchesTheScreen) {
  effects->onScore(30, 40, 50, 300, 900);
  int arrived = 0;
  effects->showLevelUp([&] { ++arrived; });
  effects->showComboEffect("4", "combo", 500);
  effects->showComboEffect("g", "bonus", 500);
  effects->playSpark(600);
  ui.advance(100);
  // Counted while all are in flight: the level banner, the bonus banner, the spark and the layer
  // make the four that go. The chain step adds no banner.
  const std::size_t stageBefore = ui.root().numChildren();
  // What the scene does when it is left: its records are cancelled, its view goes.
  effects->cancelAll();
  layer->removeSelf();
  effects.reset();
  view.reset();
  layer.reset();
  EXPECT_EQ(ui.root().numChildren(), stageBefore - 4) << "banners, spark and the layer are gone";
  ui.advance(3000);
  // The callback was due at 500 ms but the effects were cancelled at 100, so it must not run
  // later.
  EXPECT_EQ(arrived, 0);
  EXPECT_EQ(ui.e().transition().activeCount(), 0u);
}

TEST_F(ScoreEffectsTest, TheLayerGoingAloneStopsThePops) {
  effects->onScore(30, 40, 50, 300, 900);
  ui.advance(100);
  // The fixture still holds the layer and the view, so both can be read after they leave the
  // stage.
  layer->removeSelf();
  ui.advance(3000);
  EXPECT_EQ(view->value(), 0);
  // The effects outliving their layer make no more pops.
  effects->onScore(10, 0, 0, 300, 900);
  EXPECT_TRUE(pops().empty());
}

}  // namespace
}  // namespace tintara
