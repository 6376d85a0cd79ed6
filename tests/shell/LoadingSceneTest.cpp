// The loading scene on the headless engine with the shipped resources: the logo's timing
// and scale, "Loading...", the catalogue, and the way on to the menu; and the skeleton
// display objects it is made of.
#include "shell/LoadingScene.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "base/Services.h"
#include "engine/HeadlessEngine.h"
#include "engine/Log.h"
#include "engine/audio/Audio.h"
#include "gameNetwork/Analytics.h"
#include "persistence/GameDataManager.h"
#include "persistence/ScoreManager.h"
#include "persistence/SettingManager.h"
#include "shell/SkeletonObjectComponent.h"
#include "shell/Startup.h"
#if __has_include("shell/QuickPlay.h")
#include "shell/QuickPlay.h"
#endif
#include "ui/Device.h"
#include "ui/Globals.h"
#include "ui/SoundManager.h"
#include "ui/TextureManager.h"
#include "ui/ZephraUI.h"

namespace tintara {
namespace {

namespace fs = std::filesystem;
using engine::Json;

// The root may come from an environment variable, else it is "res" under the working directory. It
// is made absolute because resourcesWithSkeletons uses these paths as symlink targets, and a
// relative target would be resolved from the link's own folder.
fs::path shippedResources() {
  const char* r = std::getenv("TINTARA_TEST_RES");
  return fs::absolute(r ? fs::path(r) : fs::path("res"));
}

Json shippedLogo() {
  std::ifstream in(shippedResources() / "skeleton" / "logo_quillon_skeleton.json");
  return Json::parse(in);
}

// Gives an empty folder named after the running test, so tests do not share files. A second call
// with the same `what` in one test wipes the first folder, so the earlier user must be gone by
// then. It needs a running test, as the name is taken from it.
fs::path scratch(const std::string& what) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  fs::path dir = fs::temp_directory_path() / "tintara-shell-tests" /
                 (std::string(info->test_suite_name()) + "." + info->name() + "." + what);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// The shipped resources with other skeleton data in place of the shipped one.
fs::path resourcesWithSkeletons(const std::map<std::string, Json>& skeletons) {
  const fs::path dir = scratch("res");
  // The rest of the resources is linked rather than copied. Only "skeleton" becomes a real folder,
  // so a test can write or delete in it without touching the shipped data.
  for (const auto& entry : fs::directory_iterator(shippedResources()))
    if (entry.path().filename() != "skeleton") fs::create_directory_symlink(entry.path(), dir / entry.path().filename());
  fs::create_directories(dir / "skeleton");
  // The stream is a temporary, closed at the end of the statement, so the file is complete on disk
  // before an engine reads it.
  for (const auto& [name, doc] : skeletons) std::ofstream(dir / "skeleton" / (name + ".json")) << doc.dump();
  return dir;
}

// The logo with its animation stretched in time by `factor`.
Json stretchedLogo(double factor) {
  // Changes only times, so the poses stay the same and just the length differs. A factor of 3
  // turns a key at 0.5 s into one at 1.5 s; a key without a time counts as 0 and stays there.
  Json doc = shippedLogo();
  for (auto& section : {"bones", "slots"})
    for (auto& [owner, timelines] : doc["animations"]["animation"][section].items())
      for (auto& [kind, keys] : timelines.items())
        for (Json& key : keys) {
          key["time"] = key.value("time", 0.0) * factor;
          // A curve given as an array alternates time and value, so the step of 2 scales the times
          // and leaves the values alone. A curve of another kind holds no times and is skipped.
          if (key.contains("curve") && key["curve"].is_array())
            for (std::size_t i = 0; i < key["curve"].size(); i += 2) key["curve"][i] = key["curve"][i].get<double>() * factor;
        }
  return doc;
}

// A scene that records the parameters it was entered with.
class RecordingScene : public engine::Scene {
 public:
  // Keeps a reference, so the vector must outlive each visit to the scene; here it belongs to the
  // Game that registers the scene.
  explicit RecordingScene(std::vector<Json>& visits) : visits_(visits) {}
  void onShow(const engine::SceneEvent& e) override {
    // Recording in the Did phase alone gives one entry per visit, which lets the tests count
    // visits by the size of the vector.
    if (e.phase == engine::ScenePhase::Did) visits_.push_back(e.params);
  }

