#include "shell/Scenes.h"

#include "engine/Engine.h"

namespace tintara {

void initToolkit(engine::Engine&) {}

void registerScenes(engine::Engine&) {}

}  // namespace tintara
