#include "shell/Startup.h"

#include <SDL.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#ifndef __EMSCRIPTEN__
#include <thread>
#endif
#include <utility>
#include <vector>

#include "base/Services.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/services/GamesService.h"
#include "engine/services/SocialClient.h"
#include "gameNetwork/Analytics.h"
#include "gameNetwork/FacebookManager.h"
#include "gameNetwork/GameNetworkFunction.h"
#include "ingame/Notification.h"
#include "persistence/GameConfig.h"
#include "persistence/ScoreManager.h"
#include "persistence/utils.h"
#include "shell/Controls.h"
#include "shell/Scenes.h"
#include "ui/Device.h"
#include "ui/Globals.h"
#include "ui/PopupStyle.h"
#include "ui/Toast.h"

namespace tintara {
namespace {

struct DataFolder {
  std::string problem;
  // Once the folder is known to be unusable, its notice speaks for every write that fails.
  bool unusable = false;
};

std::string& dataFolderProblem() { return services().get<DataFolder>().problem; }
bool& dataFolderUnusable() { return services().get<DataFolder>().unusable; }

std::atomic<int>& signalCaught() {
  static std::atomic<int> number{0};
  return number;
}

#ifndef __EMSCRIPTEN__
sigset_t closingSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : {SIGHUP, SIGQUIT, SIGTERM, SIGINT}) sigaddset(&set, s);
  return set;
}
#endif

}  // namespace

void installSaveNotices() {
  dataFolderUnusable() = false;
  utils::setPlayerNotice([](const std::string& message) {
    if (hasApp() && !dataFolderUnusable()) Notification::showNotice("Warning!", message, true);
  });
  // Unowned: the retry touches only the save queue's own state, which lives for the run.
  utils::setRetryScheduler([](double ms, std::function<void()> retry) {
    if (!hasApp()) return false;
    app().timer().performWithDelay(ms, std::move(retry));
    return true;
  });
}

std::string checkDataFolder(const std::filesystem::path& folder) {
  if (std::error_code ec; !std::filesystem::is_directory(folder, ec)) return utils::plainReason(ENOTDIR);
  // Names of the writer's temporary form, so a kill midway leaves nothing the sweep misses.
  std::string pattern = (folder / ".tintara-check.XXXXXX").string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd < 0) return utils::plainReason(errno);
  const std::string moved = (folder / ".tintara-check.moved0").string();
  int error = 0;
  static const char kProbe[] = "{}\n";
  if (::write(fd, kProbe, sizeof kProbe - 1) != static_cast<ssize_t>(sizeof kProbe - 1)) error = errno ? errno : EIO;
  if (!error && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && !error) error = errno;
  if (!error && ::rename(name.data(), moved.c_str()) != 0) error = errno;
  ::unlink(error ? name.data() : moved.c_str());
  return error ? utils::plainReason(error) : std::string();
}

void noteDataFolderProblem(const std::filesystem::path& folder, const std::string& reason) {
  dataFolderUnusable() = true;
  dataFolderProblem() = "Tintara cannot save anything in " + folder.string() + ": " + reason + ".";
}

void tellDataFolderProblem() {
  // Once per run: the message is gone once told.
  if (dataFolderProblem().empty() || !hasApp()) return;
  Notification::showNotice("Warning!", std::exchange(dataFolderProblem(), std::string()), true);
}

DataFolderLock::DataFolderLock(const std::filesystem::path& folder) {
  fd_ = ::open((folder / kLockFile).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0 || ::flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
  heldElsewhere_ = errno == EWOULDBLOCK;
  ::close(fd_);
  fd_ = -1;
}

DataFolderLock::~DataFolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

#ifdef __EMSCRIPTEN__
// A page has no signals; it closes through its own events.
SignalWatch::SignalWatch() { sigemptyset(&previous_); }
SignalWatch::~SignalWatch() = default;
#else
SignalWatch::SignalWatch() {
  const sigset_t set = closingSignals();
  ::pthread_sigmask(SIG_BLOCK, &set, &previous_);
  static std::once_flag once;
  std::call_once(once, [set] {
    std::thread([set] {
      for (;;) {
        int number = 0;
        if (::sigwait(&set, &number) != 0) continue;
        int none = 0;
        if (!signalCaught().compare_exchange_strong(none, number)) continue;
        // Wakes a window that sleeps until its next event; the loop closes the game.
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
      }
    }).detach();
  });
}

SignalWatch::~SignalWatch() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
#endif

int caughtSignal() { return signalCaught().load(); }

engine::Subscription closeOnSignal(engine::Engine& engine) {
  auto close = [&engine] {
    if (const int number = caughtSignal()) engine.requestExit(signalStatus(number));
  };
  // A window's loop is woken and ended by the quit event the watch pushes (the
  // status is read after the run); a listener at every frame would keep an idle
  // screen stepping. A signal that came before the window's events were up is
  // seen here.
  if (!engine.isHeadless()) {
    close();
    return {};
  }
  return engine.runtime().addEnterFrame([close](const engine::FrameEvent&) { close(); });
}

std::string displayProblem(bool headless) {
#ifdef __EMSCRIPTEN__
  (void)headless;
  return {};
#else
  if (headless) return {};
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
    if (const char* value = std::getenv(name); value && *value) return {};
  }
  return "tintara: no display: set DISPLAY or use --headless";
#endif
}

