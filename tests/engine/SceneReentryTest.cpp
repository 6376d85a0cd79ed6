// Scenes that change scene from inside their own lifecycle events.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SceneTestSupport.h"
#include "engine/HeadlessEngine.h"

using namespace engine;

namespace {

using enginetest::Log;
using Hooked = enginetest::RecordingScene;

struct SceneReentryTest : ::testing::Test {
  HeadlessEngine h{720, 1280};
  Engine& e = h.engine();
  Composer& c = e.composer();
  Log log;

  void SetUp() override {
    // Only factories are registered here; a scene is built on its first visit, which is when
    // "create" enters the log.
    for (const char* name : {"A", "B", "C"})
      c.registerScene(name, [this, name] { return std::make_shared<Hooked>(name, log, e); });
  }
  // Dereferences what the composer holds, so ask only for a scene that has been visited and not
  // removed since.
  Hooked& scene(const std::string& name) { return static_cast<Hooked&>(*c.getScene(name)); }
  // Hands over the log and leaves it empty, so each check sees just the events since the previous
  // take.
  Log take() { return std::exchange(log, {}); }
};

TEST_F(SceneReentryTest, ASceneLeftDuringAFadeMayStartTheNextFade) {
  // Visiting both scenes beforehand gets their "create" events out of the way, leaving A current
  // with B already built.
  c.gotoScene("A");
  c.gotoScene("B");
  c.gotoScene("A");
  take();
  scene("A").hookOn = "hide did";
  scene("A").hook = [this] { c.gotoScene("C", {.effect = "fade", .time = 400}); };
  c.gotoScene("B", {.effect = "fade", .time = 200});
  h.advance(100);
  // Half of the 200 ms fade has passed, so A is out and its hook asks for C. The running change is
  // finished first, which is why "B show did" comes before "B hide will".
  EXPECT_EQ(take(), (Log{"A hide will", "B show will", "A hide did", "B show did", "C create", "B hide will", "C show will"}));
  // The second change runs its own course: B fades out over 200 ms, then C fades in.
  h.advance(100);
  EXPECT_NEAR(scene("B").view().alpha(), 0.5, 1e-6);
  EXPECT_DOUBLE_EQ(scene("C").view().alpha(), 0);
  h.advance(100);
  EXPECT_EQ(take(), Log{"B hide did"});
  h.advance(100);
  EXPECT_NEAR(scene("C").view().alpha(), 0.5, 1e-6);
  EXPECT_TRUE(log.empty());
  h.advance(100);
  EXPECT_EQ(take(), Log{"C show did"});
  EXPECT_FALSE(c.isChanging());
}

TEST_F(SceneReentryTest, ASceneThatSendsOnAtOnceIsNeverShownAfterwards) {
  c.gotoScene("A");
  take();
  for (const char* effect : {"", "fade"}) {
    SCOPED_TRACE(effect);
    c.gotoScene("A");
    // B is built and shown within a single gotoScene, so its hook has to be in place when the
    // factory returns; setting it afterwards would miss "show will".
    c.registerScene("B", [this] {
      auto s = std::make_shared<Hooked>("B", log, e);
      s->hookOn = "show will";
      s->hook = [this] { c.gotoScene("C"); };
      return s;
    });
    // Drops the B kept from the previous pass, so that the next visit builds one anew; the take
    // after it discards the resulting events.
    c.removeScene("B");
    take();
    c.gotoScene("B", {.effect = effect, .time = 200});
    h.advance(300);
    EXPECT_EQ(c.currentSceneName(), "C");
    const Log l = take();
    // Counts are compared, not the whole order, so the same checks serve the instant change and
    // the fade.
    EXPECT_EQ(std::count(l.begin(), l.end(), "B show did"), 0) << ::testing::PrintToString(l);
    EXPECT_EQ(std::count(l.begin(), l.end(), "C show did"), 1) << ::testing::PrintToString(l);
    EXPECT_EQ(std::count(l.begin(), l.end(), "A hide did"), 1) << ::testing::PrintToString(l);
    EXPECT_TRUE(scene("C").view().isVisible());
    EXPECT_DOUBLE_EQ(scene("C").view().alpha(), 1);
    EXPECT_FALSE(scene("A").view().isVisible());
    EXPECT_FALSE(scene("B").view().isVisible());
  }
}

TEST_F(SceneReentryTest, ASceneWhoseViewTheGameHidIsStillLeftProperly) {
  c.gotoScene("B");
  for (const char* effect : {"", "fade"}) {
    SCOPED_TRACE(effect);
    c.gotoScene("A");
    h.advance(300);
    take();
    // Leaving A must not depend on its view being visible: the same four events are expected as
    // for a scene in plain sight.
    scene("A").view().setVisible(false);  // the game hides it under a full-screen overlay
    c.gotoScene("B", {.effect = effect, .time = 200});
    h.advance(300);
    EXPECT_EQ(take(), (Log{"A hide will", "B show will", "A hide did", "B show did"}));
    c.gotoScene("A");
    take();
  }
}

TEST_F(SceneReentryTest, ASceneLeftForAnotherWhileItIsBeingLeftLeavesOnlyTheLastOnScreen) {
  c.gotoScene("B");
  c.gotoScene("A");
  take();
  // This event comes before B is told anything, so the hook's change to C replaces the one to B,
  // which gets no show event at all.
  scene("A").hookOn = "hide will";
  scene("A").hook = [this] { c.gotoScene("C"); };
  c.gotoScene("B", {.effect = "fade", .time = 200});
  h.advance(300);
  EXPECT_EQ(c.currentSceneName(), "C");
  const Log l = take();
  EXPECT_EQ(std::count(l.begin(), l.end(), "B show will"), 0) << ::testing::PrintToString(l);
  EXPECT_EQ(std::count(l.begin(), l.end(), "B show did"), 0) << ::testing::PrintToString(l);
  EXPECT_EQ(std::count(l.begin(), l.end(), "A hide did"), 1) << ::testing::PrintToString(l);
  // A's leaving is completed once, after the events of C.
  EXPECT_EQ(l.back(), "A hide did");
  EXPECT_TRUE(scene("C").view().isVisible());
  EXPECT_FALSE(scene("A").view().isVisible());
  EXPECT_FALSE(scene("B").view().isVisible());
}

}  // namespace
