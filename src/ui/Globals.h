#pragma once
// The globals start-up leaves behind for every scene and popup: the engine the
// game runs on, the back-key stack, the touch blocker and the debug flag.
#include <memory>
#include <optional>
#include <vector>

namespace engine {
class Engine;
class DisplayObject;
class Mask;
}

namespace tintara {

// The engine the game runs on, kept in the run's services. Bound once by
// start-up (or by a test fixture).
engine::Engine& app();
void bindApp(engine::Engine& engine);
// Unbinds and forgets the blocker and the back-key stack; called before the
// engine goes, so that what it takes down with it finds no engine to call.
void unbindApp();
bool hasApp();

// A popup that answers the back key while it is fully shown.
class BackKeyHandler {
 public:
  virtual ~BackKeyHandler() = default;
  // False for a popup that is on the stack but does not answer the key.
  virtual bool hasKeyHandler() const { return true; }
  virtual bool onKeyEvent() = 0;
};

// Popups that are fully shown and answer the back key, in the order in which
// they finished showing; the last entry is the top. Entries are weak so a popup
// that dies while shown never leaves a dangling entry.
std::vector<std::weak_ptr<BackKeyHandler>>& hidablePopups();
void addHidablePopup(const std::shared_ptr<BackKeyHandler>& popup);
void removeHidablePopup(const BackKeyHandler* popup);
// The top entry that is still alive, or null.
std::shared_ptr<BackKeyHandler> topHidablePopup();

// The 0-255 colour convention: components (alpha included) are divided by 255.
void installColorConvention(engine::Engine& engine);

// The full-screen touch blocker. Created by start-up above everything on the stage.
void createTouchBlocker();
// enabled true: touches reach the screen again; false: the blocker goes in
// front of everything with the given alpha and swallows every touch.
void enableTouch(bool enabled, double alpha = 0.01);
bool isTouchBlocked();

// The side of the square mask picture every mask is made from.
inline constexpr double kMaskPictureSize = 554;
// A mask made from "mask_default.png" (554 x 554); sizes are given by setMask.
std::shared_ptr<engine::Mask> newMask();
// Gives `object` the mask: a present x / y becomes its offset, a present width /
// height its scale as a share of the 554-unit picture.
void setMask(engine::DisplayObject& object, std::shared_ptr<engine::Mask> mask,
             std::optional<double> x = {}, std::optional<double> y = {},
             std::optional<double> width = {}, std::optional<double> height = {});

// False in a release build; true with --debug.
bool debugMode();
void setDebugMode(bool on);

}  // namespace tintara
