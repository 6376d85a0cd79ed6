/*
 * Checks what start-up leaves in place for the game: the colour convention, image scaling, touch
 * blocking, the routing of the back key and system events, analytics, the documents folder, and
 * the folder check and lock. StartedGame runs startup() on a new headless engine before each of
 * its tests, so these tests act through the engine, by keys, taps and system events, and read the
 * result from display objects or recording doubles. RecordingScene and FakePopup count what
 * reaches them, which shows who got a key and not merely that it was handled. The DataFolder tests
 * need no engine and work on real folders under the build directory.
 */
#include "shell/Startup.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/HeadlessEngine.h"
#include "engine/Log.h"
#include "gameNetwork/Analytics.h"
#include "persistence/utils.h"
#include "ui/Device.h"
#include "ui/Globals.h"
#include "ui/ZephraUI.h"

namespace tintara {
namespace {

// A started game on a headless engine, torn down after each test.
class StartedGame : public ::testing::Test {
 protected:
  // The default width matters: the image test expects the resource scale that belongs to 720.
  explicit StartedGame(int width = 720, int height = 1280) : h_(width, height, withToolkitData()) {}
  static engine::EngineOptions withToolkitData() {
    engine::EngineOptions options;
    // TINTARA_TEST_DATA has to be set before the run, since no fallback folder is given here.
    options.system.resourceDirectory = std::filesystem::path(std::getenv("TINTARA_TEST_DATA")) / "ui/res";
    return options;
  }
  void SetUp() override { state_ = startup(h_.engine(), false); }
  // Runs before the members are destroyed, so the start-up state goes and the app is unbound while
  // the engine still exists. Logging is switched off so that a test that turned it on does not
  // affect the next.
  void TearDown() override {
    state_.reset();
    unbindApp();
    engine::setLogEnabled(false);
  }
  engine::Engine& e() { return h_.engine(); }