 private:
  std::vector<Json>& visits_;
};

// A started game whose first scene is the loading scene, with stand-ins for the scenes after it.
class Game {
 public:
  explicit Game(int width = 720, int height = 1280, const fs::path& resources = shippedResources())
      : h(width, height, options(resources, documents)) {
    // The state that startup returns is kept until the destructor, which drops it while the engine
    // still exists.
    state_ = startup(h.engine(), false);
    auto& composer = h->composer();
    // The scene is registered again under its own name here, and the two after it are replaced by
    // recorders, so leaving the loading scene shows where it went and with which parameters.
    composer.registerScene(kLoadingSceneName, [] { return std::make_shared<LoadingScene>(); });
    composer.registerScene("MainmenuScene", [this] { return std::make_shared<RecordingScene>(menuVisits); });
    composer.registerScene("IngameScene", [this] { return std::make_shared<RecordingScene>(gameVisits); });
  }
  ~Game() {
    state_.reset();
    // What the engine takes down with it finds no engine to call.
    unbindApp();
    engine::setLogEnabled(false);
  }
  // The registered factories capture `this`, so a copy would have scenes that record into the
  // vectors of the original.
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // Holds the scene: it discards itself once it has been left.
  void start(Json params = Json::object()) {
    h->composer().gotoScene(kLoadingSceneName, {.params = std::move(params)});
    held_ = h->composer().getScene(kLoadingSceneName);
  }
  // Works after the composer has let go of the scene too, because held_ still owns it. Valid only
  // once start() has been called.
  LoadingScene& scene() { return static_cast<LoadingScene&>(*held_); }
  bool loadingSceneKept() { return h->composer().getScene(kLoadingSceneName) != nullptr; }
  std::string current() { return h->composer().currentSceneName(); }
  // One frame `ms` after the last one.
  void frameAfter(double ms) {
    // The clock is set by hand, so a single frame can be as long as a test wants; h.frames() and
    // h.advance() are used where the length of each frame does not matter.
    h->manualClock()->set(h.now() + ms);
    h->step();
  }

 private:
  // A run of its own: made before the engine and dropped after it.
  Services services_;

 public:
  const fs::path documents = scratch("documents");  // before the engine that uses it
  engine::HeadlessEngine h;
  std::vector<Json> menuVisits, gameVisits;

