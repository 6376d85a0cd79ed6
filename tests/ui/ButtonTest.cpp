/*
 * Drives action, zoom and toggle buttons with synthetic touches and checks their look, scale,
 * events and sounds. The fixtures build a small UI, place a widget and send touch phases at screen
 * coordinates; the results are read from the display state, from counters filled by listeners and
 * from the audio recording. A floor under the widgets counts touches that fall through. The zoom
 * tests also advance the engine's time, since the scale changes through tweens. The toggle tests
 * reuse the button fixture and log events against the number of sounds played.
 */
#include <gtest/gtest.h>

#include "engine/display/Text.h"
#include "ui/ActionButton.h"
#include "ui/ActionZoomButton.h"
#include "ui/ToggleButton.h"
#include "ui/UiFixture.h"

namespace tintara {
namespace {

using engine::TouchPhase;
using uitest::errorOf;
using uitest::UiEngine;

// A 640 x 960 screen (resourceScale 1) with the fixture atlas, the click sound
// and a floor beneath everything that counts the touches reaching it.
class ButtonTest : public ::testing::Test {
 protected:
  ButtonTest() : ui(640, 960) {
    ui.chooseProfile();
    TextureManager::loadAtlas("testTexture", true);
    SoundManager::addSound("click");
    SoundManager::addSound("uiclick");
    // Centred on the origin, the floor reaches 1000 to each side and so covers the screen. It must
    // be inserted before the widgets, because later children of the root lie above it and get the
    // touch first.
    floor = ui.e().display().newRect(&ui.root(), 0, 0, 2000, 2000);
    // Returning true claims the touch, so a touch can be handled without any widget taking it;
    // floorTouches tells the two apart.
    floorTouch = floor->addTouchListener([this](const engine::TouchEvent&) { return ++floorTouches, true; });
  }

  static DisplayObjectPtr sprite(const std::string& name) { return TextureManager::getSprite(name); }

  // A 100 x 40 action button centred on (200, 300): it spans 150..250 x 280..320.
  std::shared_ptr<ActionButton> actionButton(bool withDisabled = true) {
    WidgetParams params{{"normal", sprite("btn_normal.png")}, {"active", sprite("btn_active.png")}};
    if (withDisabled) params.set("disabled", sprite("btn_disabled.png"));
    auto button = std::make_shared<ActionButton>(params);
    place(button);
    return button;
  }
  void place(const std::shared_ptr<Widget>& w, double x = 200, double y = 300) {
    ui.root().insert(w);
    w->setPosition(x, y);
  }
  // Counts an event on a widget.
  void count(Widget& w, const std::string& name, int& counter) {
    // The counter is held by reference, so it must outlive the last event the widget can send.
    w.addEventListener(name, [&counter](const engine::Event&) { ++counter; });
  }
  std::vector<std::string> soundsPlayed() const {
    std::vector<std::string> names;
    for (const auto& p : const_cast<UiEngine&>(ui).audio().recording()) names.push_back(p.name);
    return names;
  }