  // Declared before state_, so it is destroyed after it.
  engine::HeadlessEngine h_;
  std::unique_ptr<StartupState> state_;
};

class RecordingScene : public engine::Scene {
 public:
  std::optional<bool> keyAnswer;  // nullopt: the scene has no key handler
  int keys = 0;
  std::vector<std::string> systemEvents;
  std::optional<bool> onKeyEvent() override {
    if (!keyAnswer) return std::nullopt;
    // Counted only when there is an answer, so keys stays put while the scene plays one without a
    // handler.
    ++keys;
    return keyAnswer;
  }
  std::optional<bool> onSystemEvent(const engine::SystemEvent& ev) override {
    systemEvents.emplace_back(ev.name());
    return true;
  }
};

class FakePopup : public BackKeyHandler {
 public:
  bool answers = true;
  int keys = 0;
  // Turning answers off makes the router pass this popup over while it stays in the list.
  bool hasKeyHandler() const override { return answers; }
  bool onKeyEvent() override {
    ++keys;
    return false;  // what it returns does not matter to the router
  }
};

TEST_F(StartedGame, ColourConventionTakes0To255AndLeavesGroupsAlone) {
  auto rect = e().display().newRect(nullptr, 0, 0, 10, 10);
  // Channels are given as 0 to 255 and stored as shares of 255; with three arguments the alpha
  // ends up 1.
  rect->setFillColor(255, 0, 0);
  EXPECT_EQ(rect->fillColor(), (engine::Color{1, 0, 0, 1}));
  rect->setFillColor(0, 0, 0, 100);
  EXPECT_DOUBLE_EQ(rect->fillColor().a, 100.0 / 255);
  EXPECT_DOUBLE_EQ(rect->fillColor().r, 0);

  auto text = e().display().newText(nullptr, {.text = "hi"});
  text->setTextColor(0, 255, 0);
  EXPECT_EQ(text->fillColor(), (engine::Color{0, 1, 0, 1}));

  auto group = e().display().newGroup();
  // Compared with its own earlier colour, so the test does not depend on what a group's default
  // is.
  const auto before = group->fillColor();
  group->setFillColor(255, 0, 0, 100);
  EXPECT_EQ(group->fillColor(), before);
}

TEST_F(StartedGame, ImagesAreScaledByResourceScaleAt720) {
  // Checked first, because the scales expected below are this very number.
  ASSERT_DOUBLE_EQ(device().resourceScale, 1.125);
  auto dir = std::filesystem::temp_directory_path() / "tintara-startup-test";
  std::filesystem::create_directories(dir);
  auto file = (dir / "dot.bmp").string();
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 2, 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(SDL_SaveBMP(s, file.c_str()), 0);
  SDL_FreeSurface(s);
  auto image = e().display().newImage(nullptr, file);
  EXPECT_DOUBLE_EQ(image->xScale(), 1.125);
  EXPECT_DOUBLE_EQ(image->yScale(), 1.125);
  // The scale is kept apart from the size: the picture is 4 pixels wide and width() still says 4.
  EXPECT_DOUBLE_EQ(image->width(), 4);
}

TEST_F(StartedGame, TouchBlockerSwallowsTouchesUntilEnabled) {
  auto button = e().display().newRect(nullptr, 100, 100, 50, 50);
  int touches = 0;
  button->addTouchListener([&](const engine::TouchEvent& event) {
    // A tap is a press and a release; counting only the press makes one tap one touch.
    if (event.phase == engine::TouchPhase::Began) ++touches;
    return true;
  });
  EXPECT_FALSE(isTouchBlocked());
  h_.tap(100, 100);
  EXPECT_EQ(touches, 1);

  enableTouch(false, 0.5);
  EXPECT_TRUE(isTouchBlocked());
  h_.tap(100, 100);
  EXPECT_EQ(touches, 1);
  // The front hit is the topmost object, so the blocker has to lie above the button.
  auto hits = e().stage().hitTest(100, 100);
  ASSERT_FALSE(hits.empty());
  EXPECT_EQ(hits.front()->name(), "touchBlocker");
  EXPECT_DOUBLE_EQ(hits.front()->alpha(), 0.5);

  enableTouch(true);
  EXPECT_FALSE(isTouchBlocked());
  // hits still holds the blocker, so its alpha can be read after touches are enabled again. It
  // drops from 0.5 to 0.01, and the next tap reaches the button.
  EXPECT_DOUBLE_EQ(hits.front()->alpha(), 0.01);
  h_.tap(100, 100);
  EXPECT_EQ(touches, 2);
}

TEST_F(StartedGame, BackKeyGoesToTopPopupThenScene) {
  auto scene = std::make_shared<RecordingScene>();
  // The factory hands out the same object the test holds, so its counters can be read here.
  e().composer().registerScene("S", [scene] { return scene; });
  e().composer().gotoScene("S");

  // Only the release of "back" is routed.
  EXPECT_FALSE(h_.key("back", engine::KeyPhase::Down));
  EXPECT_FALSE(h_.key("home", engine::KeyPhase::Up));
  EXPECT_FALSE(h_.key("q", engine::KeyPhase::Up));

  // No popup, the scene without a handler: handled anyway.
  EXPECT_TRUE(h_.key("back", engine::KeyPhase::Up));
  scene->keyAnswer = false;
  // With no popup shown, the scene's own answer becomes the result of the key.
  EXPECT_FALSE(h_.key("back", engine::KeyPhase::Up));
  EXPECT_EQ(scene->keys, 1);
  scene->keyAnswer = true;

  auto lower = std::make_shared<FakePopup>();
  auto top = std::make_shared<FakePopup>();
  addHidablePopup(lower);
  // The popup added last is the top one.
  addHidablePopup(top);
  // The popup returns false, yet the key counts as handled.
  EXPECT_TRUE(h_.key("back", engine::KeyPhase::Up));
  EXPECT_EQ(top->keys, 1);
  EXPECT_EQ(lower->keys, 0);
  EXPECT_EQ(scene->keys, 1);

  // A top popup that does not answer passes the key to the scene.
  top->answers = false;
  EXPECT_TRUE(h_.key("back", engine::KeyPhase::Up));
  EXPECT_EQ(scene->keys, 2);
  EXPECT_EQ(lower->keys, 0);

  // A popup that dies while shown leaves no dangling entry.
  top.reset();
  // The test held the last reference to top, so the popup below now takes the key, not the scene.
  EXPECT_TRUE(h_.key("back", engine::KeyPhase::Up));
  EXPECT_EQ(lower->keys, 1);
  removeHidablePopup(lower.get());
  EXPECT_TRUE(h_.key("back", engine::KeyPhase::Up));
  EXPECT_EQ(scene->keys, 3);
}

TEST_F(StartedGame, SystemEventsReachTheCurrentScene) {
  EXPECT_FALSE(h_.system(engine::SystemEventType::Suspend));  // no scene yet
  auto scene = std::make_shared<RecordingScene>();
  e().composer().registerScene("S", [scene] { return scene; });
  e().composer().gotoScene("S");
  EXPECT_TRUE(h_.system(engine::SystemEventType::Suspend));
  EXPECT_TRUE(h_.system(engine::SystemEventType::Resume));
  EXPECT_EQ(scene->systemEvents, (std::vector<std::string>{"applicationSuspend", "applicationResume"}));
}

TEST_F(StartedGame, ReleaseBuildIsSilentAndAnalyticsStarted) {
  EXPECT_FALSE(debugMode());
  EXPECT_FALSE(engine::logEnabled());
  EXPECT_TRUE(Analytics::isInitialised());
  auto* local = dynamic_cast<LocalAnalyticsClient*>(&Analytics::client());
  ASSERT_NE(local, nullptr);
  // Exactly one event: start-up itself sends it, and nothing else has run yet.
  ASSERT_EQ(local->sent().size(), 1u);
  EXPECT_EQ(local->sent()[0].category, "Startgame");
  EXPECT_EQ(local->sent()[0].action, "Quillon");
  EXPECT_TRUE(e().system().statusBarHidden() || e().display().statusBarHidden());
}

}  // namespace
}  // namespace tintara

