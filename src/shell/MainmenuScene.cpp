#include "shell/MainmenuScene.h"
#include "shell/Startup.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "gameNetwork/Analytics.h"
#include "gameNetwork/GameNetworkFunction.h"
#include "gameNetwork/PopupRecords.h"
#include "persistence/GameConfig.h"
#include "persistence/ScoreManager.h"
#include "persistence/SettingManager.h"
#include "ui/ActionButton.h"
#include "ui/Device.h"
#include "ui/Focus.h"
#include "ui/Globals.h"
#include "ui/PlayerSettings.h"
#include "ui/SoundManager.h"
#include "ui/ToggleButton.h"
#include "ui/ZephraUI.h"

namespace tintara {
namespace {

constexpr double kFadeMs = 200;
// Between the title and a popup resting below it, x deviceScale.
constexpr double kPopupClearance = 8;
constexpr const char* kMenuMusic = "bgmmainmenu";
constexpr const char* kLabel = "Quillon";

bool isWebLink(const std::string& url) { return url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0; }

// Once signed in: the pending records go up and the leaderboards' scores come back.
void syncHighScores() {
  ScoreManager::instance().checkUploadHighScore();
  ScoreManager::instance().loadCurrentPlayerHighScore();
}

}  // namespace

std::string MainmenuScene::moreGamesLink(const std::string& platformName, const std::string& targetStore) {
  const GameConfig& config = gameConfig();
  if (platformName == "Android") return targetStore == "amazon" ? config.moreGamesAmazon : config.moreGamesGooglePlay;
  if (platformName == "iPhone OS" || platformName == "iOS") return config.moreGamesAppStore;
  if (platformName == "Emscripten") return config.moreGamesWeb;
  return config.moreGamesDesktop;
}

namespace {
// The link of this platform, unless the settings file names one ("" for none).
std::string moreGamesAddress() {
  const nlohmann::json set = SettingManager::instance().get(MainmenuScene::kMoreGamesSetting);
  if (set.is_string()) return set.get<std::string>();
  return MainmenuScene::moreGamesLink(device().platformName, app().system().targetStore());
}
}  // namespace

void MainmenuScene::onCreate(const engine::SceneEvent&) {
  gui_ = ZephraUI::loadGUI({"mainMenu", {"mainMenu_hd", "mainMenu_sd"}});
  // The title sits midway between the top of the screen and the play button.
  gui_->get("game_title")->setY(gui_->get("btnPlay")->contentBounds().yMin / 2);
  view().insert(gui_);

  bg_ = LiveWallpaper::create();
  view().insert(bg_);
  bg_->toBack();
  bg_->setPosition(app().contentWidth() / 2, app().contentHeight() / 2);
  bg_->start();

  // Callbacks hold the scene weakly: the composer owns it.
  std::weak_ptr<MainmenuScene> weak =
      std::static_pointer_cast<MainmenuScene>(app().composer().getScene(sceneName()));
  auto on = [&](const std::string& object, const std::string& event, void (MainmenuScene::*fn)()) {
    gui_->get(object)->addEventListener(event, [weak, fn](const engine::Event&) {
      if (auto self = weak.lock()) ((*self).*fn)();
    });
  };

  popupGameMode_ = PopupGameMode::create();
  // The popups the menu opens rest below the title rather than across it.
  const double titleBottom = gui_->get("game_title")->contentBounds().yMax;
  popupGameMode_->keepClearAbove(titleBottom, kPopupClearance * device().deviceScale);
  PopupRecords::setClearLine(titleBottom);
  popupGameMode_->addEventListener("onSelected", [weak](const engine::Event& e) {
    if (auto self = weak.lock()) self->onSelectMode(e.fields.value("mode", std::string()));
  });
  gui_->get("btnPlay")->addEventListener("performAction", [weak](const engine::Event&) {
    if (auto self = weak.lock()) self->popupGameMode_->show();
  });
  on("btnHighscores", "performAction", &MainmenuScene::showLeaderboard);
  gui_->get("btnHelp")->addEventListener("performAction", [](const engine::Event&) {
    app().composer().gotoScene("HelpScene", {.effect = "fade", .time = kFadeMs});
  });
  on("btnMoregame", "performAction", &MainmenuScene::openMoreGames);
  // No address, no button (the browser page until one is set).
  if (moreGamesAddress().empty()) gui_->get("btnMoregame")->setVisible(false);

  SettingManager& settings = SettingManager::instance();
  const bool sound = settings.getFlag("sound", true);
  SoundManager::setEnableSound(sound);
  gui_->get<ToggleButton>("btnSfx")->setState(sound);
  on("btnSfx", "toggle", &MainmenuScene::onSoundToggle);

  const bool music = settings.getFlag("music", true);
  SoundManager::setEnableBkg(music);
  gui_->get<ToggleButton>("btnBgm")->setState(music);
  on("btnBgm", "toggle", &MainmenuScene::onMusicToggle);

  popupSettings_ = PopupSettings::create();
  gui_->get("btnSettings")->addEventListener("performAction", [weak](const engine::Event&) {
    if (auto self = weak.lock()) self->popupSettings_->show();
  });
  popupSettings_->addEventListener("onChange", [weak](const engine::Event& e) {
    auto self = weak.lock();
    // The wallpaper's streaks stop, or run again, with reduced motion.
    if (self && e.fields.value("key", std::string()) == PlayerSettings::kReducedMotion) self->bg_->start();
  });
  PlayerSettings::applySound();
  Focus::instance().setDefault(gui_->get("btnPlay"));

  popupQuitgame_ = PopupQuitgame::create();
  popupQuitgame_->addEventListener("onClose", [weak](const engine::Event& e) {
    if (e.fields.value("action", std::string()) != "exit") return;
    if (auto self = weak.lock()) self->onExit();
  });
}

void MainmenuScene::onShow(const engine::SceneEvent& event) {
  if (event.phase == engine::ScenePhase::Will) bg_->restoreBackground();
  if (event.phase != engine::ScenePhase::Did) return;
  entered_ = true;
  SoundManager::playBackgroundMusic(kMenuMusic);
  bg_->start();
  // Tried on every visit until it succeeds.
  GameNetworkFunction::setup(syncHighScores);
  tellDataFolderProblem();
}

void MainmenuScene::onHide(const engine::SceneEvent& event) {
  entered_ = false;
  if (event.phase != engine::ScenePhase::Did) return;
  saveChangedSettings();
  bg_->stop();
  bg_->releaseBackground();
}

void MainmenuScene::saveChangedSettings() {
  if (!settingChanged_) return;
  settingChanged_ = false;
  SettingManager::instance().save();
}

void MainmenuScene::onDestroy(const engine::SceneEvent&) {
  // The popups live on the stage, outside the view.
  if (popupGameMode_) popupGameMode_->removeSelf();
  if (popupQuitgame_) popupQuitgame_->removeSelf();
  if (popupSettings_) popupSettings_->removeSelf();
}

std::optional<bool> MainmenuScene::onKeyEvent() {
  // A key pressed while the menu still fades in belongs to the screen being left.
  // A browser's tab is closed by the browser: the page has no quit popup.
  if (entered_ && device().platformName != "Emscripten") popupQuitgame_->show();
  return true;
}

std::optional<bool> MainmenuScene::onSystemEvent(const engine::SystemEvent& event) {
  engine::log("MainmenuScene: system event " + std::string(event.name()));
  // A switch toggled on the menu must not be lost when the application goes
  // from here (the window closed, or the phone sends it away).
  if (event.type == engine::SystemEventType::Exit || event.type == engine::SystemEventType::Suspend)
    saveChangedSettings();
  return false;
}

void MainmenuScene::onExit() {
  saveChangedSettings();
  // A player's quit is a normal end; the save queue is drained before the process ends.
  app().requestExit(0);
}

void MainmenuScene::onSelectMode(const std::string& mode) {
  Analytics::logEvent("Select Mode", mode, kLabel);
  app().composer().gotoScene("IngameScene", {.effect = "fade", .time = kFadeMs, .params = {{"mode", mode}}});
}

void MainmenuScene::showLeaderboard() {
  const bool connected = GameNetworkFunction::isConnect();
  Analytics::logEvent("Show Leaderboard", connected ? "Connected" : "Not Connected", kLabel);
  // Without the store's service (the desktop) the boards are the local records.
  if (connected || !GameNetworkFunction::isAvailable()) {
    GameNetworkFunction::showAllLeaderboard();
    return;
  }
  GameNetworkFunction::setup([] {
    syncHighScores();
    GameNetworkFunction::showAllLeaderboard();
  });
}

void MainmenuScene::openMoreGames() {
  Analytics::logEvent("More game", kLabel);
  const std::string link = moreGamesAddress();
  // The link is a setting: anything but a web page is refused.
  if (!isWebLink(link)) {
    engine::log("MainmenuScene: more-games link is not a web page, not opened");
    return;
  }
  app().openURL(link);
}

void MainmenuScene::onSoundToggle() {
  const bool on = gui_->get<ToggleButton>("btnSfx")->isActive();
  SettingManager::instance().set("sound", on);
  SoundManager::setEnableSound(on);
  SoundManager::changeEffectVolume(on ? PlayerSettings::soundVolume() / 100.0 : 0);
  settingChanged_ = true;
}

void MainmenuScene::onMusicToggle() {
  const bool on = gui_->get<ToggleButton>("btnBgm")->isActive();
  SettingManager::instance().set("music", on);
  SoundManager::setEnableBkg(on);
  if (on) {
    SoundManager::changeBackgroundVolume(PlayerSettings::musicVolume() / 100.0);
    if (!SoundManager::getCurrentBgm()) SoundManager::playBackgroundMusic(kMenuMusic);
  } else {
    // The music goes on, silently, so switching back on does not restart it.
    SoundManager::changeBackgroundVolume(0);
  }
  settingChanged_ = true;
}

engine::Json MainmenuScene::dumpState() const {
  engine::Json streaks = engine::Json::object();
  if (bg_)
    for (const auto& [direction, list] : bg_->lineColors()) streaks[direction] = list.size();
  return {{"settingChanged", settingChanged_},
          {"sound", SoundManager::isSoundEnabled()},
          {"music", SoundManager::isBkgEnabled()},
          {"wallpaperStreaks", streaks}};
}

}  // namespace tintara
