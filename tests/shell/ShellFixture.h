#pragma once
// A started game on a headless engine with the shipped resources: start-up,
// the game's scenes, the catalogue the loading scene loads, and a private
// documents folder. A recording scene stands in for the game scene. It is a
// run of its own: its services are fresh, made before its engine and dropped
// after it, as the binary's are.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/Services.h"
#include "engine/Engine.h"
#include "engine/HeadlessEngine.h"
#include "engine/Log.h"
#include "engine/audio/Audio.h"
#include "gameNetwork/Analytics.h"
#include "persistence/SettingManager.h"
#include "persistence/utils.h"
#include "shell/Scenes.h"
#include "shell/Startup.h"
#include "ui/Device.h"
#include "ui/Globals.h"
#include "ui/SoundManager.h"
#include "ui/TextureManager.h"

namespace tintara::shelltest {

// Without the variable the path is relative, so the tests then have to run from the directory that
// holds "res".
inline std::filesystem::path shippedResources() {
  const char* res = std::getenv("TINTARA_TEST_RES");
  return res ? std::filesystem::path(res) : std::filesystem::path("res");
}

// The process id keeps test programs running side by side apart, and the counter does so for games
// within one program: the second folder of process 4321 ends in "4321-2". A folder left by an
// earlier process with the same id is emptied first.
inline std::filesystem::path freshDataDir() {
  static int counter = 0;
  auto dir = std::filesystem::temp_directory_path() /
             ("tintara-shell-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

inline engine::EngineOptions shippedOptions(const std::filesystem::path& dataDir) {
  engine::EngineOptions options;
  options.system.resourceDirectory = shippedResources();
  options.system.documentsDirectory = dataDir;
  return options;
}

// What the game scene was asked for.
class RecordingScene : public engine::Scene {
 public:
  std::vector<engine::Json> shownWith;
  void onShow(const engine::SceneEvent& e) override {
    // A show is reported in more than one phase; taking only Did gives one entry for each time the
    // scene is shown.
    if (e.phase == engine::ScenePhase::Did) shownWith.push_back(e.params);
  }
  std::optional<bool> onKeyEvent() override { return true; }
};

class ShellGame {
 public:
  explicit ShellGame(int width = 720, int height = 1280, const std::string& settingText = "")
      : dataDir_(freshDataDir()), h(width, height, shippedOptions(dataDir_)) {
    if (!settingText.empty()) writeFile(SettingManager::kSettingFile, settingText);
    state = startup(h.engine(), false);
    // Nothing is delivered without an endpoint: the local client keeps the events.
    analytics_ = dynamic_cast<LocalAnalyticsClient*>(&Analytics::client());
    if (!analytics_) throw std::runtime_error("ShellGame: analytics would leave the machine");
    registerScenes(h.engine());
    h->composer().registerScene("IngameScene", [this] {
      auto scene = std::make_shared<RecordingScene>();
      game = scene;
      return scene;
    });
    loadCatalogue();
  }
  ~ShellGame() {
    h->composer().removeAll();
    state.reset();
    // What the engine takes down with it finds no engine to call.
    unbindApp();
    engine::setLogEnabled(false);
    std::error_code ec;
    std::filesystem::remove_all(dataDir_, ec);
  }
  ShellGame(const ShellGame&) = delete;
  ShellGame& operator=(const ShellGame&) = delete;

  // The part of the loading step the menu and help rely on.
  static void loadCatalogue() {
    for (const char* atlas : {"mainmenuTexture", "imageTexture", "ingameTexture", "ingameNoelTexture"})
      TextureManager::loadAtlas(atlas, true);
    for (const char* music : {"bgmgameover", "bgmingame", "bgmmainmenu"}) SoundManager::addStream(music);
    for (const char* sound : {"click", "uiclick"}) SoundManager::addSound(sound);
    SettingManager::instance().initPlay();
    SettingManager::instance().loadSetting();
  }

  void writeFile(const std::string& name, const std::string& text) const {
    std::FILE* f = std::fopen((dataDir_ / name).c_str(), "wb");
    std::fputs(text.c_str(), f);
    std::fclose(f);
  }
  // A file that can't be opened reads as an empty string, the same as an empty file.
  std::string readFile(const std::string& name) const {
    std::string out;
    if (std::FILE* f = std::fopen((dataDir_ / name).c_str(), "rb")) {
      char buf[4096];
      for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
      std::fclose(f);
    }
    return out;
  }
  std::filesystem::file_time_type writeTime(const std::string& name) const {
    return std::filesystem::last_write_time(dataDir_ / name);
  }

  // Taps the centre of an object as the player sees it.
  bool tapCentre(const engine::DisplayObject& object) {
    const engine::Bounds b = object.contentBounds();
    return h.tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
  }

  // Every play of that name so far.
  std::vector<engine::AudioPlay> plays(const std::string& name) {
    std::vector<engine::AudioPlay> out;
    for (const auto& p : h->audio().recording())
      if (p.name == name) out.push_back(p);
    return out;
  }
  const std::vector<AnalyticsEvent>& analytics() const { return analytics_->sent(); }

  const std::filesystem::path& dataDir() const { return dataDir_; }

 private:
  Services services_;
  // Declared before h because members are built in this order, and the engine's options need the
  // folder.
  std::filesystem::path dataDir_;

 public:
  engine::HeadlessEngine h;
  std::unique_ptr<StartupState> state;
  std::shared_ptr<RecordingScene> game;

 private:
  // Not owned, and fetched once in the constructor: it is good only while Analytics keeps the same
  // client.
  LocalAnalyticsClient* analytics_ = nullptr;
};

}  // namespace tintara::shelltest