namespace tintara {
namespace {

TEST_F(StartedGame, SavesGoToTheDocumentsDirectory) {
  EXPECT_EQ(utils::documentsDirectory(), e().system().documentsDirectory());
  bool saved = false;
  utils::saveData({{"music", true}}, "setting", false, false,
                  [&](const utils::SaveResult& r) { saved = r.success; });
  // Read straight after the call, so the callback has to run before saveData returns.
  EXPECT_TRUE(saved);
  EXPECT_TRUE(std::filesystem::exists(e().system().documentsDirectory() / "setting"));
  utils::removeCache("setting");
}

}  // namespace
}  // namespace tintara

namespace tintara {
namespace {

TEST_F(StartedGame, SetMaskTakesOffsetsAndSizesAsSharesOfTheMaskPicture) {
  auto group = e().display().newGroup(nullptr);
  auto mask = std::make_shared<engine::Mask>("mask_default.png", kMaskPictureSize, kMaskPictureSize);
  // Sizes become scales by division by the picture's size: 277 gives 0.5 and 554 gives 1.
  setMask(*group, mask, 10, 20, 277, 554);
  EXPECT_EQ(group->mask(), mask);
  EXPECT_DOUBLE_EQ(group->maskX(), 10);
  EXPECT_DOUBLE_EQ(group->maskY(), 20);
  EXPECT_DOUBLE_EQ(group->maskScaleX(), 0.5);
  EXPECT_DOUBLE_EQ(group->maskScaleY(), 1);
  // Absent values leave what was set before.
  setMask(*group, mask, std::nullopt, 5);
  // Only y was passed, so x stays 10 and the scale stays 0.5 while y goes from 20 to 5.
  EXPECT_DOUBLE_EQ(group->maskX(), 10);
  EXPECT_DOUBLE_EQ(group->maskY(), 5);
  EXPECT_DOUBLE_EQ(group->maskScaleX(), 0.5);
}

}  // namespace
}  // namespace tintara

namespace tintara {
namespace {

// The folder check writes for real: the mode bits alone would pass /proc as root.
TEST(DataFolder, TheCheckCreatesWritesSyncsAndRenamesForReal) {
  const auto dir = std::filesystem::path(TINTARA_TEST_BUILD_DIR) / "datafolder-check";
  // Clears what an earlier run may have left, which would spoil the emptiness check below.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  EXPECT_EQ(checkDataFolder(dir), "");
  EXPECT_TRUE(std::filesystem::is_empty(dir)) << "it leaves nothing behind";
  EXPECT_NE(checkDataFolder("/proc"), "") << "no file can be made there, whoever we are";
  EXPECT_EQ(checkDataFolder(dir / "gone"), "the folder is gone");
  std::filesystem::remove_all(dir);
}

TEST(DataFolder, OneLockPerFolderUntilItsHolderEnds) {
  const auto dir = std::filesystem::path(TINTARA_TEST_BUILD_DIR) / "datafolder-lock";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  {
    DataFolderLock first(dir);
    EXPECT_FALSE(first.heldElsewhere());
    // Both holders live in one process, so the lock has to tell holders apart, not just processes.
    DataFolderLock second(dir);
    EXPECT_TRUE(second.heldElsewhere());
  }
  // Taken only after the block above has ended and destroyed both earlier locks.
  DataFolderLock again(dir);
  EXPECT_FALSE(again.heldElsewhere()) << "released with its holder";
  EXPECT_FALSE(DataFolderLock(dir / "gone").heldElsewhere()) << "a lock that cannot be made stops nothing";
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tintara