  // Declared first so that the engine is built before the floor and destroyed after it.
  UiEngine ui;
  std::shared_ptr<engine::Rect> floor;
  engine::ListenerId floorTouch = 0;
  int floorTouches = 0;
};

TEST_F(ButtonTest, TapShowsActiveThenNormalPlaysClickOnceAndActsOnce) {
  auto button = actionButton();
  int actions = 0;
  button->addEventListener("performAction", [&](const engine::Event& e) {
    EXPECT_EQ(e.target, button.get());
    ++actions;
  });
  EXPECT_EQ(button->displayState(), "normal");
  EXPECT_TRUE(ui.h.touch(TouchPhase::Began, 200, 300));
  EXPECT_EQ(button->displayState(), "active");
  EXPECT_TRUE(button->getDisplayState("active")->isVisible());
  EXPECT_FALSE(button->getDisplayState("normal")->isVisible());
  EXPECT_TRUE(button->isFocused());
  EXPECT_TRUE(ui.h.touch(TouchPhase::Ended, 200, 300));
  EXPECT_EQ(button->displayState(), "normal");
  EXPECT_FALSE(button->isFocused());
  EXPECT_EQ(actions, 1);
  EXPECT_EQ(floorTouches, 0);
  const auto& plays = ui.audio().recording();
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_EQ(plays[0].name, "click");
  EXPECT_GE(plays[0].channel, 2);
  EXPECT_LE(plays[0].channel, 32);
}

TEST_F(ButtonTest, ReleaseActsOnlyOverTheButtonThatStillHasTheFocus) {
  struct Step {
    TouchPhase phase;
    double x, y;
    const char* stateAfter;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    int actions;
  };
  // The button spans 150..250 by 280..320, so x 400 and y 500 are off it, while (250, 320) is its
  // very corner and still counts as inside. Dragging off does not end the gesture: coming back
  // makes the button active again. A Cancelled touch is treated like a release and acts when it
  // lies on the button.
  const Case cases[] = {
      {"drag off, release off",
       {{TouchPhase::Began, 200, 300, "active"}, {TouchPhase::Moved, 400, 300, "normal"},
        {TouchPhase::Ended, 400, 300, "normal"}},
       0},
      {"drag off, back on, release",
       {{TouchPhase::Began, 200, 300, "active"}, {TouchPhase::Moved, 400, 300, "normal"},
        {TouchPhase::Moved, 240, 310, "active"}, {TouchPhase::Ended, 240, 310, "normal"}},
       1},
      {"moves within the button",
       {{TouchPhase::Began, 160, 290, "active"}, {TouchPhase::Moved, 250, 320, "active"},
        {TouchPhase::Ended, 250, 320, "normal"}},
       1},
      {"cancelled on the button", {{TouchPhase::Began, 200, 300, "active"}, {TouchPhase::Cancelled, 200, 300, "normal"}},
       1},
      {"cancelled after dragging off",
       {{TouchPhase::Began, 200, 300, "active"}, {TouchPhase::Moved, 200, 500, "normal"},
        {TouchPhase::Cancelled, 200, 500, "normal"}},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto button = actionButton();
    int actions = 0;
    count(*button, "performAction", actions);
    // The recording is emptied for each case because the sounds below are compared with this
    // case's actions alone.
    ui.audio().clearRecording();
    for (const Step& s : c.steps) {
      ui.h.touch(s.phase, s.x, s.y);
      EXPECT_EQ(button->displayState(), s.stateAfter);
    }
    EXPECT_EQ(actions, c.actions);
    EXPECT_EQ(soundsPlayed().size(), static_cast<std::size_t>(c.actions));
    EXPECT_FALSE(button->isFocused());
    // Touch 1 must not stay bound to a button that is about to be removed, or the next case would
    // start with a stale focus.
    EXPECT_EQ(ui.e().stage().focus(1), nullptr);
    button->removeSelf();
  }
}

TEST_F(ButtonTest, DisabledButtonConsumesTouchesButShowsAndDoesNothing) {
  auto button = actionButton();
  int actions = 0;
  count(*button, "performAction", actions);
  button->setEnabled(false);
  EXPECT_EQ(button->displayState(), "disabled");
  EXPECT_TRUE(ui.h.touch(TouchPhase::Began, 200, 300));
  EXPECT_EQ(button->displayState(), "disabled");
  // Dragging off and back is what turns an enabled button active again, so a disabled one must get
  // through it unchanged.
  ui.h.touch(TouchPhase::Moved, 400, 300);
  ui.h.touch(TouchPhase::Moved, 200, 300);
  EXPECT_TRUE(ui.h.touch(TouchPhase::Ended, 200, 300));
  EXPECT_EQ(button->displayState(), "disabled");
  EXPECT_EQ(actions, 0);
  EXPECT_TRUE(soundsPlayed().empty());
  EXPECT_EQ(floorTouches, 0);

  button->setEnabled(true);
  EXPECT_EQ(button->displayState(), "normal");
  ui.h.tap(200, 300);
  EXPECT_EQ(actions, 1);
}

TEST_F(ButtonTest, ActionButtonDemandsANormalPictureAndTheStatesItIsAskedFor) {
  struct Case {
    WidgetParams params;
    const char* message;
  };
  const Case cases[] = {
      {{}, "params.normal must be a display object, got nil instead"},
      {{{"normal", 5.0}}, "params.normal must be a display object, got 5 instead"},
      {{{"normal", std::string("btn_normal.png")}}, "params.normal must be a display object, got btn_normal.png instead"},
  };
  for (const Case& c : cases) EXPECT_EQ(errorOf([&] { ActionButton b(c.params); }), c.message);

  // An ActionButton needs a picture for the state it is put in, so disabling one built without
  // "disabled" is an error. An ActionZoomButton in the same position keeps its normal look
  // instead.
  auto plain = actionButton(false);
  EXPECT_EQ(errorOf([&] { plain->setEnabled(false); }), "Unknown state:disabled");
}

TEST_F(ButtonTest, SoundOfAButtonIsClickUnlessGivenAndSilentWhileEffectsAreOff) {
  WidgetParams params{{"normal", sprite("btn_normal.png")}, {"active", sprite("btn_active.png")},
                      {"soundFx", std::string("uiclick")}};
  auto button = std::make_shared<ActionButton>(params);
  place(button);
  ui.h.tap(200, 300);
  button->setSoundFx("nothing-loaded");
  ui.h.tap(200, 300);  // acts, silently
  SoundManager::setEnableSound(false);
  auto other = actionButton();
  int actions = 0;
  count(*other, "performAction", actions);
  // Moved away from the first button, which is still at (200, 300), so that the tap reaches this
  // one.
  other->setPosition(200, 600);
  ui.h.tap(200, 600);
  EXPECT_EQ(actions, 1);
  // Three taps, one sound: the second used a name that was not loaded and the third came while
  // effects were off, yet neither raised an error.
  EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"uiclick"});
  EXPECT_EQ(other->soundFx(), "click");
}

TEST_F(ButtonTest, SimulateTouchActsAsATap) {
  auto button = actionButton();
  int actions = 0;
  count(*button, "performAction", actions);
  // The call stands for a whole tap, so it must also leave the button released, with its normal
  // look and no focus.
  button->simulateTouch();
  EXPECT_EQ(actions, 1);
  EXPECT_EQ(button->displayState(), "normal");
  EXPECT_FALSE(button->isFocused());
  EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"click"});
}

