// The scene manager on the manual clock: lifecycle order, fade, remove and rebuild.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SceneTestSupport.h"
#include "engine/HeadlessEngine.h"

using namespace engine;

namespace {

using enginetest::Log;
using Recording = enginetest::RecordingScene;

struct SceneTest : ::testing::Test {
  HeadlessEngine h{720, 1280};
  Engine& e = h.engine();
  Composer& c = e.composer();
  Log log;
  // Counts factory runs, which tells a scene that was kept from one that was built again.
  int made = 0;

  void SetUp() override {
    for (const char* name : {"A", "B"}) {
      c.registerScene(name, [this, name] {
        ++made;
        return std::make_shared<Recording>(name, log, e);
      });
    }
  }
  // The cast is unchecked and holds because each scene registered in these tests is a Recording or
  // derives from it.
  Recording& scene(const std::string& name) { return static_cast<Recording&>(*c.getScene(name)); }
  Log take() { return std::exchange(log, {}); }
};

TEST_F(SceneTest, LifecycleEventsComeInOrderWithTheirParameters) {
  c.gotoScene("A", {.params = {{"mode", "classic"}}});
  EXPECT_EQ(take(), (Log{"A create", "A show will", "A show did"}));
  EXPECT_EQ(c.currentSceneName(), "A");
  EXPECT_EQ(scene("A").params["mode"], "classic");
  EXPECT_EQ(scene("A").view().parent(), &c.layer());

  c.gotoScene("B", {.params = {{"from", "A"}}});
  // The new scene is created before the old one hears of the change. Then both get "will", both
  // get "did", and in each pair the old scene comes first.
  EXPECT_EQ(take(), (Log{"B create", "A hide will", "B show will", "A hide did", "B show did"}));
  EXPECT_FALSE(scene("A").view().isVisible());
  EXPECT_EQ(scene("B").params["from"], "A");

  c.gotoScene("A");  // kept: shown again without a new create
  EXPECT_EQ(take(), (Log{"B hide will", "A show will", "B hide did", "A show did"}));
  EXPECT_EQ(made, 2);
  c.gotoScene("A");  // already there: nothing happens
  EXPECT_TRUE(take().empty());
  // An unknown name throws and leaves the current scene as it was.
  EXPECT_THROW(c.gotoScene("Nowhere"), std::runtime_error);
  EXPECT_EQ(c.currentSceneName(), "A");
}

TEST_F(SceneTest, FadeHidesTheOldSceneInTheFirstHalfAndShowsTheNewInTheSecond) {
  c.gotoScene("A");
  take();
  c.gotoScene("B", {.effect = "fade", .time = 200});
  EXPECT_EQ(take(), (Log{"B create", "A hide will", "B show will"}));
  // The new scene counts as current from the start of the fade, not from its end; isChanging tells
  // whether the fade is still running.
  EXPECT_EQ(c.currentSceneName(), "B");
  EXPECT_TRUE(c.isChanging());
  // Each half lasts 100 ms: A is at 0.5 after 50 ms and gone after 100, B is at 0.5 after 150 and
  // complete after 200.
  h.advance(50);
  EXPECT_NEAR(scene("A").view().alpha(), 0.5, 1e-6);
  EXPECT_DOUBLE_EQ(scene("B").view().alpha(), 0);
  h.advance(50);
  EXPECT_EQ(take(), Log{"A hide did"});
  h.advance(50);
  EXPECT_NEAR(scene("B").view().alpha(), 0.5, 1e-6);
  EXPECT_TRUE(log.empty());
  h.advance(50);
  EXPECT_EQ(take(), Log{"B show did"});
  EXPECT_DOUBLE_EQ(scene("B").view().alpha(), 1);
  EXPECT_FALSE(c.isChanging());
  // The old view is hidden at full alpha, ready for its next visit.
  EXPECT_FALSE(scene("A").view().isVisible());
  EXPECT_DOUBLE_EQ(scene("A").view().alpha(), 1);
}

TEST_F(SceneTest, AChangeDuringAFadeFinishesTheFirstOne) {
  c.gotoScene("A");
  c.gotoScene("B", {.effect = "fade", .time = 200});
  h.advance(50);
  take();
  // At 50 ms A is only half faded. The new request first jumps the old change to its end, sending
  // both "did" events, and only then starts the way back.
  c.gotoScene("A", {.effect = "fade", .time = 200});
  const Log l = take();
  // Stops the test before the indexes below could reach past a shorter log.
  ASSERT_GE(l.size(), 4u);
  EXPECT_EQ(l[0], "A hide did");
  EXPECT_EQ(l[1], "B show did");
  EXPECT_EQ(l[2], "B hide will");
  EXPECT_EQ(l[3], "A show will");
  // The second fade takes its full 200 ms, counted from its own start.
  h.advance(200);
  EXPECT_EQ(take(), (Log{"B hide did", "A show did"}));
  EXPECT_DOUBLE_EQ(scene("A").view().alpha(), 1);
  EXPECT_TRUE(scene("A").view().isVisible());
}

TEST_F(SceneTest, RemovedSceneIsDestroyedAndBuiltAfreshOnTheNextVisit) {
  c.gotoScene("A");
  c.gotoScene("B");
  // A weak pointer does not keep the scene alive, so its expiry shows that nothing else still owns
  // the scene after the removal.
  std::weak_ptr<Scene> oldA = c.getScene("A");
  auto marker = scene("A").marker;
  bool completed = false;
  // Set to last 100 ms and still pending when A is removed. The 200 ms that pass afterwards would
  // complete it, so `completed` staying false shows that it ended with the scene.
  e.transition().to(marker, {.time = 100, .x = 50.0, .onComplete = [&] { completed = true; }});
  take();
  c.removeScene("A");
  EXPECT_EQ(take(), Log{"A destroy"});
  EXPECT_EQ(c.getScene("A"), nullptr);
  EXPECT_TRUE(oldA.expired());
  EXPECT_TRUE(marker->isDestroyed());  // its view went with it
  h.advance(200);
  EXPECT_FALSE(completed);

  c.gotoScene("A", {.effect = "fade", .time = 100});
  h.advance(100);
  EXPECT_EQ(take(), (Log{"A create", "B hide will", "A show will", "B hide did", "A show did"}));
  // A, B and A once more.
  EXPECT_EQ(made, 3);
  EXPECT_NE(scene("A").marker, marker);

  // Removing the current scene leaves none; removing an unknown one does nothing.
  c.removeScene("A");
  EXPECT_EQ(c.currentSceneName(), "");
  EXPECT_EQ(c.currentScene(), nullptr);
  c.removeScene("A");
  EXPECT_EQ(take(), Log{"A destroy"});
  // B was kept and no scene is current, so there is neither a "create" nor a "hide" event.
  c.gotoScene("B");
  EXPECT_EQ(take(), (Log{"B show will", "B show did"}));
}

TEST_F(SceneTest, RemovingASceneInTheMiddleOfItsFadeEndsTheChangeFirst) {
  c.gotoScene("A");
  c.gotoScene("B", {.effect = "fade", .time = 200});
  h.advance(30);
  take();
  // At 30 ms A is still fading out. Both scenes get their "did" events before A is destroyed, so a
  // scene is not destroyed with its hiding left open.
  c.removeScene("A");
  EXPECT_EQ(take(), (Log{"A hide did", "B show did", "A destroy"}));
  // Runs well past the planned end of the fade: nothing left over from it may fire a second time.
  h.advance(500);
  EXPECT_TRUE(take().empty());
  EXPECT_DOUBLE_EQ(scene("B").view().alpha(), 1);
}

// A scene that discards itself once it has been left, as the game's one-visit scenes do.
class SelfRemoving : public Recording {
 public:
  SelfRemoving(Log& log, Engine& e) : Recording("C", log, e), e_(e) {}
  void onHide(const SceneEvent& ev) override {
    Recording::onHide(ev);
    // Comes after the base class has logged the event, so "hide did" precedes "destroy". It is
    // also the last statement, as the removal may end this object's life and no member is touched
    // afterwards.
    if (ev.phase == ScenePhase::Did) e_.composer().removeScene("C");
  }

