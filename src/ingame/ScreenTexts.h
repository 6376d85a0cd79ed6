#pragma once
// Every text a player can see now (texts of a font and image-digit numbers),
// each with what it says and its box in content coordinates, for a script's
// "dump": a check can then see texts that overlap or leave the screen.
#include <nlohmann/json.hpp>

namespace engine {
class Stage;
}

namespace tintara {

// Entries `text`, `xMin`, `yMin`, `xMax`, `yMax` and the object's `name` when
// it has one, in drawing order. Hidden
// objects, those under a hidden group and those fully transparent are left out.
nlohmann::json textsOnScreen(engine::Stage& stage);

}  // namespace tintara