TEST_F(ButtonTest, ButtonRemovedByItsOwnActionIsLeftSafely) {
  auto button = actionButton();
  // The listener holds a raw pointer because a shared one, stored in the button itself, would keep
  // the button alive.
  button->addEventListener("performAction", [raw = button.get()](const engine::Event&) { raw->removeSelf(); });
  std::weak_ptr<ActionButton> weak = button;
  // Dropping the test's own reference means that removal may free the button in the middle of its
  // own release handling, which is the case under test.
  button.reset();
  ui.h.tap(200, 300);
  EXPECT_TRUE(weak.expired() || weak.lock()->isDestroyed());
  ui.h.tap(200, 300);
  // Two and no more also shows that the first tap's release did not fall through to the floor when
  // the button vanished.
  EXPECT_EQ(floorTouches, 2);  // began and ended of the second tap
  EXPECT_EQ(ui.e().stage().focus(1), nullptr);
}

// The zoom button of "Zoom_sd" on a 360 x 640 screen: profile "iPhone" under
// smart layout, resourceScale 0.5625.
class ZoomButtonTest : public ::testing::Test {
 protected:
  // A small screen (the small art set) under smart layout: scale 300 / 320.
  ZoomButtonTest() : ui(300, 500) {
    ui.chooseProfile();
    ui.loadWidgets();
    SoundManager::addSound("click");
    auto group = ZephraUI::loadGUI({"Zoom", {"Zoom_sd"}});
    ui.root().insert(group);
    button = group->get<ActionZoomButton>("btnZoom");
    button->addEventListener("performAction", [this](const engine::Event&) { ++actions; });
    const engine::Bounds b = button->contentBounds();
    cx = (b.xMin + b.xMax) / 2;
    cy = (b.yMin + b.yMax) / 2;
  }
  void expectScale(double s) {
    EXPECT_NEAR(button->xScale(), s, 1e-9);
    EXPECT_NEAR(button->yScale(), s, 1e-9);
  }
  UiEngine ui;
  std::shared_ptr<ActionZoomButton> button;
  int actions = 0;
  double cx = 0, cy = 0;
};

