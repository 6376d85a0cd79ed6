/*
 * Steps popups through their entrances and exits on a simulated clock and checks position, scale,
 * fade, lock and callbacks at chosen moments. A popup is created invisible, given content, then
 * shown and hidden; it is locked while it moves, and the end of the motion unlocks it and runs the
 * callback. Touch tests tap through the headless engine to see what the popup lets reach its
 * button or the stage beneath. Back key tests follow the list of hidable popups, which a popup
 * joins once its entrance has finished and leaves as soon as it starts hiding.
 */
#include "ui/Popup.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/Engine.h"
#include "ui/CountingButton.h"
#include "ui/HeadlessUiFixture.h"

namespace tintara {
namespace {

// One frame in milliseconds. Tests stop one frame short of an animation's end to show that it does
// not finish early, then advance by this much.
constexpr double kFrame = 1000.0 / 60;

using uitest::CountingButton;

class PopupTest : public ::testing::Test {
 protected:
  // A 300 x 200 dialog whose origin is its visual centre, with a button in the middle.
  std::shared_ptr<engine::Group> makeContent(double scale = 1) {
    auto content = std::make_shared<engine::Group>(app().display().context());
    content->insert(std::make_shared<engine::Rect>(app().display().context(), 300, 200));
    // Each call replaces the fixture's button, so it refers to the content made last.
    button = std::make_shared<CountingButton>();
    content->insert(button);
    content->setScale(scale);
    return content;
  }

  // The type parameter lets the back key tests build a HidablePopup with the same setup.
  template <typename T = Popup>
  std::shared_ptr<T> makePopup(const std::string& type = "fly", double scale = 1, bool hideBg = false) {
    PopupParams params;
    params.type = type;
    params.hideBg = hideBg;
    auto popup = Popup::create<T>(params);
    popup->setContent(makeContent(scale));
    return popup;
  }