// The high-score store's "Warning!" notice goes to the notice queue.
void installNotificationHooks() {
  ScoreManager::Hooks hooks;
  hooks.notice = [](const std::string& tittle, const std::string& message, bool oneButton) {
    if (hasApp()) Notification::showNotice(tittle, message, oneButton);
  };
  ScoreManager::instance().setHooks(std::move(hooks));
}

void installImageScaling(engine::Engine& engine) {
  const double scale = device().resourceScale;
  engine.display().setImageHook([scale](engine::Image& image) { image.setScale(scale, scale); });
}

bool routeKey(engine::Engine& engine, const engine::KeyEvent& event) {
  // Only the release of "back" is routed; "home" and every other key are left alone.
  if (event.phase != engine::KeyPhase::Up || event.keyName != "back") return false;
  if (auto popup = topHidablePopup(); popup && popup->hasKeyHandler()) {
    popup->onKeyEvent();
    return true;
  }
  if (auto scene = engine.composer().currentScene()) {
    if (auto handled = scene->onKeyEvent()) return *handled;
  }
  return true;
}

bool forwardSystemEvent(engine::Engine& engine, const engine::SystemEvent& event) {
  if (auto scene = engine.composer().currentScene()) {
    if (auto handled = scene->onSystemEvent(event)) return *handled;
  }
  return false;
}

void installOnlineServices(engine::Engine& engine) {
  // The store's games service does not exist on the desktop.
  GameNetworkFunction::install(std::make_shared<engine::AbsentGamesService>(),
                               engine.system().platformName() == "Android");
  FacebookManager::install(std::make_shared<engine::WebShareSocialClient>(
      gameConfig().socialShareUrl, [](const std::string& url) { return hasApp() && app().openURL(url); }));
  ScoreManager::Hooks hooks;
  hooks.toast = [](const std::string& message, const std::vector<double>& color) {
    if (hasApp()) Toast::show({message, color, {}, {}});
  };
  ScoreManager::instance().setHooks(std::move(hooks));
}

StartupState::~StartupState() { Analytics::shutdown(); }

std::unique_ptr<StartupState> startup(engine::Engine& engine, bool debug) {
  auto state = std::make_unique<StartupState>();
  setDebugMode(debug);
  // Silent from the first line unless debugging, so no log text reaches a player.
  engine::setLogEnabled(debug);
  bindApp(engine);
  installColorConvention(engine);
  installDialogStyle(engine);

  // Platform binding: the device profile first, since the toolkit reads its scales once.
  device().getInfo(engine.contentWidth(), engine.contentHeight(), engine.system().platformName());

  // Saved games and settings live in the private documents directory.
  utils::setDocumentsDirectory(engine.system().documentsDirectory());

  createTouchBlocker();
  enableTouch(true);
  engine.hideStatusBar();
  installImageScaling(engine);

  initToolkit();
  installNotificationHooks();
  installSaveNotices();

  hidablePopups().clear();
  state->controls = Controls::install(engine);
  state->backKeyRouter = engine.runtime().addKeyListener(
      [&engine](const engine::KeyEvent& e) { return routeKey(engine, e); });
  state->systemForwarder = engine.runtime().addSystemListener(
      [&engine](const engine::SystemEvent& e) { return forwardSystemEvent(engine, e); });

  engine::log("Tintara " + std::string(kVersion) + " starting on " + device().platformName);
  installOnlineServices(engine);
  Analytics::startClient(engine.system().environment() == "simulator");
  const std::string id = gameConfig().analyticsTrackingId;
  Analytics::init(true, id, id + "-test");
  Analytics::logEvent("Startgame", "Quillon");
  return state;
}

}  // namespace tintara
