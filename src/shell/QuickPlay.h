#pragma once
// Where the game goes once its resources are loaded: the main menu, or, when
// the player (or a script) asked for a quick game with --play MODE, a replay
// with --replay FILE or the bot's demo with --autoplay, straight into the
// game scene with that game's parameters.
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
// The game scene's parameters of a quick start ({"replay": FILE}, {"autoplay":
// true, ...}); null: none, or the mode's game that setQuickPlayMode asked for.
void setQuickPlayParams(engine::Json params);
// Whether the loading step hands over to the game scene.
bool hasQuickPlay();

// The scene the loading step hands over to, with its parameters.
SceneTarget nextSceneAfterLoading();
void gotoNextSceneAfterLoading(engine::Engine& engine);

// What the loading step loads, in its order: the four atlases, the music and
// the sound effects, the saved games, the first-run marker and the settings,
// and the high scores. For starts that do not pass through the loading scene.
void loadGameResources();

}  // namespace tintara