 private:
  static engine::EngineOptions options(const fs::path& resources, const fs::path& documents) {
    engine::EngineOptions o;
    o.system.resourceDirectory = resources;
    o.system.documentsDirectory = documents;
    return o;
  }
  std::unique_ptr<StartupState> state_;
  std::shared_ptr<engine::Scene> held_;
};

// Stretching the logo to 0.26, 2.6 and 7.8 s shows that the scene waits for the animation itself
// and not for a fixed delay.
TEST(LoadingScene, TheMenuComesOnlyAfterTheLogoHasEndedWhateverItsLength) {
  for (double factor : {0.1, 1.0, 3.0}) {
    SCOPED_TRACE("logo stretched by " + std::to_string(factor));
    Game g(720, 1280, resourcesWithSkeletons({{kLogoSkeleton, stretchedLogo(factor)}}));
    g.start();
    const auto entry = g.scene().logoEntry();
    ASSERT_TRUE(entry);
    const double duration = entry->animation().duration;
    EXPECT_NEAR(duration, 2.6 * factor, 1e-9);
    int frames = 0;
    // The limit of 1000 frames ends the loop if the menu never comes; the assertion on the current
    // scene then fails instead of the test hanging.
    while (g.current() == kLoadingSceneName && frames < 1000) {
      // Compared before each frame, so the phase and the entry are read at the same moment: "logo"
      // until the entry is complete, "loading" from then until the jump.
      EXPECT_EQ(g.scene().dumpState()["phase"], entry->isComplete() ? "loading" : "logo");
      g.h.frames(1);
      ++frames;
      if (g.current() != kLoadingSceneName) {
        EXPECT_TRUE(entry->isComplete()) << "left at " << entry->trackTime() << " s";
      }
    }
    ASSERT_EQ(g.current(), "MainmenuScene");
    EXPECT_GE(entry->trackTime(), duration);
    // One and a half frames at 60 a second are 25 ms: room for the step in which the logo ends,
    // but not for a second idle frame.
    EXPECT_LT(entry->trackTime(), duration + 1.5 / 60) << "the menu waited longer than a frame after the logo";
    ASSERT_EQ(g.menuVisits.size(), 1u);
    EXPECT_EQ(g.menuVisits[0], (Json{{"start", true}}));
    EXPECT_EQ(g.scene().dumpState()["phase"], "done");
  }
}

TEST(LoadingScene, OnceLeftItIsDiscardedWithTheLogoAndItsPictures) {
  Game g;
  // Goes to the scene directly and not through start(), whose held_ pointer would keep the scene
  // alive and defeat the check below.
  g.h->composer().gotoScene(kLoadingSceneName);
  std::weak_ptr<engine::Scene> scene = g.h->composer().getScene(kLoadingSceneName);
  // Weak pointers watch the scene and the logo without owning them; the lock is a temporary that
  // is released at the end of this statement.
  std::weak_ptr<engine::DisplayObject> logo = static_cast<LoadingScene&>(*scene.lock()).logo()->shared_from_this();
  for (int frames = 0; g.current() == kLoadingSceneName && frames < 1000; ++frames) g.h.frames(1);
  ASSERT_EQ(g.current(), "MainmenuScene");
  // The discard follows the switch of scenes, so a few more frames run before the scene is
  // expected to be gone.
  g.h.frames(2);
  EXPECT_FALSE(g.loadingSceneKept());
  EXPECT_TRUE(scene.expired()) << "the scene outlives its last visit";
  EXPECT_TRUE(logo.expired()) << "the logo, and with it its pictures, outlives the scene";
}

TEST(LoadingScene, TheFirstFrameAdvancesTheLogoByNothingAndALongOneByItsWholeTime) {
  Game g;
  g.start();
  const auto entry = g.scene().logoEntry();
  // The first frame only sets the time that later ones are measured from. Counting its 400 ms
  // would skip the start of the logo after a slow launch.
  g.frameAfter(400);  // the first frame event, however late
  EXPECT_EQ(entry->trackTime(), 0);
  g.frameAfter(1000);  // a slow start
  EXPECT_DOUBLE_EQ(entry->trackTime(), 1.0);
  g.frameAfter(16);
  EXPECT_DOUBLE_EQ(entry->trackTime(), 1.016);
  // The track time was 1.016 s, so 5 s more takes it well past the end at 2.6 s within a single
  // step.
  g.frameAfter(5000);  // past its end in one go: it completes, and stays on its last pose
  EXPECT_TRUE(entry->isComplete());
  const double last = entry->trackTime();
  EXPECT_EQ(g.current(), kLoadingSceneName) << "the loading step waits for its delayed call";
  // Completing the logo only schedules the loading step; the next frame runs it and leaves for the
  // menu.
  g.frameAfter(16);
  EXPECT_EQ(g.current(), "MainmenuScene");
  EXPECT_EQ(entry->trackTime(), last) << "the logo is no longer updated";
}

TEST(LoadingScene, TheLogoKeepsTheHdArtSizeAndTakesTheSameShareOfTheWidth) {
  struct Case {
    int width, height;
    const char* art;
    double logoScale, imageScale;
  };
  // The logo's scale is the width divided by 800 in each case: 720 gives 0.9, 320 gives 0.4 and
  // 640 gives 0.8. The sd pictures are drawn at twice their size to make up for the smaller art.
  for (const Case c : {Case{720, 1280, "hd", 0.9, 1}, Case{320, 480, "sd", 0.4, 2}, Case{640, 960, "hd", 0.8, 1}}) {
    SCOPED_TRACE(std::to_string(c.width) + " wide");
    Game g(c.width, c.height);
    ASSERT_EQ(device().resolutionType, c.art);
    g.start();
    // 3000 ms outlasts the logo of 2.6 s, so the composer has already moved on; the logo can still
    // be examined because Game holds the scene.
    g.h.advance(3000);  // every attachment has been shown once
    SkeletonObject& logo = *g.scene().logo();
    EXPECT_DOUBLE_EQ(logo.xScale(), c.logoScale);
    EXPECT_DOUBLE_EQ(logo.yScale(), c.logoScale);
    EXPECT_DOUBLE_EQ(logo.x(), c.width / 2.0);
    EXPECT_DOUBLE_EQ(logo.y(), c.height / 2.0 - 50);
    int images = 0;
    for (const auto& slot : logo.skeleton.data().slots) {
      // Each slot of the skeleton must have a group by now, since a slot without one has not shown
      // a picture.
      const ImageGroup* group = logo.imageGroup(slot.name);
      ASSERT_NE(group, nullptr) << slot.name;
      for (const auto& image : group->images) {
        ++images;
        EXPECT_NEAR(image->xScale(), c.imageScale, 1e-12) << slot.name;
        EXPECT_NEAR(image->yScale(), c.imageScale, 1e-12) << slot.name;
        EXPECT_NE(image->picture()->source().find(std::string("gfx/image/") + c.art + "/"), std::string::npos);
      }
    }
    EXPECT_EQ(images, 13) << "eleven slots, two of them with two pictures";
  }
}

TEST(LoadingScene, LoadingShowsItsTextThenLoadsTheCatalogueAfterADelayedCall) {
  Game g(720, 1280);
  // Written after startup but before the scene starts: data that the score manager has to reject,
  // so that its notice proves the scores were read during loading.
  std::ofstream(g.documents / ScoreManager::kFileName) << "{\"data\": \"edited by hand\"}";
  std::vector<std::string> notices;
  ScoreManager::Hooks hooks;
  // The hook captures `notices` by reference and must be in place before the loading step runs.
  hooks.notice = [&](const std::string& title, const std::string&, bool) { notices.push_back(title); };
  ScoreManager::instance().setHooks(std::move(hooks));
  g.start();
  ASSERT_FALSE(g.h->audio().recording().empty());
  EXPECT_EQ(g.h->audio().recording().front().name, "logo_quillon");
  EXPECT_EQ(g.h->audio().recording().front().startMs, 0);
  EXPECT_FALSE(SoundManager::hasSound("click")) << "nothing of the catalogue before the logo has ended";
  g.frameAfter(16);
  // The first frame counted as nothing, so these 2600 ms bring the track to exactly its length.
  // The text appears in this same frame while the catalogue stays unloaded.
  g.frameAfter(2600);  // the logo ends in this frame
  engine::Text* text = g.scene().loadingText();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text(), "Loading...");
  EXPECT_EQ(text->font(), "King Of The Hill 2_0");
  // Sizes follow the resource scale of a 720 wide screen: 40 * 1.125 is 45.
  EXPECT_DOUBLE_EQ(text->fontSize(), 40 * 1.125);
  EXPECT_DOUBLE_EQ(text->x(), 360);
  EXPECT_DOUBLE_EQ(text->y(), 1280 - 100);
  // Still at the start of its fade-in, so the text has been made but cannot be seen yet.
  EXPECT_EQ(text->alpha(), 0);
  EXPECT_TRUE(TextureManager::atlasNames().empty());
  EXPECT_EQ(g.current(), kLoadingSceneName);

