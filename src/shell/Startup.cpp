#include "shell/Startup.h"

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
#include "ui/Toast.h"

namespace tintara {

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
