// Touches, keys, system events and the alert dialog, injected on the headless
// engine; the SDL event pump's mapping fed with synthetic SDL events.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "engine/HeadlessEngine.h"
#include "engine/sdl/SdlEvents.h"

using namespace engine;

namespace {

struct InputTest : ::testing::Test {
  HeadlessEngine h{720, 1280};
  Engine& e = h.engine();
  Display& d = e.display();
  std::vector<std::string> log;

  // A listener that records "<name>:<phase>" and answers `handled`.
  void listen(const std::shared_ptr<DisplayObject>& o, const std::string& name, bool handled = true) {
    o->setName(name);
    o->addTouchListener([this, name, handled](const TouchEvent& t) {
      log.push_back(name + ":" + std::string(t.phaseName()));
      return handled;
    });
  }
};

TEST_F(InputTest, TouchesGoTopDownUntilOneIsHandled) {
  auto g = d.newGroup(nullptr);
  auto low = d.newRect(g.get(), 100, 100, 100, 100);
  auto high = d.newRect(g.get(), 120, 100, 100, 100);
  auto hidden = d.newRect(g.get(), 100, 100, 100, 100);
  hidden->setVisible(false);
  listen(g, "group");
  listen(low, "low");
  listen(high, "high", false);  // lets the touch through
  listen(hidden, "hidden");

  EXPECT_TRUE(h.tap(110, 100));
  EXPECT_EQ(log, (std::vector<std::string>{"high:began", "low:began", "high:ended", "low:ended"}));
  log.clear();
  EXPECT_TRUE(h.tap(160, 100));  // only the high one is there: the group takes it after
  EXPECT_EQ(log, (std::vector<std::string>{"high:began", "group:began", "high:ended", "group:ended"}));
  log.clear();
  EXPECT_FALSE(h.tap(400, 400));  // nothing there
  EXPECT_TRUE(log.empty());

  // Invisible or transparent objects are hit only when hit-testable.
  high->setAlpha(0);
  hidden->setHitTestable(true);
  EXPECT_FALSE(h.tap(160, 100));  // a group is hit only through a child
  h.tap(60, 100);
  EXPECT_EQ(log, (std::vector<std::string>{"hidden:began", "hidden:ended"}));
  log.clear();
  // The top layer is hit before the stage.
  auto top = d.newRect(&e.stage().topLayer(), 100, 100, 10, 10);
  listen(top, "top");
  h.tap(100, 100);
  EXPECT_EQ(log, (std::vector<std::string>{"top:began", "top:ended"}));
}

TEST_F(InputTest, TransformsAndMasksDecideWhatIsHit) {
  auto g = d.newGroup(nullptr);
  g->setPosition(300, 300);
  g->setRotation(45);
  auto r = d.newRect(g.get(), 0, 0, 100, 20);
  listen(r, "bar");
  auto c = d.newCircle(nullptr, 600, 600, 50);
  listen(c, "circle");
  h.tap(330, 330);  // along the bar, turned 45 degrees
  h.tap(340, 300);  // inside its bounds but off the bar
  h.tap(640, 600);
  h.tap(640, 640);  // in the circle's box, outside the circle
  EXPECT_EQ(log, (std::vector<std::string>{"bar:began", "bar:ended", "circle:began", "circle:ended"}));
  log.clear();

  const auto clipped = d.newGroup(nullptr);
  auto wide = d.newRect(clipped.get(), 100, 800, 200, 50);
  listen(wide, "wide");
  // A mask the size of a 50 x 50 picture, centred on the group's origin.
  clipped->setPosition(100, 800);
  wide->setPosition(0, 0);
  clipped->setMask(d.newMask(enginetest::solidPng(enginetest::scratchDir() / "mask.png", 50, 50, 0).string()));
  h.tap(110, 800);
  h.tap(180, 800);  // on the rectangle, outside the mask
  EXPECT_EQ(log, (std::vector<std::string>{"wide:began", "wide:ended"}));
}

TEST_F(InputTest, FocusTakesTheRestOfTheTouchWhereverItMoves) {
  auto a = d.newRect(nullptr, 100, 100, 50, 50);
  auto b = d.newRect(nullptr, 300, 100, 50, 50);
  listen(b, "b");
  std::vector<TouchEvent> seen;
  a->addTouchListener([&](const TouchEvent& t) {
    seen.push_back(t);
    if (t.phase == TouchPhase::Began) e.stage().setFocus(a.get(), t.id);
    return true;
  });
  h.touch(TouchPhase::Began, 100, 100, 7);
  h.touch(TouchPhase::Moved, 300, 100, 7);   // over b, but a holds the focus
  h.touch(TouchPhase::Began, 300, 100, 8);   // another finger is not focused
  h.touch(TouchPhase::Ended, 300, 110, 7);
  h.touch(TouchPhase::Ended, 300, 100, 8);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[1].phase, TouchPhase::Moved);
  EXPECT_EQ(seen[2].phase, TouchPhase::Ended);
  EXPECT_DOUBLE_EQ(seen[2].x, 300);
  EXPECT_DOUBLE_EQ(seen[2].xStart, 100);
  EXPECT_DOUBLE_EQ(seen[2].yStart, 100);
  EXPECT_EQ(seen[2].target, a.get());
  EXPECT_EQ(log, (std::vector<std::string>{"b:began", "b:ended"}));
  // The focus ends with its touch.
  EXPECT_EQ(e.stage().focus(7), nullptr);

