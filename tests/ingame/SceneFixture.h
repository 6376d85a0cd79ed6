#pragma once
// The in-game scene as a player meets it: a headless engine on the shipped
// resources, start-up's routing of the back key and the system events, a
// stand-in main menu that records its visits, a fresh documents folder, and
// helpers to enter a mode, shoot at a column, let the board settle and read
// the scene's state. It is a run of its own: its services are fresh, made
// before its engine and dropped after it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/Services.h"
#include "core/ColorCell.h"
#include "core/SharedRandom.h"
#include "engine/Engine.h"
#include "engine/HeadlessEngine.h"
#include "engine/audio/Audio.h"
#include "gameNetwork/Analytics.h"
#include "ingame/IngameScene.h"
#include "ingame/Notification.h"
#include "persistence/GameDataManager.h"
#include "persistence/SettingManager.h"
#include "persistence/utils.h"
#include "ui/Device.h"
#include "ui/Globals.h"
#include "ui/PopupStyle.h"
#include "ui/SoundManager.h"
#include "ui/TextureManager.h"
#include "ui/ZephraUI.h"

namespace tintara::scenetest {

inline engine::Json drawnBoard(const std::vector<std::string>& rows, int columns);

// The main menu as far as the in-game scene sees it: a scene it goes back to.
class MenuStandIn : public engine::Scene {
 public:
  void onShow(const engine::SceneEvent& e) override {
    if (e.phase == engine::ScenePhase::Did) params.push_back(e.params);
  }
  std::vector<engine::Json> params;
};

class SceneEngine {
 public:
  explicit SceneEngine(int width = 720, int height = 1280) : documents_(freshFolder()), h(width, height, options()) {
    bindApp(h.engine());
    installColorConvention(h.engine());
    installDialogStyle(h.engine());
    device().getInfo(width, height, "Linux");
    utils::setDocumentsDirectory(documents_);
    seedRandom(7);
    for (const char* s : {"bgmgameover", "bgmingame", "bgmmainmenu"}) SoundManager::addStream(s);
    for (const char* s : {"bonus_appear", "bonus_tap", "click", "clink", "gameover", "level_up", "match_1", "match_2",
                          "newrow", "prisea", "shot", "uiclick", "stampdown"})
      SoundManager::addSound(s);
    ZephraUI::addSupportedResolutions({"iPhone4", "iPhone"});
    ZephraUI::loadWidgetDefinitions({"ActionButton", "ActionZoomButton", "ToggleButton"});
    for (const char* atlas : {"mainmenuTexture", "imageTexture", "ingameTexture", "ingameNoelTexture"})
      TextureManager::loadAtlas(atlas, true);
    createTouchBlocker();
    enableTouch(true);
    analytics = std::make_shared<LocalAnalyticsClient>();
    Analytics::setClient(analytics);
    Analytics::init(false, "test", "test");

    auto& composer = h->composer();
    composer.registerScene(IngameScene::kName, IngameScene::make);
    composer.registerScene("MainmenuScene", [this] {
      menu = std::make_shared<MenuStandIn>();
      return menu;
    });
    // Start-up's routing: the back key to the top popup, else to the scene; system events to the scene.
    keys_ = h->runtime().addKeyListener([this](const engine::KeyEvent& e) {
      if (e.keyName != "back" || e.phase != engine::KeyPhase::Up) return false;
      if (auto popup = topHidablePopup(); popup && popup->hasKeyHandler()) {
        popup->onKeyEvent();
      } else if (auto scene = h->composer().currentScene()) {
        scene->onKeyEvent();
      }
      return true;
    });
    system_ = h->runtime().addSystemListener([this](const engine::SystemEvent& e) {
      auto scene = h->composer().currentScene();
      return scene && scene->onSystemEvent(e).value_or(false);
    });
  }
  ~SceneEngine() {
    h->composer().removeAll();
    keys_.reset();
    system_.reset();
    // What the engine takes down with it finds no engine to call.
    unbindApp();
    std::error_code ignored;
    std::filesystem::remove_all(documents_, ignored);
  }
  SceneEngine(const SceneEngine&) = delete;
  SceneEngine& operator=(const SceneEngine&) = delete;

  // Goes to the scene as the main menu does and waits for its fade.
  std::shared_ptr<IngameScene> enter(const std::string& mode) {
    h->composer().gotoScene(IngameScene::kName, {"fade", 200, {{"mode", mode}}});
    h.advance(250);
    return scene();
  }
  std::shared_ptr<IngameScene> scene() {
    return std::dynamic_pointer_cast<IngameScene>(h->composer().getScene(IngameScene::kName));
  }
  bool inMenu() { return h->composer().currentSceneName() == "MainmenuScene"; }