 private:
  Engine& e_;
};

TEST_F(SceneTest, ASceneMayRemoveItselfWhenItHasBeenLeft) {
  // Registering once is enough for both passes: C removes itself in the first, so the second visit
  // calls the factory again.
  c.registerScene("C", [this] { return std::make_shared<SelfRemoving>(log, e); });
  for (const double fade : {0.0, 200.0}) {
    SCOPED_TRACE(fade);
    c.gotoScene("C");
    c.gotoScene("B", {.effect = fade > 0 ? "fade" : "", .time = fade});
    // For the fade this is 150 ms: 100 to take C out and 50 of B's 100 coming in, hence the alpha
    // of 0.5 below. Without a fade it is 0, and the change is already over.
    h.advance(fade * 0.75);
    EXPECT_EQ(c.getScene("C"), nullptr);
    if (fade > 0) {
      // Gone at half time, while the new scene goes on fading in.
      EXPECT_NEAR(scene("B").view().alpha(), 0.5, 1e-6);
      EXPECT_NE(log.back(), "B show did");
    }
    h.advance(fade * 0.25);
    EXPECT_EQ(c.currentSceneName(), "B");
    const Log l = take();
    ASSERT_GE(l.size(), 3u);
    // The log also holds C's creation and showing from this pass, so only its last three entries
    // are compared.
    EXPECT_EQ(l[l.size() - 3], "C hide did");
    EXPECT_EQ(l[l.size() - 2], "C destroy");
    EXPECT_EQ(l.back(), "B show did");
    h.advance(500);
    EXPECT_DOUBLE_EQ(scene("B").view().alpha(), 1);
  }
}

}  // namespace
