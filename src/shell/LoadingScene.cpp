#include "shell/LoadingScene.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "persistence/GameDataManager.h"
#include "persistence/ScoreManager.h"
#include "persistence/SettingManager.h"
#include "shell/SkeletonObjectComponent.h"
#include "ui/Device.h"
#include "ui/Globals.h"
#include "ui/SoundManager.h"
#include "ui/TextureManager.h"

// The choice of the scene after loading (--play) lands from another branch; it is
// used as soon as it is here.
#if __has_include("shell/QuickPlay.h")
#include "shell/QuickPlay.h"
#define TINTARA_HAS_QUICK_PLAY 1
#endif

namespace tintara {

namespace {

constexpr const char* kAtlases[] = {"mainmenuTexture", "imageTexture", "ingameTexture", "ingameNoelTexture"};
constexpr const char* kJingle = "logo_quillon";
constexpr const char* kFont = "King Of The Hill 2_0";

}  // namespace

void LoadingScene::onCreate(const engine::SceneEvent&) {
  const Device& d = device();
  // Cancels the resourceScale of the image rule: the logo is drawn at the size of the hd art.
  const double imageScale = (d.resolutionType == "hd" ? 1.0 : 2.0) / d.resourceScale;
  logo_ = SkeletonObjectComponent::createSkeletonObject(kLogoSkeleton, imageScale, true);
  logo_->setScale(0.8 * d.deviceScale);
  view().insert(logo_);
  logo_->setPosition(app().contentWidth() / 2, app().contentHeight() / 2 - 50);
}

void LoadingScene::onShow(const engine::SceneEvent& event) {
  if (event.phase != engine::ScenePhase::Did || entered_) return;
  entered_ = true;
  entry_ = logo_->play(true, "animation");
  updater_ = app().runtime().addEnterFrame([this](const engine::FrameEvent& e) { onFrame(e.timeMs); });
  SoundManager::addSound(kJingle);
  SoundManager::playSound(kJingle);
  entry_->setOnComplete([this](engine::skeleton::TrackEntry&) { onLogoComplete(); });
}

void LoadingScene::onHide(const engine::SceneEvent& event) {
  if (event.phase != engine::ScenePhase::Did) return;
  // Never shown again: the logo's pictures and the scene go once it is left.
  updater_ = {};
  app().composer().removeScene(sceneName());
}

void LoadingScene::onFrame(double nowMs) {
  // The first frame advances the logo by 0; after a slow start the next one makes up the whole time.
  const double elapsed = lastFrameMs_ ? nowMs - *lastFrameMs_ : 0;
  lastFrameMs_ = nowMs;
  logo_->updateSkeleton(elapsed * 0.001);
}

void LoadingScene::onLogoComplete() {
  if (phase_ != "logo") return;
  phase_ = "loading";
  updater_.reset();  // the logo stays on its last pose
  auto& e = app();
  loadingText_ = e.display().newText(&view(), {.text = "Loading...",
                                               .x = e.contentWidth() / 2,
                                               .y = e.contentHeight() - 100,
                                               .font = kFont,
                                               .fontSize = 40 * device().deviceScale});
  loadingText_->setAlpha(0);
  e.transition().to(loadingText_, {.time = 1500, .transition = engine::easing::inQuad, .alpha = 1.0});
  // A frame goes by first, so that "Loading..." is drawn before the thread is busy.
  e.timer().performWithDelay(view(), 1, [this] {
    loadResource();
    phase_ = "done";
    gotoNextScene();
  });
}

void LoadingScene::loadResource() {
  for (const char* atlas : kAtlases) TextureManager::loadAtlas(atlas, true);
  SoundManager::addCatalogue();
  GameDataManager::instance().loadDatas();
  SettingManager::instance().initPlay();
  SettingManager::instance().loadSetting();
  ScoreManager::instance().checkLocalData();
  engine::log("LoadingScene: resources loaded");
}

void LoadingScene::gotoNextScene() {
#ifdef TINTARA_HAS_QUICK_PLAY
  // The main menu with start = true, or the game that --play asked for.
  SceneTarget target = nextSceneAfterLoading();
  app().composer().gotoScene(target.name, std::move(target.options));
#else
  app().composer().gotoScene("MainmenuScene", {.params = {{"start", true}}});
#endif
}

engine::Json LoadingScene::dumpState() const {
  return {{"phase", phase_}, {"logoTime", entry_ ? entry_->trackTime() : 0.0}};
}

}  // namespace tintara
