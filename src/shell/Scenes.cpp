#include "shell/Scenes.h"

#include "engine/Engine.h"
#include "ingame/IngameScene.h"
#include "shell/HelpScene.h"
#include "shell/LoadingScene.h"
#include "shell/MainmenuScene.h"
#include "ui/ZephraUI.h"

namespace tintara {

void initToolkit() {
  // The first profile wins ties, so the hd layouts are preferred.
  ZephraUI::addSupportedResolutions({"iPhone4", "iPhone"});
  ZephraUI::loadWidgetDefinitions({"ActionButton", "ActionZoomButton", "ToggleButton"});
}

// The scenes of the game register here by their class name as they are built.
void registerScenes(engine::Engine& engine) {
  engine.composer().registerScene(kLoadingSceneName, [] { return std::make_shared<LoadingScene>(); });
  engine.composer().registerScene(IngameScene::kName, IngameScene::make);
  engine.composer().registerScene("MainmenuScene", [] { return std::make_shared<MainmenuScene>(); });
  engine.composer().registerScene("HelpScene", [] { return std::make_shared<HelpScene>(); });
}

}  // namespace tintara
