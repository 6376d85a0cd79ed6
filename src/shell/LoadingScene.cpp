#include "shell/LoadingScene.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "persistence/GameDataManager.h"
#include "persistence/SettingManager.h"
#include "shell/SkeletonObjectComponent.h"
#include "ui/Device.h"
#include "ui/Globals.h"
#include "ui/SoundManager.h"
#include "ui/TextureManager.h"

namespace tintara {

namespace {

constexpr const char* kAtlases[] = {"mainmenuTexture", "imageTexture", "ingameTexture", "ingameNoelTexture"};
constexpr const char* kMusic[] = {"bgmgameover", "bgmingame", "bgmmainmenu"};
constexpr const char* kSounds[] = {"bonus_appear", "bonus_tap", "click",  "clink", "gameover", "level_up", "match_1",
                                   "match_2",      "newrow",    "prisea", "shot",  "uiclick",  "stampdown"};
constexpr const char* kJingle = "logo_quillon";
constexpr const char* kFont = "King Of The Hill 2_0";

}  // namespace

engine::Json loadingSceneParams(const std::string& scene, engine::Json params) {
  return {{"nextScene", scene}, {"nextParams", std::move(params)}};
}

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
  if (event.params.is_object() && event.params.contains("nextScene") && event.params["nextScene"].is_string()) {
    nextScene_ = event.params["nextScene"].get<std::string>();
    nextParams_ = event.params.value("nextParams", engine::Json::object());
  }
  entry_ = logo_->play(true, "animation");
  updater_ = app().runtime().addEnterFrame([this](const engine::FrameEvent& e) { onFrame(e.timeMs); });
  SoundManager::addSound(kJingle);
  SoundManager::playSound(kJingle);
  entry_->setOnComplete([this](engine::skeleton::TrackEntry&) { onLogoComplete(); });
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
  // TODO(owned): e.timer().performWithDelay(view(), 1, ...) once the owned form is on main.
  std::weak_ptr<engine::Group> alive = viewPtr();
  e.timer().performWithDelay(1, [this, alive] {
    auto view = alive.lock();
    if (!view || view->isDestroyed()) return;
    loadResource();
    phase_ = "done";
    app().composer().gotoScene(nextScene_, {.params = nextParams_});
  });
}

void LoadingScene::loadResource() {
  for (const char* atlas : kAtlases) TextureManager::loadAtlas(atlas, true);
  for (const char* music : kMusic) SoundManager::addStream(music);
  for (const char* sound : kSounds) SoundManager::addSound(sound);
  GameDataManager::instance().loadDatas();
  SettingManager::instance().initPlay();
  SettingManager::instance().loadSetting();
  // TODO(online): ScoreManager::checkLocalData() here, last, once the high-score store has landed.
  engine::log("LoadingScene: resources loaded");
}

engine::Json LoadingScene::dumpState() const {
  return {{"phase", phase_}, {"logoTime", entry_ ? entry_->trackTime() : 0.0}};
}

}  // namespace tintara
