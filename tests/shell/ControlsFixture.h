#pragma once
// The whole game on a headless engine for keyboard and controller tests:
// start-up (so the controls stand in front of the back-key router, as in the
// binary), the real scenes, the shipped catalogue and a fresh documents folder.
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "core/GameBoard.h"
#include "core/SharedRandom.h"
#include "ingame/IngameScene.h"
#include "persistence/GameDataManager.h"
#include "shell/Controls.h"
#include "shell/ScriptRunner.h"
#include "shell/ShellFixture.h"
#include "ui/Focus.h"
#include "ui/SoundManager.h"

namespace tintara::controlstest {

class ControlsGame {
 public:
  explicit ControlsGame(const std::string& settingText = "", int width = 720, int height = 1280)
      : g(width, height, settingText) {
    g.h->composer().registerScene(IngameScene::kName, IngameScene::make);
    for (const char* s : {"bonus_appear", "bonus_tap", "clink", "gameover", "level_up", "match_1", "match_2", "newrow",
                          "prisea", "shot", "stampdown"})
      SoundManager::addSound(s);
    seedRandom(7);
  }
  ~ControlsGame() {
    g.h->composer().removeAll();
  }
  ControlsGame(const ControlsGame&) = delete;
  ControlsGame& operator=(const ControlsGame&) = delete;

  engine::HeadlessEngine& h() { return g.h; }
  Controls& controls() { return *g.state->controls; }

  void enterMenu() {
    g.h->composer().gotoScene("MainmenuScene", {.params = {{"start", true}}});
    g.h.advance(20);
  }
  std::shared_ptr<IngameScene> play(const std::string& mode) {
    g.h->composer().gotoScene(IngameScene::kName, {"fade", 200, {{"mode", mode}}});
    g.h.advance(250);
    return scene();
  }
  std::shared_ptr<IngameScene> scene() {
    return std::dynamic_pointer_cast<IngameScene>(g.h->composer().getScene(IngameScene::kName));
  }
  // A saved game of the mode, as the game writes it (the board drawn one string
  // per row from the top: '.' empty, a palette letter, 'x' a clock cell, an
  // upper-case letter a bonus cell of that colour).
  void saveGame(const std::string& mode, const std::vector<std::string>& rows, const std::string& color = "r") {
    engine::Json board = engine::Json::object();
    for (std::size_t r = 0; r < rows.size(); ++r) {
      for (std::size_t c = 0; c < rows[r].size(); ++c) {
        const char ch = rows[r][c];
        if (ch == '.') continue;
        const int row = static_cast<int>(r) + 1, column = static_cast<int>(c) + 1;
        engine::Json cell = {{"color", std::string(1, static_cast<char>(std::tolower(ch)))}, {"row", row}, {"column", column}};
        if (std::isupper(static_cast<unsigned char>(ch))) cell["bonus"] = 5;
        board[std::to_string((row - 1) * 7 + column)] = cell;
      }
    }
    SavedGame game;
    game.mode = mode;
    game.color = color;
    game.boardData = board;
    GameDataManager::instance().saveData(makeSavedGameRecord(game));
    g.h.advance(50);  // the save queue writes it
    GameDataManager::instance() = GameDataManager{};
  }

  engine::Json dump() { return dumpScreen(g.h.engine()); }
  // Runs script lines to their end on the manual clock; the error, if one.
  std::string runScript(const std::string& text) {
    ScriptRunner runner(g.h.engine(), parseScript(text, "controls.script"), "controls.script");
    for (int frame = 0; frame < 3000 && !runner.finished() && runner.error().empty(); ++frame) {
      runner.onFrame(g.h.now());
      if (!runner.finished()) g.h.frames(1);
    }
    return runner.error();
  }
  std::string focus() {
    const engine::Json f = dump()["focus"];
    return f.is_string() ? f.get<std::string>() : std::string();
  }
  // The focus after each of n presses of a key.
  std::vector<std::string> focusWalk(const std::string& key, int n) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) {
      g.h.press(key);
      out.push_back(focus());
    }
    return out;
  }
  // Cells on the board (0 without one).
  int cellCount() {
    auto s = scene();
    if (!s || !s->gameBoard) return 0;
    int n = 0;
    s->gameBoard->grid().visitCells([&](const CellPtr&) { ++n; });
    return n;
  }
  // A tap at the centre of what is shown.
  void tapOn(const engine::DisplayObject& object) { g.tapCentre(object); }

  shelltest::ShellGame g;
};

}  // namespace tintara::controlstest