TEST_F(ZoomButtonTest, GrowsByFivePercentOfTheLayoutScaleWhilePressedAndBackOnRelease) {
  // 0.9375 is 300 / 320, and the pressed scale is 0.9375 * 1.05 = 0.984375: the growth is relative
  // to the layout scale, not to 1.
  expectScale(0.9375);
  EXPECT_DOUBLE_EQ(button->baseScaleX(), 0.9375);
  ui.h.touch(TouchPhase::Began, cx, cy);
  // Part of the way through, the scale must lie between the two ends, which shows a gradual change
  // and not a jump.
  ui.h.advance(25);
  EXPECT_GT(button->xScale(), 0.9375);
  EXPECT_LT(button->xScale(), 0.984375);
  ui.h.advance(50);
  expectScale(0.984375);
  ui.h.touch(TouchPhase::Ended, cx, cy);
  EXPECT_EQ(actions, 1);
  ui.h.advance(60);
  expectScale(0.9375);
  EXPECT_EQ(ui.audio().recording().size(), 1u);
}

TEST_F(ZoomButtonTest, DragOffShrinksBackWithoutActing) {
  ui.h.touch(TouchPhase::Began, cx, cy);
  ui.h.advance(60);
  expectScale(0.984375);
  ui.h.touch(TouchPhase::Moved, cx + 200, cy);
  ui.h.advance(60);
  expectScale(0.9375);
  ui.h.touch(TouchPhase::Ended, cx + 200, cy);
  ui.h.advance(60);
  expectScale(0.9375);
  EXPECT_EQ(actions, 0);
  EXPECT_TRUE(ui.audio().recording().empty());
}

TEST_F(ZoomButtonTest, QuickTapEndsAtTheRestScaleThoughTheGrowingTweenRunsOn) {
  ui.h.touch(TouchPhase::Began, cx, cy);
  // Released before the growth is done, so the shrinking starts while the growing tween is still
  // running. The longer wait below lets both run out, and the scale must settle at rest whichever
  // ends later.
  ui.h.advance(20);
  ui.h.touch(TouchPhase::Ended, cx, cy);
  ui.h.advance(100);
  expectScale(0.9375);
  EXPECT_EQ(actions, 1);
}

TEST_F(ZoomButtonTest, DisabledZoomButtonNeitherGrowsNorActs) {
  button->setEnabled(false);  // no "disabled" picture: the look stays
  EXPECT_EQ(button->displayState(), "normal");
  ui.h.touch(TouchPhase::Began, cx, cy);
  // Waiting as long as a full growth takes makes sure that an unwanted tween would show.
  ui.h.advance(60);
  expectScale(0.9375);
  ui.h.touch(TouchPhase::Ended, cx, cy);
  EXPECT_EQ(actions, 0);
}

TEST_F(ButtonTest, ZoomButtonInCodeUsesItsRestScaleTextAndLabels) {
  auto active = sprite("toggle_on.png");
  auto label = sprite("best.png");
  WidgetParams params{{"normal", sprite("btn_normal.png")}, {"disabled", sprite("btn_disabled.png")},
                      {"scale", 2.0},
                      {"text", std::string("Go")},
                      {"fontSize", 30.0},
                      {"textColor", std::vector<double>{255, 0, 0}},
                      {"activeLabel", active},
                      {"label", label}};
  auto button = std::make_shared<ActionZoomButton>(params);
  place(button, 320, 480);
  int actions = 0;
  count(*button, "performAction", actions);
  // The given scale of 2 is the rest scale, so a press grows the button to 2 * 1.05 = 2.1.
  EXPECT_DOUBLE_EQ(button->oldScale(), 2);
  EXPECT_DOUBLE_EQ(button->xScale(), 2);
  ASSERT_TRUE(button->text());
  EXPECT_EQ(button->text()->text(), "Go");
  EXPECT_DOUBLE_EQ(button->text()->fontSize(), 30);
  EXPECT_EQ(button->text()->parent(), button.get());
  // The active label stays hidden until the first press, while the plain label shows from the
  // start.
  EXPECT_FALSE(active->isVisible());
  EXPECT_TRUE(label->isVisible());

  ui.h.touch(TouchPhase::Began, 320, 480);
  ui.h.advance(60);
  EXPECT_NEAR(button->xScale(), 2.1, 1e-9);
  EXPECT_TRUE(active->isVisible());
  ui.h.touch(TouchPhase::Ended, 320, 480);
  ui.h.advance(60);
  EXPECT_NEAR(button->xScale(), 2, 1e-9);
  EXPECT_TRUE(active->isVisible());  // the action leaves the active label as it was
  EXPECT_EQ(actions, 1);

  auto other = sprite("row.png");
  // The new label takes over at the given offset; the old one is destroyed, not just hidden, so it
  // must not be used again.
  button->setLabel(other, 5, 6);
  EXPECT_TRUE(label->isDestroyed());
  EXPECT_EQ(button->label(), other);
  EXPECT_DOUBLE_EQ(other->x(), 5);
  EXPECT_DOUBLE_EQ(other->y(), 6);

  button->setEnabled(false);
  EXPECT_EQ(button->displayState(), "disabled");
  button->setEnabled(true);
  EXPECT_EQ(button->displayState(), "normal");
}