  g.frameAfter(16);  // the delayed call: everything, in one go, then the menu
  EXPECT_EQ(g.current(), "MainmenuScene");
  const std::vector<std::string> atlases = TextureManager::atlasNames();
  // Compared as a set, because the order of the atlas names is no part of what is checked.
  EXPECT_EQ(std::set<std::string>(atlases.begin(), atlases.end()),
            (std::set<std::string>{"mainmenuTexture_hd", "imageTexture_hd", "ingameTexture_hd", "ingameNoelTexture_hd"}));
  for (const char* music : {"bgmgameover", "bgmingame", "bgmmainmenu"}) EXPECT_TRUE(SoundManager::hasStream(music)) << music;
  for (const char* sound : {"bonus_appear", "bonus_tap", "click", "clink", "gameover", "level_up", "match_1", "match_2",
                            "newrow", "prisea", "shot", "uiclick", "stampdown"})
    EXPECT_TRUE(SoundManager::hasSound(sound)) << sound;
  for (const std::string& mode : gameModes) EXPECT_TRUE(GameDataManager::instance().isCached(mode)) << mode;
  EXPECT_TRUE(SettingManager::instance().checkFirstRun()) << "a fresh documents folder is a first run";
  EXPECT_EQ(notices, std::vector<std::string>{"Warning!"}) << "the high scores are read last";

