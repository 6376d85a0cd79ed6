#pragma once
// Start-up: binds the global services in a fixed order and goes to the
// loading scene. Runs once per engine.
#include <memory>
#include <optional>
#include <string>

#include "engine/Events.h"
#include "engine/Subscription.h"

namespace engine {
class Engine;
}

namespace tintara {

struct Options;
class Controls;

// What start-up leaves behind that must live as long as the run: the key and
// system-event listeners.
struct StartupState {
  // Hands the analytics worker its last, bounded wait.
  ~StartupState();
  // Keys and controllers; its key listener stands in front of the back-key router.
  std::unique_ptr<Controls> controls;
  engine::Subscription backKeyRouter;
  engine::Subscription systemForwarder;
};

// Every image made by newImage is scaled by the device's resourceScale (read now).
void installImageScaling(engine::Engine& engine);
// The back-key router: the release of "back" goes to the top popup that answers
// it, else to the current scene; it is always reported as handled.
bool routeKey(engine::Engine& engine, const engine::KeyEvent& event);
// Hands a system event to the current scene.
bool forwardSystemEvent(engine::Engine& engine, const engine::SystemEvent& event);
// Gives the high-score store's notice hook to the notice queue.
void installNotificationHooks();

// The games service, the social client and the high-score store's toast.
void installOnlineServices(engine::Engine& engine);

// Runs the start-up sequence up to (not including) the jump to the loading scene.
std::unique_ptr<StartupState> startup(engine::Engine& engine, bool debug);

// The scene start-up goes to.
inline constexpr const char* kFirstScene = "LoadingScene";

}  // namespace tintara