  uitest::HeadlessUi ui;
  // Refers into ui, so ui has to be declared first.
  engine::HeadlessEngine& h = ui.h;
  std::shared_ptr<CountingButton> button;
};

TEST_F(PopupTest, BuildsInvisibleOnTheStageWithItsBackgroundAndCentredContent) {
  PopupParams params;
  params.bgColor = std::vector<double>{10, 20, 30};
  auto popup = Popup::create<Popup>(params);
  EXPECT_EQ(popup->parent(), &app().stage().root());
  EXPECT_FALSE(popup->isVisible());
  EXPECT_EQ(popup->type(), "fly");
  EXPECT_DOUBLE_EQ(popup->bg()->contentBounds().width(), 720);
  EXPECT_DOUBLE_EQ(popup->bg()->contentBounds().height(), 1280);
  EXPECT_DOUBLE_EQ(popup->bg()->contentBounds().yMin, 0);
  // Colour components are given from 0 to 255 and stored from 0 to 1.
  EXPECT_NEAR(popup->bg()->fillColor().g, 20.0 / 255, 1e-9);
  EXPECT_DOUBLE_EQ(popup->bg()->fillColor().a, 1);  // no alpha given: opaque

  auto dimmed = Popup::create<Popup>();
  EXPECT_NEAR(dimmed->bg()->fillColor().a, 100.0 / 255, 1e-9);
  PopupParams clear;
  clear.hideBg = true;
  EXPECT_DOUBLE_EQ(Popup::create<Popup>(clear)->bg()->fillColor().a, 0);

  auto content = makeContent(0.5);
  popup->setContent(content);
  // The scale the content has when it is handed over becomes its rest scale. At 0.5 the 300 x 200
  // dialog measures 150 x 100, which centres its edges at 285 and 590.
  EXPECT_DOUBLE_EQ(popup->initScale(), 0.5);
  const engine::Bounds b = content->contentBounds();
  EXPECT_DOUBLE_EQ(b.xMin, (720 - 150) / 2.0);
  EXPECT_DOUBLE_EQ(b.yMin, (1280 - 100) / 2.0);
  // The blocker stays in front of the content.
  EXPECT_EQ(popup->children().back(), popup->frontBlocker());

  auto placed = makeContent();
  popup->setContent(placed, 100, 200);
  EXPECT_DOUBLE_EQ(placed->x(), 100);
  EXPECT_DOUBLE_EQ(placed->y(), 200);
  // The local pointer keeps the old content alive, so its destroyed state can still be read.
  EXPECT_TRUE(content->isDestroyed());  // replaced content goes
}

TEST_F(PopupTest, FlyInDropsFromAboveWithExponentialEaseOut) {
  auto popup = makePopup("fly");
  auto content = popup->content();
  int done = 0;
  popup->show([&] { ++done; });
  EXPECT_TRUE(popup->locked());
  EXPECT_TRUE(popup->isVisible());
  EXPECT_TRUE(popup->frontBlocker()->isVisible());
  EXPECT_DOUBLE_EQ(content->contentBounds().yMax, 0);  // just out of sight
  EXPECT_DOUBLE_EQ(popup->bg()->alpha(), 0.1);

  h.advance(150);  // half the flight: ease-out is nearly there
  // The flight covers 740 px, from -100 to 640. Halfway through its time 31/32 of that is done,
  // which puts y near 616.9.
  EXPECT_NEAR(content->y(), -100 + 740 * (1 - std::pow(2, -5)), 0.5);
  // The fade has its own length of 250 ms, shorter than the 300 ms flight, so it stands at 0.64
  // here.
  EXPECT_NEAR(popup->bg()->alpha(), 0.1 + 0.9 * 150 / 250, 1e-6);  // linear fade
  EXPECT_EQ(done, 0);

  h.advance(150 - kFrame);
  EXPECT_TRUE(popup->locked());
  h.advance(kFrame);  // 300 ms
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(popup->locked());
  EXPECT_FALSE(popup->frontBlocker()->isVisible());
  EXPECT_DOUBLE_EQ(content->y(), 640);
  EXPECT_DOUBLE_EQ(popup->bg()->alpha(), 1);
}

TEST_F(PopupTest, FlyOutLeavesUpwardsWithExponentialEaseIn) {
  auto popup = makePopup("fly");
  auto content = popup->content();
  popup->show();
  h.advance(300);
  int done = 0;
  popup->hide([&] { ++done; });
  EXPECT_TRUE(popup->locked());
  h.advance(250);
  // The fade out is complete at 250 ms, while the flight still has as long again to go.
  EXPECT_DOUBLE_EQ(popup->bg()->alpha(), 0.1);
  // Ease-in: half the time has moved it only a thirty-second of the way.
  EXPECT_NEAR(content->y(), 640 - 740 * std::pow(2, -5), 0.5);
  h.advance(250 - kFrame);
  EXPECT_TRUE(popup->isVisible());
  EXPECT_EQ(done, 0);
  h.advance(kFrame);  // 500 ms
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(popup->isVisible());
  EXPECT_FALSE(popup->locked());
  EXPECT_DOUBLE_EQ(content->y(), -100);

  // Shown again, the content starts from above once more.
  popup->show();
  EXPECT_DOUBLE_EQ(content->contentBounds().yMax, 0);
}

TEST_F(PopupTest, ZoomPopsUpWithOvershootAroundTheRestScale) {
  auto popup = makePopup("zoom", 0.5);
  auto content = popup->content();
  int shown = 0, hidden = 0;
  popup->show([&] { ++shown; });
  EXPECT_DOUBLE_EQ(content->xScale(), 0.1);
  EXPECT_DOUBLE_EQ(popup->alpha(), 0.1);
  h.advance(100);
  // The first step grows from 0.1 to 0.6 in 200 ms, so 100 ms gives 0.35. A second step of 100 ms
  // then shrinks it to the rest scale.
  EXPECT_NEAR(content->xScale(), 0.1 + (0.6 - 0.1) * 0.5, 1e-6);  // linear
  h.advance(100);
  EXPECT_DOUBLE_EQ(content->xScale(), 0.6);  // 1.2 x the rest scale
  EXPECT_DOUBLE_EQ(content->yScale(), 0.6);
  h.advance(50);
  // The whole popup fades here, not just the background as in a fly, and is opaque 50 ms before
  // the scale settles.
  EXPECT_DOUBLE_EQ(popup->alpha(), 1);
  EXPECT_EQ(shown, 0);
  EXPECT_TRUE(popup->locked());
  h.advance(50);  // 300 ms
  EXPECT_EQ(shown, 1);
  EXPECT_DOUBLE_EQ(content->xScale(), 0.5);
  EXPECT_FALSE(popup->locked());

  popup->hide([&] { ++hidden; });
  h.advance(100);
  // The exit swells to the same 0.6 in 100 ms, then shrinks to 0.1 over the remaining 150 ms.
  EXPECT_DOUBLE_EQ(content->xScale(), 0.6);
  h.advance(150 - kFrame);
  EXPECT_TRUE(popup->isVisible());
  h.advance(kFrame);  // 250 ms
  EXPECT_EQ(hidden, 1);
  EXPECT_FALSE(popup->isVisible());
  EXPECT_DOUBLE_EQ(content->xScale(), 0.1);
  EXPECT_DOUBLE_EQ(popup->alpha(), 0.1);

  // The next entrance starts from the rest scale, not from where the exit ended.
  popup->show();
  h.advance(300);
  EXPECT_DOUBLE_EQ(content->xScale(), 0.5);
  EXPECT_DOUBLE_EQ(popup->alpha(), 1);
}

TEST_F(PopupTest, ShowAndHideAreDroppedWhileLocked) {
  for (const char* type : {"fly", "zoom"}) {
    SCOPED_TRACE(type);
    auto popup = makePopup(type);
    int shows = 0, hides = 0;
    popup->show([&] { ++shows; });
    popup->show([&] { ++shows; });
    popup->hide([&] { ++hides; });
    // Long enough for the entrance and a 500 ms fly out after it, so a call that had been queued
    // instead of dropped would show up in the counts.
    h.advance(600);
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(hides, 0);
    EXPECT_TRUE(popup->isVisible());

    popup->hide([&] { ++hides; });
    popup->show([&] { ++shows; });
    h.advance(600);
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(hides, 1);
    EXPECT_FALSE(popup->isVisible());
    popup->removeSelf();
  }
}

TEST_F(PopupTest, AnUnknownTypeNeverAnimatesAndStaysLocked) {
  auto popup = makePopup("slide");
  int done = 0;
  popup->show([&] { ++done; });
  // Twice the longest animation in these tests. With no motion to finish, nothing clears the lock
  // or runs the callback.
  h.advance(1000);
  EXPECT_TRUE(popup->locked());
  EXPECT_EQ(done, 0);
}

TEST_F(PopupTest, ButtonsAreDeadWhileAnimatingAndNothingBeneathIsTouched) {
  for (const bool hideBg : {false, true}) {
    SCOPED_TRACE(hideBg ? "hideBg" : "dimmed");
    int beneath = 0;
    auto under = app().display().newRect(nullptr, 360, 640, 720, 1280);
    (void)under->addTouchListener([&](const engine::TouchEvent& e) {
      // A tap is a press and a release; counting only the press makes it one.
      if (e.phase == engine::TouchPhase::Began) ++beneath;
      return true;
    });

    auto popup = makePopup("fly", 1, hideBg);
    popup->show();
    h.advance(200);  // nearly in place, still flying
    // About 7 px short of its resting place, the button is practically under the finger, so it is
    // the lock that keeps it from acting.
    EXPECT_TRUE(h.tap(360, 640));
    EXPECT_EQ(button->actions, 0);
    h.advance(100);
    EXPECT_TRUE(h.tap(360, 640));
    EXPECT_EQ(button->actions, 1);

    // Around the content, touches are swallowed even when nothing is dimmed.
    EXPECT_TRUE(h.tap(20, 20));
    // Turning the background off must not open a way through either. Both points lie outside the
    // content, which spans 210 to 510 across and 540 to 740 down.
    popup->setBackground(false);
    EXPECT_TRUE(h.tap(20, 1200));
    popup->setBackground(true);

    popup->hide();
    h.advance(kFrame);  // the button is still under the finger
    EXPECT_TRUE(h.tap(360, 640));
    EXPECT_EQ(button->actions, 1);
    h.advance(500);
    EXPECT_EQ(beneath, 0);

    // Hidden, it no longer stands in the way.
    h.tap(360, 640);
    EXPECT_EQ(beneath, 1);
    popup->removeSelf();
    // The listener holds this pass's counter by reference, so the rectangle must go before the
    // counter does.
    under->removeSelf();
  }
}

TEST_F(PopupTest, BackKeyGoesToTheSceneWhileFlyingAndHidesTheShownPopup) {
  auto popup = makePopup<HidablePopup>("fly");
  popup->show();
  h.advance(150);
  EXPECT_TRUE(h.pressBack());
  EXPECT_EQ(ui.sceneBackKeys, 1);
  // The popup is not listed until its entrance ends, so the scene got the key.
  EXPECT_TRUE(hidablePopups().empty());

  h.advance(150);
  ASSERT_EQ(topHidablePopup(), popup);
  EXPECT_TRUE(h.pressBack());
  EXPECT_EQ(ui.sceneBackKeys, 1);
  EXPECT_TRUE(popup->locked());  // hiding
  EXPECT_TRUE(hidablePopups().empty());

  h.advance(250);
  // Hiding took the popup off the list at once, so this press passes it by although it is still
  // visible.
  h.pressBack();  // while flying out
  EXPECT_EQ(ui.sceneBackKeys, 2);
  h.advance(250);
  EXPECT_FALSE(popup->isVisible());
  EXPECT_FALSE(popup->locked());
}

TEST_F(PopupTest, TheLastPopupShownAnswersTheBackKeyFirst) {
  auto first = makePopup<HidablePopup>("zoom");
  auto second = makePopup<HidablePopup>("fly");
  first->show();
  h.advance(300);
  second->show();
  h.advance(300);
  h.pressBack();
  EXPECT_TRUE(second->locked());
  EXPECT_FALSE(first->locked());
  // Lets the second popup finish flying out; the next press then finds the first one on top.
  h.advance(500);
  h.pressBack();
  EXPECT_TRUE(first->locked());
  h.advance(250);
  EXPECT_FALSE(first->isVisible());
  EXPECT_FALSE(second->isVisible());
  // Both presses were used up by popups.
  EXPECT_EQ(ui.sceneBackKeys, 0);
}

TEST_F(PopupTest, APopupDestroyedMidAnimationRunsNoCompletion) {
  struct Case {
    const char* type;
    double before;  // ms of the animation that have run
    bool hiding;
  };
  // The zoom times fall on both sides of the step changes, at 200 ms on the way in and 100 ms on
  // the way out, so each step is interrupted once.
  const Case cases[] = {
      {"fly", 100, false}, {"fly", 250, true},
      {"zoom", 100, false}, {"zoom", 250, false},  // each step of the entrance
      {"zoom", 50, true},   {"zoom", 150, true},   // each step of the exit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.before) + (c.hiding ? " hiding" : " showing"));
    int calls = 0;
    {
      auto popup = makePopup<HidablePopup>(c.type);
      if (c.hiding) {
        popup->show();
        // Either entrance takes 300 ms, and hide would be dropped before that.
        h.advance(300);
        popup->hide([&] { ++calls; });
      } else {
        popup->show([&] { ++calls; });
      }
      h.advance(c.before);
      popup->removeSelf();
    }
    // The fixture still holds the button. Letting go of it before the clock runs on means the test
    // keeps no part of the popup alive.
    button.reset();
    h.advance(1000);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(topHidablePopup(), nullptr);
    EXPECT_TRUE(h.pressBack());
  }
}

TEST_F(PopupTest, APopupFreedWhileShownLeavesNoBackKeyEntry) {
  {
    auto popup = makePopup<HidablePopup>("fly");
    popup->show();
    h.advance(300);
    // Without an entry here, the check after removal would prove nothing.
    ASSERT_EQ(hidablePopups().size(), 1u);
    popup->removeSelf();
  }
  button.reset();
  EXPECT_TRUE(h.pressBack());
  // The press reached the scene, so no stale entry caught it.
  EXPECT_EQ(ui.sceneBackKeys, 1);
}

}  // namespace
}  // namespace tintara