  // A focused object that is removed loses the focus; the touch falls back to hit testing.
  log.clear();
  h.touch(TouchPhase::Began, 100, 100, 9);
  a->removeSelf();
  h.touch(TouchPhase::Moved, 300, 100, 9);
  EXPECT_EQ(log, std::vector<std::string>{"b:moved"});
  // Focus for every touch, then cleared.
  e.stage().setFocus(b.get());
  h.touch(TouchPhase::Moved, 600, 600, 9);
  e.stage().setFocus(nullptr);
  h.touch(TouchPhase::Ended, 600, 600, 9);
  EXPECT_EQ(log, (std::vector<std::string>{"b:moved", "b:moved"}));
}

TEST_F(InputTest, SuspendCancelsTheTouchesThatAreDown) {
  auto a = d.newRect(nullptr, 100, 100, 50, 50);
  listen(a, "a");
  std::vector<std::string> system;
  auto sub = e.runtime().addSystemListener([&](const SystemEvent& s) {
    system.emplace_back(s.name());
    return false;
  });
  h.touch(TouchPhase::Began, 100, 100, 1);
  h.touch(TouchPhase::Moved, 110, 100, 1);
  h.system(SystemEventType::Suspend);
  EXPECT_FALSE(e.stage().touchActive(1));
  h.system(SystemEventType::Resume);
  EXPECT_EQ(log, (std::vector<std::string>{"a:began", "a:moved", "a:cancelled"}));
  EXPECT_EQ(system, (std::vector<std::string>{"applicationSuspend", "applicationResume"}));
}

TEST_F(InputTest, RemovalsDuringATouchWalkAreSkippedSafely) {
  auto g = d.newGroup(nullptr);
  auto below = d.newRect(g.get(), 100, 100, 50, 50);
  auto above = d.newRect(g.get(), 100, 100, 50, 50);
  listen(below, "below");
  // The top object removes the one beneath it (the next in the walk) and itself.
  above->addTouchListener([&](const TouchEvent&) {
    log.push_back("above");
    below->removeSelf();
    above->removeSelf();
    below.reset();
    return false;
  });
  int groupCalls = 0;
  g->addTouchListener([&](const TouchEvent&) { return ++groupCalls, true; });
  EXPECT_TRUE(h.touch(TouchPhase::Began, 100, 100));
  EXPECT_EQ(log, std::vector<std::string>{"above"});
  EXPECT_EQ(groupCalls, 1);
  // A listener removing the whole group while it is walked.
  auto inner = d.newRect(g.get(), 100, 100, 50, 50);
  inner->addTouchListener([&](const TouchEvent&) { return g->removeSelf(), false; });
  EXPECT_FALSE(h.touch(TouchPhase::Ended, 100, 100));
  EXPECT_EQ(groupCalls, 1);
}

