/*
 * Puts a ProgressBar on a headless engine, steps it through five fractions and checks the mask's
 * scale and bounds: the width follows the fraction, while the left edge and full height stay those
 * of the coloured picture.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/CoreResources.h"
#include "core/ProgressBar.h"
#include "engine/HeadlessEngine.h"
#include "engine/display/Shapes.h"
#include "ui/Globals.h"

namespace tintara {
namespace {

class ProgressBarTest : public ::testing::Test {
 protected:
  ProgressBarTest() : h(640, 960, coretest::coreOptions()) { bindApp(h.engine()); }
  ~ProgressBarTest() override { unbindApp(); }

  std::shared_ptr<engine::Rect> rect(double w, double hgt) {
    return std::make_shared<engine::Rect>(h->display().context(), w, hgt);
  }

  engine::HeadlessEngine h;
};

TEST_F(ProgressBarTest, MaskRevealsTheFractionFromTheLeftEdge) {
  struct Case {
    double fraction;
    double visible;
  };
  // The visible width is the fraction of the 300-wide picture, so 0.25 shows 75; zero is the
  // exception and still leaves a width of 1.
  const Case cases[] = {{1, 300}, {0.5, 150}, {0.25, 75}, {0.01, 3}, {0, 1}};
  // A centred bar and one whose picture sits off the group's origin.
  for (double offset : {0.0, 40.0}) {
    auto active = rect(300, 30);
    active->setPosition(offset, offset / 2);
    auto bar = ProgressBar::create({active, rect(320, 40), "gfx/image/hd/mask_timer.png"});
    h->stage().root().insert(bar);
    bar->setPosition(320, 100);
    EXPECT_DOUBLE_EQ(bar->maxWidth(), 300);
    EXPECT_DOUBLE_EQ(bar->barHeight(), 30);
    EXPECT_DOUBLE_EQ(bar->orginalMaskWidth(), 388);
    EXPECT_DOUBLE_EQ(bar->orginalMaskHeight(), 36);
    const engine::Bounds full = bar->bar()->contentBounds();
    for (const auto& c : cases) {
      bar->setProgress(c.fraction);
      // The scale is relative to the mask image's own 388 by 36, so half progress gives 150 / 388.
      EXPECT_DOUBLE_EQ(bar->bar()->maskScaleX(), c.visible / 388) << c.fraction;
      EXPECT_DOUBLE_EQ(bar->bar()->maskScaleY(), 30.0 / 36) << c.fraction;
      const auto clip = bar->bar()->maskContentBounds();
      ASSERT_TRUE(clip);
      // At half progress the mask's centre must sit 75 left of the picture's centre for this edge
      // to hold, at either offset.
      EXPECT_NEAR(clip->xMin, full.xMin, 1e-9) << c.fraction << " offset " << offset;
      EXPECT_NEAR(clip->width(), c.visible, 1e-9) << c.fraction;
      EXPECT_NEAR(clip->yMin, full.yMin, 1e-9) << c.fraction;
      EXPECT_NEAR(clip->yMax, full.yMax, 1e-9) << c.fraction;
    }
    bar->removeSelf();
  }
}

}  // namespace
}  // namespace tintara
