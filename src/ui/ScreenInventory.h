#pragma once
// What a script or a person outside the game can see on the screen now: the
// popups that are shown and the buttons a touch can reach, each with its name
// and its rectangle in content coordinates. Read by the script's "dump".
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {
class DisplayObject;
class Stage;
}  // namespace engine

namespace tintara {

// The object's class name without its namespace ("MenuIngame", "ActionButton").
std::string classNameOf(const engine::DisplayObject& object);

// The class names of the popups on screen (visible, on the stage), bottom first.
nlohmann::json popupsOnScreen(const engine::Stage& stage);

// Every button a touch can reach now: visible, enabled, and the first object a
// touch at its centre would be handed to (so not covered by a popup, a blocker
// or anything else that takes touches). Each entry: `name` (the layout name,
// else the class name), `x`, `y` (the centre), `width`, `height`.
nlohmann::json reachableButtons(const engine::Stage& stage);
// The same buttons as objects, in drawing order.
std::vector<std::shared_ptr<engine::DisplayObject>> reachableButtonObjects(const engine::Stage& stage);

}  // namespace tintara