TEST_F(InputTest, KeysGoToListenersInOrderAndTheAlertFirst) {
  std::vector<std::string> keys;
  auto first = e.runtime().addKeyListener([&](const KeyEvent& k) {
    keys.push_back("first:" + k.keyName + ":" + keyPhaseName(k.phase));
    return k.keyName == "back";
  });
  auto second = e.runtime().addKeyListener([&](const KeyEvent& k) {
    keys.push_back("second:" + k.keyName);
    return true;
  });
  EXPECT_TRUE(h.pressBack());
  EXPECT_TRUE(h.key("a", KeyPhase::Down));
  EXPECT_EQ(keys, (std::vector<std::string>{"first:back:down", "first:back:up", "first:a:down", "second:a"}));

  keys.clear();
  std::vector<AlertEvent> answers;
  e.alerts().show("Quit", "Leave the game?", {"Yes", "No"}, [&](const AlertEvent& a) { answers.push_back(a); });
  EXPECT_TRUE(h.pressBack());
  EXPECT_TRUE(keys.empty());  // the alert took it
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].action, "cancelled");
  EXPECT_FALSE(e.alerts().isShowing());
  EXPECT_EQ(e.stage().topLayer().numChildren(), 0u);
}

TEST_F(InputTest, AlertIsAnsweredLaterByItsButtonsAndTakesEveryTouch) {
  auto under = d.newRect(nullptr, 360, 640, 720, 1280);
  listen(under, "under");
  std::vector<AlertEvent> answers;
  e.alerts().show("Rate", "Do you like it?", {"Later", "Now", "Never"}, [&](const AlertEvent& a) { answers.push_back(a); });
  EXPECT_TRUE(answers.empty());  // asynchronous: nothing is answered by show()
  ASSERT_TRUE(e.alerts().isShowing());
  EXPECT_EQ(e.stage().topLayer().numChildren(), 1u);
  const auto buttons = e.alerts().buttonBounds();
  ASSERT_EQ(buttons.size(), 3u);
  EXPECT_LT(buttons[0].xMax, buttons[1].xMin);
  for (const Bounds& b : buttons) {
    EXPECT_GE(b.xMin, 0);
    EXPECT_LE(b.xMax, 720);
  }
  h.tap(10, 10);  // on the backdrop: taken, nothing answered
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(answers.empty());
  const Bounds now = buttons[1];
  h.touch(TouchPhase::Began, (now.xMin + now.xMax) / 2, (now.yMin + now.yMax) / 2);
  EXPECT_TRUE(answers.empty());  // answered on release
  h.touch(TouchPhase::Ended, (now.xMin + now.xMax) / 2, (now.yMin + now.yMax) / 2);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].action, "clicked");
  EXPECT_EQ(answers[0].index, 2);
  EXPECT_FALSE(e.alerts().isShowing());
  h.tap(10, 10);
  EXPECT_EQ(log, (std::vector<std::string>{"under:began", "under:ended"}));
  // Labels too long to stand side by side put the buttons one under another.
  answers.clear();
  e.alerts().show("Rate Tintara", "Would you?", {"Rate It Now", "Remind Me Later", "No, Thanks"},
                  [&](const AlertEvent& a) { answers.push_back(a); });
  const auto stacked = e.alerts().buttonBounds();
  ASSERT_EQ(stacked.size(), 3u);
  EXPECT_LT(stacked[0].yMax, stacked[1].yMin);
  EXPECT_LT(stacked[1].yMax, stacked[2].yMin);
  EXPECT_DOUBLE_EQ(stacked[0].xMin, stacked[2].xMin);
  EXPECT_GE(stacked[0].yMin, 0);
  EXPECT_LE(stacked[2].yMax, 1280);
  // A touch let go off the button it went down on answers nothing.
  const double cx = (stacked[1].xMin + stacked[1].xMax) / 2, cy = (stacked[1].yMin + stacked[1].yMax) / 2;
  h.touch(TouchPhase::Began, cx, cy);
  h.touch(TouchPhase::Moved, cx, stacked[2].yMin + 5);
  h.touch(TouchPhase::Ended, cx, stacked[2].yMin + 5);
  EXPECT_TRUE(answers.empty());
  h.tap(cx, cy);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].index, 2);

  // An alert opened from an answer stacks cleanly.
  e.alerts().show("A", "a", {"OK"}, [&](const AlertEvent&) { e.alerts().show("B", "b", {"OK"}); });
  h.pressBack();
  EXPECT_TRUE(e.alerts().isShowing());
  h.pressBack();
  EXPECT_FALSE(e.alerts().isShowing());
}