  // Lifts a finger over the column at the foot of the board, as a player shoots.
  void shoot(int column) {
    auto s = scene();
    const engine::Point p = s->gameBoard->boardToScreen(s->gameBoard->numRows(), column);
    const engine::Point at = s->gameBoard->localToContent(p.x, p.y);
    h.tap(at.x, at.y);
  }
  // Until the board takes shots again (or the game is over); false if it never does.
  bool settle(double maxMs = 20000) {
    for (double t = 0; t < maxMs; t += 1000.0 / 60) {
      h.frames(1);
      auto s = scene();
      if (!s || !s->gameBoard) return true;
      const model::Game* game = s->game();
      if (!game || game->isOver() || (game->atRest() && !game->isPaused())) {
        bool moving = false;
        s->gameBoard->grid().visitCells([&](const CellPtr& c) {
          if (auto o = ColorCell::of(*c); o && o->isAnimating()) moving = true;
        });
        if (!moving) return true;
      }
    }
    return false;
  }
  // The game on screen replaced by the saved one given (its mode the scene's),
  // settled; a drawn board is given one string per row from the top.
  void resume(SavedGame game) {
    auto s = scene();
    game.mode = s->gameMode;
    s->resetGame(game);
    settle();
  }
  SavedGame saved(const std::vector<std::string>& rows, int score = 0) {
    SavedGame game;
    game.score = score;
    game.boardData = drawnBoard(rows, scene()->gameBoard->numColumns());
    return game;
  }
  // Ends the game on screen at the score as a last shot would: the game is
  // resumed with a full first column (no three alike), which its first check ends.
  void endGameAt(int score = 0) {
    auto s = scene();
    std::vector<std::string> rows;
    for (int r = 0; r < s->gameBoard->numRows(); ++r) rows.push_back(std::string(1, "rgbo"[r % 4]));
    SavedGame game = saved(rows, score);
    game.mode = s->gameMode;
    s->resetGame(game);
    h.advance(200);
  }
  // A tap at the centre of what is shown.
  void tapOn(const engine::DisplayObject& object) {
    const engine::Bounds b = object.contentBounds();
    h.tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
  }

  // The saved game of a mode as the file holds it (raw bytes; empty when none).
  std::string saveFileBytes(const std::string& mode) const {
    std::ifstream in(documents_ / GameDataManager::fileName(mode), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool hasSaveFile(const std::string& mode) const {
    return std::filesystem::exists(documents_ / GameDataManager::fileName(mode));
  }
  // Writes a saved game as the game would, then forgets the store's cache so the scene reads the file.
  void writeSave(const SavedGame& game) {
    GameDataManager::instance().saveData(makeSavedGameRecord(game));
    GameDataManager::instance() = GameDataManager{};
  }
  const std::filesystem::path& documents() const { return documents_; }

  std::vector<std::string> analyticsLines() const {
    std::vector<std::string> out;
    for (const auto& e : analytics->sent()) out.push_back(e.category + "/" + e.action.value_or("") + "/" + e.label.value_or(""));
    return out;
  }

 private:
  Services services_;

 public:
  std::filesystem::path documents_;
  engine::HeadlessEngine h;
  std::shared_ptr<MenuStandIn> menu;
  std::shared_ptr<LocalAnalyticsClient> analytics;

 private:
  static std::filesystem::path freshFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tintara-scene-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data())) ADD_FAILURE() << "no temporary folder";
    return buffer.data();
  }
  engine::EngineOptions options() const {
    engine::EngineOptions o;
    const char* res = std::getenv("TINTARA_TEST_RES");
    o.system.resourceDirectory = std::filesystem::absolute(res ? res : "res");
    o.system.documentsDirectory = documents_;
    o.system.urlHandler = [](const std::string&) { return true; };
    return o;
  }
  engine::Subscription keys_;
  engine::Subscription system_;
};

// A board snapshot drawn one string per row from the top: '.' empty, a palette
// letter a plain cell, 'x' a clock cell.
inline engine::Json drawnBoard(const std::vector<std::string>& rows, int columns) {
  engine::Json out = engine::Json::object();
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      if (rows[r][c] == '.') continue;
      const int row = static_cast<int>(r) + 1, column = static_cast<int>(c) + 1;
      out[std::to_string((row - 1) * columns + column)] = {
          {"color", std::string(1, rows[r][c])}, {"row", row}, {"column", column}};
    }
  }
  return out;
}

}  // namespace tintara::scenetest
