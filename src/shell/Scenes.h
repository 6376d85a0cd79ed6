#pragma once
// What start-up knows of the rest of the game: the toolkit it initialises and
// the scenes it registers with the scene manager.
namespace engine {
class Engine;
}

namespace tintara {

inline constexpr const char* kVersion = "1.0";

// Chooses the resolution profile and loads the widget definitions.
void initToolkit();
// Registers every scene the game has by its class name.
void registerScenes(engine::Engine& engine);

}  // namespace tintara