// The SDL pump turns window events into the engine's; fed here by hand.
TEST_F(InputTest, SdlEventsBecomeTouchesKeysAndSystemEvents) {
  SdlEventPump pump(e);
  auto area = d.newRect(nullptr, 360, 640, 720, 1280);
  std::vector<TouchEvent> touches;
  area->addTouchListener([&](const TouchEvent& t) { return touches.push_back(t), true; });
  std::vector<std::string> keys;
  auto keySub = e.runtime().addKeyListener([&](const KeyEvent& k) { return keys.push_back(k.keyName + ":" + keyPhaseName(k.phase)), true; });
  std::vector<std::string> system;
  auto sysSub = e.runtime().addSystemListener([&](const SystemEvent& s) { return system.emplace_back(s.name()), false; });

  auto mouse = [&](Uint32 type, int x, int y) {
    SDL_Event m{};
    m.type = type;
    if (type == SDL_MOUSEMOTION) {
      m.motion.x = x;
      m.motion.y = y;
    } else {
      m.button.button = SDL_BUTTON_LEFT;
      m.button.x = x;
      m.button.y = y;
    }
    pump.handle(m);
  };
  mouse(SDL_MOUSEBUTTONDOWN, 10, 20);
  mouse(SDL_MOUSEMOTION, 30, 40);
  mouse(SDL_MOUSEBUTTONUP, 30, 40);
  mouse(SDL_MOUSEMOTION, 50, 50);  // no button down: no touch
  SDL_Event ev{};
  ev.type = SDL_FINGERDOWN;
  ev.tfinger.fingerId = 77;
  ev.tfinger.x = 0.5f;
  ev.tfinger.y = 0.25f;
  pump.handle(ev);
  ev.type = SDL_FINGERUP;
  pump.handle(ev);
  ASSERT_EQ(touches.size(), 5u);
  EXPECT_EQ(touches[0].phase, TouchPhase::Began);
  EXPECT_EQ(touches[1].phase, TouchPhase::Moved);
  EXPECT_DOUBLE_EQ(touches[2].x, 30);
  EXPECT_DOUBLE_EQ(touches[2].xStart, 10);
  EXPECT_EQ(touches[2].phase, TouchPhase::Ended);
  EXPECT_NE(touches[3].id, touches[0].id);  // a finger is a touch of its own
  EXPECT_DOUBLE_EQ(touches[3].x, 360);
  EXPECT_DOUBLE_EQ(touches[3].y, 320);
  EXPECT_EQ(touches[4].phase, TouchPhase::Ended);

  for (SDL_Keycode k : {SDLK_ESCAPE, SDLK_BACKSPACE, SDLK_AC_BACK, SDLK_a}) {
    ev = {};
    ev.type = SDL_KEYDOWN;
    ev.key.keysym.sym = k;
    pump.handle(ev);
    ev.key.repeat = 1;  // held keys repeat: ignored
    pump.handle(ev);
    ev.type = SDL_KEYUP;
    ev.key.repeat = 0;
    pump.handle(ev);
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"back:down", "back:up", "back:down", "back:up", "back:down", "back:up",
                                            "a:down", "a:up"}));

  ev = {};
  ev.type = SDL_WINDOWEVENT;
  ev.window.event = SDL_WINDOWEVENT_MINIMIZED;
  pump.handle(ev);
  pump.handle(ev);  // once only
  ev.window.event = SDL_WINDOWEVENT_RESTORED;
  pump.handle(ev);
  EXPECT_EQ(system, (std::vector<std::string>{"applicationSuspend", "applicationResume"}));
  EXPECT_FALSE(e.exitRequested());
  ev = {};
  ev.type = SDL_QUIT;
  pump.handle(ev);
  EXPECT_TRUE(e.exitRequested());
}