  // Its fade-in (inQuad over 1500 ms) goes with the scene: the menu is drawn over it anyway.
  const double alphaWhenLeft = text->alpha();
  // With the 16 ms frame above, 734 and 750 ms add up to 1500, the whole length of the fade-in.
  // The text can still be read because Game holds the discarded scene.
  g.frameAfter(750 - 16);
  g.frameAfter(750);
  EXPECT_FALSE(g.loadingSceneKept());
  EXPECT_EQ(text->alpha(), alphaWhenLeft) << "a tween of the discarded scene still runs";
}

#if __has_include("shell/QuickPlay.h")
TEST(LoadingScene, AGameAskedForOnTheCommandLineFollowsLoadingInsteadOfTheMenu) {
  Game g;
  setQuickPlayMode("frozen");
  g.start();
  g.h.advance(3000);
  // Reset before the assertions: the mode is not part of this Game, and an ASSERT that ends the
  // test early would leave it set for the next one.
  setQuickPlayMode("");
  EXPECT_EQ(g.current(), "IngameScene");
  ASSERT_EQ(g.gameVisits.size(), 1u);
  EXPECT_EQ(g.gameVisits[0], (Json{{"mode", "frozen"}}));
  EXPECT_TRUE(g.menuVisits.empty());
}
#endif

// A skeleton whose one slot switches a -> b -> a -> b in every pass.
Json flickering() {
  return Json::parse(R"({
    "bones": [{"name": "root"}, {"name": "arm", "parent": "root", "x": 40, "y": 30, "rotation": 90}],
    "slots": [
      {"name": "back", "bone": "root", "attachment": "logo_quillon_glow"},
      {"name": "flag", "bone": "arm", "color": "ff000080", "attachment": "logo_quillon_q"}
    ],
    "skins": {"default": {
      "back": {"logo_quillon_glow": {"width": 240, "height": 240}},
      "flag": {"logo_quillon_q": {"width": 96, "height": 120}, "logo_quillon_u": {"width": 72, "height": 120, "x": 10}}
    }},
    "animations": {"animation": {"slots": {"flag": {"attachment": [
      {"name": "logo_quillon_q"}, {"time": 0.25, "name": "logo_quillon_u"}, {"time": 0.5, "name": "logo_quillon_q"},
      {"time": 0.75, "name": "logo_quillon_u"}, {"time": 1, "name": null}
    ]}}}}
  })");
}

