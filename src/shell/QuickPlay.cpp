/*
 * Keeps the request for a quick game and turns it into the scene that follows loading. The request
 * is one Quick object held by services(), filled by the setters and read when the target scene is
 * chosen. Reading does not clear it, so asking again gives the same target until a setter changes
 * it.
 */
#include "shell/QuickPlay.h"

#include "base/Services.h"
#include "engine/Engine.h"
#include "persistence/GameDataManager.h"
#include "persistence/ScoreManager.h"
#include "persistence/SettingManager.h"
#include "ui/SoundManager.h"
#include "ui/TextureManager.h"

namespace tintara {
namespace {
struct Quick {
  std::string mode;
  engine::Json params;
};
Quick& quick() { return services().get<Quick>(); }
}  // namespace

void setQuickPlayMode(std::string mode) { quick().mode = std::move(mode); }
const std::string& quickPlayMode() { return quick().mode; }
void setQuickPlayParams(engine::Json params) { quick().params = std::move(params); }
// Must agree with the tests in nextSceneAfterLoading(): either value alone leads to the game
// scene.
bool hasQuickPlay() { return !quick().mode.empty() || !quick().params.is_null(); }

SceneTarget nextSceneAfterLoading() {
  // Parameters win over a mode when both are set. The test is for null, so even an empty object
  // counts as a request.
  if (!quick().params.is_null()) return {"IngameScene", {"", 0, quick().params}};
  if (!quickPlayMode().empty()) {
    return {"IngameScene", {"", 0, {{"mode", quickPlayMode()}}}};
  }
  return {"MainmenuScene", {"", 0, {{"start", true}}}};
}

void gotoNextSceneAfterLoading(engine::Engine& engine) {
  SceneTarget target = nextSceneAfterLoading();
  engine.composer().gotoScene(target.name, std::move(target.options));
}

void loadGameResources() {
  for (const char* atlas : {"mainmenuTexture", "imageTexture", "ingameTexture", "ingameNoelTexture"}) {
    TextureManager::loadAtlas(atlas, true);
  }
  SoundManager::addCatalogue();
  GameDataManager::instance().loadDatas();
  SettingManager::instance().initPlay();
  SettingManager::instance().loadSetting();
  ScoreManager::instance().checkLocalData();
}

}  // namespace tintara