class ToggleTest : public ButtonTest {
 protected:
  std::shared_ptr<ToggleButton> toggle(bool withDisabled = true) {
    WidgetParams params{{"active", sprite("toggle_on.png")}, {"inactive", sprite("toggle_off.png")}};
    if (withDisabled) params.set("disabled", sprite("btn_disabled.png"));
    auto t = std::make_shared<ToggleButton>(params);
    place(t);
    // Each event with the number of sounds played by then.
    for (const char* name : {"StateChange", "toggle"}) {
      t->addEventListener(name, [this, name, raw = t.get()](const engine::Event& e) {
        EXPECT_EQ(e.target, raw);
        events.push_back(std::string(name) + " " + std::to_string(ui.audio().recording().size()));
      });
    }
    return t;
  }
  std::vector<std::string> events;
};

TEST_F(ToggleTest, TapChangesStateThenPlaysTheSoundThenAnnouncesToggle) {
  auto t = toggle();
  EXPECT_FALSE(t->isActive());
  EXPECT_EQ(t->displayState(), "inactive");
  ui.h.touch(TouchPhase::Began, 200, 300);
  EXPECT_EQ(t->displayState(), "inactive");  // no pressed look
  ui.h.touch(TouchPhase::Ended, 200, 300);
  // The numbers fix the order: StateChange came before the click (0 sounds played), toggle after
  // it (1 sound).
  EXPECT_EQ(events, (std::vector<std::string>{"StateChange 0", "toggle 1"}));
  EXPECT_TRUE(t->isActive());
  EXPECT_EQ(t->displayState(), "active");
  ui.h.tap(200, 300);
  EXPECT_FALSE(t->isActive());
  EXPECT_EQ(events.size(), 4u);
  EXPECT_EQ(soundsPlayed(), (std::vector<std::string>{"click", "click"}));
}

TEST_F(ToggleTest, SetStateInCodeAnnouncesOnlyARealChangeAndNeverToggles) {
  auto t = toggle();
  // The toggle starts inactive, so false changes nothing and sends no event; the second true below
  // is likewise a repeat.
  t->setState(false);
  EXPECT_TRUE(events.empty());
  t->setState(true);
  t->setState(true);
  EXPECT_EQ(events, std::vector<std::string>{"StateChange 0"});
  EXPECT_EQ(t->displayState(), "active");
  EXPECT_TRUE(soundsPlayed().empty());
}

TEST_F(ToggleTest, DisabledToggleSwallowsTapsAndKeepsItsState) {
  auto t = toggle();
  t->setState(true);
  // setState itself announced the change, so the log is emptied to leave only what the tap might
  // add.
  events.clear();
  t->setEnabled(false);
  EXPECT_EQ(t->displayState(), "disabled");
  ui.h.tap(200, 300);
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(t->isActive());
  EXPECT_EQ(floorTouches, 0);
  // Enabled again, it shows the state it is in.
  t->setEnabled(true);
  EXPECT_EQ(t->displayState(), "active");
  // The same round trip from the inactive side shows that enabling restores the current state and
  // not a fixed picture.
  t->setState(false);
  t->setEnabled(false);
  t->setEnabled(true);
  EXPECT_EQ(t->displayState(), "inactive");
}

}  // namespace
}  // namespace tintara
