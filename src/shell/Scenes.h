#pragma once
// What start-up knows of the rest of the game: the toolkit it initialises and
// the scenes it registers with the scene manager.
namespace engine {
class Engine;
}

namespace tintara {

// The build's version (the project version in CMakeLists.txt).
inline constexpr const char* kVersion = TINTARA_VERSION;

// Chooses the resolution profile and loads the widget definitions.
void initToolkit();
// Registers every scene the game has by its class name.
void registerScenes(engine::Engine& engine);

}  // namespace tintara
