#pragma once
// Where the game goes once its resources are loaded: the main menu, or, when
// the player (or a script) asked for a quick game with --play MODE, straight
// into a game of that mode.
#include <string>

#include "engine/scene/Composer.h"

namespace engine {
class Engine;
}

namespace tintara {

struct SceneTarget {
  std::string name;
  engine::SceneOptions options;
};

// Empty: no quick game (the default).
void setQuickPlayMode(std::string mode);
const std::string& quickPlayMode();

// The scene the loading step hands over to, with its parameters.
SceneTarget nextSceneAfterLoading();
void gotoNextSceneAfterLoading(engine::Engine& engine);

// What the loading step loads, in its order: the four atlases, the music and
// the sound effects, the saved games, the first-run marker and the settings,
// and the high scores. For starts that do not pass through the loading scene.
void loadGameResources();

}  // namespace tintara