TEST(SkeletonObject, EachAttachmentIsLoadedOnceAndOneImageOfAGroupShows) {
  Game g(720, 1280, resourcesWithSkeletons({{"flicker", flickering()}}));
  auto object = SkeletonObjectComponent::createSkeletonObject("flicker");
  g.h->stage().root().insert(object);
  object->setPosition(100, 200);
  object->play();  // looping
  const ImageGroup* flag = object->imageGroup("flag");
  ASSERT_NE(flag, nullptr);
  std::vector<engine::Image*> seen;
  // The checks come before the update, so the first round sees the pose left by play(). Forty
  // updates of 0.25 s make 10 s, and the loop ends back at the start of a pass.
  for (int step = 0; step < 40; ++step) {  // ten passes, a quarter at a time
    SCOPED_TRACE(step);
    const auto* attachment = object->skeleton.findSlot("flag")->attachment;
    // With no attachment the whole group is hidden; with one, the group shows and exactly one of
    // its images does.
    EXPECT_EQ(flag->group->isVisible(), attachment != nullptr);
    if (attachment) {
      ASSERT_EQ(flag->currentAttachment, attachment);
      int visible = 0;
      for (const auto& image : flag->images) visible += image->isVisible();
      EXPECT_EQ(visible, 1);
      EXPECT_TRUE(flag->current->isVisible());
      EXPECT_NE(flag->current->picture()->source().find(attachment->path), std::string::npos);
    }
    object->updateSkeleton(0.25);
  }
  // Ten passes have shown each picture many times, so a higher count would mean that switching
  // makes new images instead of reusing old ones.
  ASSERT_EQ(flag->images.size(), 2u) << "q and u, made once each";
  EXPECT_EQ(flag->attachments[0]->name, "logo_quillon_q");
  EXPECT_EQ(flag->attachments[1]->name, "logo_quillon_u");
  EXPECT_EQ(flag->group->numChildren(), 2u);
  // The groups keep the slots' drawing order, and carry the bone's pose on screen (y down, clockwise).
  ASSERT_EQ(object->numChildren(), 2u);
  EXPECT_EQ(object->child(0).get(), object->imageGroup("back")->group.get());
  object->updateSkeleton(0.1);  // q again
  EXPECT_DOUBLE_EQ(flag->group->x(), 40);
  // The bone's y of 30 and rotation of 90 change sign on the way from the skeleton's upward axis
  // to the screen's downward one.
  EXPECT_DOUBLE_EQ(flag->group->y(), -30);
  EXPECT_NEAR(flag->group->rotation(), -90, 1e-9);
  // The slot colour ff000080 is split: its alpha, 0x80 or 128 of 255, goes to the group, while the
  // red goes to the image's fill at full alpha.
  EXPECT_NEAR(flag->group->alpha(), 128 / 255.0, 1e-9);
  EXPECT_EQ(flag->current->fillColor(), (engine::Color{1, 0, 0, 1}));
}

TEST(SkeletonObject, ASkinSwitchShowsTheNewSkinsPicturesInTheSetupPose) {
  Json doc = flickering();
  // The gold skin reuses the attachment name of the default one but points its path at another
  // picture, so a lookup by name alone would show the wrong image.
  doc["skins"]["gold"] = {{"flag", {{"logo_quillon_q", {{"path", "logo_quillon_n"}, {"width", 72}, {"height", 120}}}}}};
  Game g(720, 1280, resourcesWithSkeletons({{"skinned", doc}}));
  auto object = SkeletonObjectComponent::createSkeletonObject("skinned");
  object->play();
  object->updateSkeleton(0.3);  // u shows
  // The switch goes back to the setup pose, where the flag's attachment is the q. In the gold skin
  // that name leads to the n picture, although u was showing before.
  object->setSkin("gold");
  const ImageGroup* flag = object->imageGroup("flag");
  ASSERT_NE(flag, nullptr);
  EXPECT_NE(flag->current->picture()->source().find("logo_quillon_n.png"), std::string::npos);
  EXPECT_EQ(flag->images.size(), 3u) << "q and u of the default skin, then the gold q";
  object->setSkin("default");
  EXPECT_NE(flag->current->picture()->source().find("logo_quillon_q.png"), std::string::npos);
  EXPECT_EQ(flag->images.size(), 3u) << "the default q is reused";
  EXPECT_THROW(object->setSkin("silver"), std::exception);
}

