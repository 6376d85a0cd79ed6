#pragma once
// Start-up: binds the global services in a fixed order and goes to the
// loading scene. Runs once per engine.
#include <signal.h>

#include <filesystem>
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

// --- the player's files ------------------------------------------------------------

// A failed write or a damaged file becomes a notice in the game's style, and failed
// writes are retried on the engine's timer.
void installSaveNotices();

// Whether a file can really be created, written, synced and renamed in `folder` (a check
// of the mode bits alone passes where writes fail, e.g. /proc as root). Empty when it
// can; else the reason in plain words.
std::string checkDataFolder(const std::filesystem::path& folder);
// Remembers the unusable data folder, told once per run when the main menu shows.
void noteDataFolderProblem(const std::filesystem::path& folder, const std::string& reason);
void tellDataFolderProblem();

// One game per data folder: an advisory lock on a file in it, held while this lives.
// `heldElsewhere` when another running game holds it; a lock that cannot be taken at
// all (a folder we cannot write in: nothing of ours reaches it anyway) stops nothing.
class DataFolderLock {
 public:
  explicit DataFolderLock(const std::filesystem::path& folder);
  ~DataFolderLock();
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;
  bool heldElsewhere() const { return heldElsewhere_; }

 private:
  int fd_ = -1;
  bool heldElsewhere_ = false;
};
inline constexpr const char* kLockFile = ".lock";

// --- the process --------------------------------------------------------------------

// While this lives, SIGHUP, SIGQUIT, SIGTERM and SIGINT are taken by one thread of ours
// (blocked in the thread that makes it and every thread started after, so make it before
// any): each closes the game as closing the window does, which saves the running game.
// The first signal counts.
class SignalWatch {
 public:
  SignalWatch();
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

 private:
  sigset_t previous_;
};
// The signal that asked the game to close, or 0.
int caughtSignal();
// The status of a process ended by that signal: 128 + its number.
inline int signalStatus(int signal) { return 128 + signal; }
// Closes a headless engine on the first frame after a signal; a window is closed
// by the quit event the signal watch pushes, so its idle frames stay unstepped.
[[nodiscard]] engine::Subscription closeOnSignal(engine::Engine& engine);

// A window needs a display: empty when one is named (or the video driver is chosen by
// hand), else the line to print.
std::string displayProblem(bool headless);

// The scene start-up goes to.
inline constexpr const char* kFirstScene = "LoadingScene";

}  // namespace tintara