// A window that goes out of sight stops the game whichever way it went: a
// hidden window (a browser tab in the background) is away like a minimised one.
TEST_F(InputTest, HiddenOrMinimisedWindowSuspendsUntilItIsBack) {
  const struct {
    std::vector<Uint8> away;  // each one in turn; the first suspends
    Uint8 back;
  } cases[] = {
      {{SDL_WINDOWEVENT_MINIMIZED}, SDL_WINDOWEVENT_RESTORED},
      {{SDL_WINDOWEVENT_HIDDEN}, SDL_WINDOWEVENT_SHOWN},
      {{SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_HIDDEN}, SDL_WINDOWEVENT_RESTORED},
  };
  for (const auto& c : cases) {
    HeadlessEngine engine(90, 160);
    SdlEventPump pump(engine.engine());
    std::vector<std::string> system;
    auto sub = engine.engine().runtime().addSystemListener([&](const SystemEvent& s) {
      system.emplace_back(s.name());
      return false;
    });
    SDL_Event ev{};
    ev.type = SDL_WINDOWEVENT;
    for (Uint8 away : c.away) {
      ev.window.event = away;
      pump.handle(ev);
      EXPECT_TRUE(engine.engine().isSuspended()) << int(away);
    }
    ev.window.event = c.back;
    pump.handle(ev);
    EXPECT_FALSE(engine.engine().isSuspended()) << int(c.back);
    EXPECT_EQ(system, (std::vector<std::string>{"applicationSuspend", "applicationResume"})) << int(c.away[0]);
  }
}

TEST_F(InputTest, TouchesCancelledBySuspendStayEndedInTheWindow) {
  SdlEventPump pump(e);
  auto area = d.newRect(nullptr, 360, 640, 720, 1280);
  listen(area, "area");
  SDL_Event finger{};
  finger.type = SDL_FINGERDOWN;
  finger.tfinger.fingerId = 5;
  finger.tfinger.x = 0.5f;
  finger.tfinger.y = 0.5f;
  pump.handle(finger);
  SDL_Event mouse{};
  mouse.type = SDL_MOUSEBUTTONDOWN;
  mouse.button.button = SDL_BUTTON_LEFT;
  mouse.button.x = 10;
  mouse.button.y = 10;
  pump.handle(mouse);
  SDL_Event window{};
  window.type = SDL_WINDOWEVENT;
  window.window.event = SDL_WINDOWEVENT_MINIMIZED;
  pump.handle(window);
  window.window.event = SDL_WINDOWEVENT_RESTORED;
  pump.handle(window);
  EXPECT_EQ(log, (std::vector<std::string>{"area:began", "area:began", "area:cancelled", "area:cancelled"}));
  // What the held finger and button do after the return belongs to no touch.
  log.clear();
  finger.type = SDL_FINGERMOTION;
  pump.handle(finger);
  finger.type = SDL_FINGERUP;
  pump.handle(finger);
  mouse.type = SDL_MOUSEBUTTONUP;
  pump.handle(mouse);
  EXPECT_TRUE(log.empty()) << ::testing::PrintToString(log);
  // A new press is a touch again.
  finger.type = SDL_FINGERDOWN;
  pump.handle(finger);
  finger.type = SDL_FINGERUP;
  pump.handle(finger);
  EXPECT_EQ(log, (std::vector<std::string>{"area:began", "area:ended"}));
}

TEST_F(InputTest, UnhandledBackKeyInAWindowLeavesTheApplication) {
  SdlEventPump pump(e);
  SDL_Event ev{};
  ev.type = SDL_KEYUP;
  ev.key.keysym.sym = SDLK_ESCAPE;
  pump.handle(ev);
  EXPECT_TRUE(e.exitRequested());
}

}  // namespace