TEST(SkeletonObject, ImagesTakeTheImageScaleAndTheDefaultOneUnlessTold) {
  struct Case {
    std::optional<double> scale;
    bool dontScaleWithDefault;
    double expected;  // on top of the resourceScale of 720 wide (1.125)
  };
  Game g(720, 1280, resourcesWithSkeletons({{"flicker", flickering()}}));
  SkeletonObjectComponent::setDefaultScale(3);
  // The default applies on top of an explicit scale unless it is turned off: 0.5 * 3 is 1.5, which
  // with the resource scale makes 1.6875. With neither, the factor is 1.
  for (const Case c : {Case{{}, false, 3}, Case{{}, true, 1}, Case{0.5, false, 1.5}, Case{0.5, true, 0.5}}) {
    auto object = SkeletonObjectComponent::createSkeletonObject("flicker", c.scale, c.dontScaleWithDefault);
    object->play(true);
    EXPECT_DOUBLE_EQ(object->imageGroup("back")->current->xScale(), 1.125 * c.expected);
  }
}

TEST(SkeletonObject, UpdateSkipsObjectsThatAreHiddenOrFarOffScreen) {
  Game g(720, 1280, resourcesWithSkeletons({{"flicker", flickering()}}));
  auto object = SkeletonObjectComponent::createSkeletonObject("flicker");
  g.h->stage().root().insert(object);
  object->play();
  struct Case {
    double x, y;
    bool visible;
    bool updates;
  };
  // The bounds reach a fifth of the screen beyond each edge: x -144 to 864, y -256 to 1536.
  const Case cases[] = {{360, 640, true, true},   {-140, -250, true, true}, {860, 1530, true, true},
                        {-150, 640, true, false}, {360, 1540, true, false}, {360, 640, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
    object->setPosition(c.x, c.y);
    object->setVisible(c.visible);
    // The margins are 720 / 5 = 144 and 1280 / 5 = 256, so x = -140 still updates and x = -150
    // does not. The last case is in the middle of the screen and is skipped for being hidden
    // alone.
    const double before = object->state.current()->trackTime();
    EXPECT_EQ(object->update(0.1), c.updates);
    // A skipped update leaves the track time as it was, so the object later goes on from where it
    // stopped.
    EXPECT_DOUBLE_EQ(object->state.current()->trackTime(), before + (c.updates ? 0.1 : 0));
  }
}

TEST(SkeletonObject, CachedDataIsReadOnceAndMissingPicturesAreNamed) {
  Json missing = flickering();
  // No slot or key uses this attachment, so the error shows that the pictures of a skin are looked
  // up when the object is made and not when they first show.
  missing["skins"]["default"]["flag"]["logo_quillon_x"] = {{"width", 10}, {"height", 10}};
  const fs::path res = resourcesWithSkeletons({{"flicker", flickering()}, {"missing", missing}});
  Game g(720, 1280, res);
  // Caught by hand because the message matters: it has to name the attachment, the picture file
  // and the slot.
  try {
    SkeletonObjectComponent::createSkeletonObject("missing");
    ADD_FAILURE() << "made a skeleton without its picture";
  } catch (const std::exception& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find("\"logo_quillon_x\""), std::string::npos) << message;
    EXPECT_NE(message.find("gfx/image/hd/logo_quillon_x.png"), std::string::npos) << message;
    EXPECT_NE(message.find("\"flag\""), std::string::npos) << message;
  }
  EXPECT_THROW(SkeletonObjectComponent::createSkeletonObject("nothing"), std::exception);

  SkeletonObjectComponent::startCacheJson();
  auto first = SkeletonObjectComponent::createSkeletonObject("flicker");
  // With the file gone, a second object can come only from the cache, and both must share the same
  // data object. The file is in the scratch folder.
  fs::remove(res / "skeleton" / "flicker.json");
  auto second = SkeletonObjectComponent::createSkeletonObject("flicker");
  EXPECT_EQ(&first->skeleton.data(), &second->skeleton.data()) << "read once while caching";
  // Clearing the cache makes the next creation read the file again, which now fails.
  SkeletonObjectComponent::stopAndClearCacheJson();
  EXPECT_THROW(SkeletonObjectComponent::createSkeletonObject("flicker"), std::exception);
}

}  // namespace
}  // namespace tintara
