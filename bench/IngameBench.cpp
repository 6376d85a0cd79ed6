// The whole in-game scene at 720 x 1280 on the generated resources:
//   BM_IngameFrameFullBoard/logic: one frame with a full board, three score pops
//     and a banner always in flight, the timer bar and the clock running (nothing drawn);
//   BM_IngameFrameFullBoard/drawn: the same frame drawn by the software renderer;
//   BM_SaveGame: the saved-game record of that full board encoded and written, with its
//     share of the time at one save every 2 s and of the frame it lands in.
// Budgets: logic 0.5 ms a frame; logic and software drawing 8 ms.
#include <benchmark/benchmark.h>

#include "BenchResources.h"
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/Services.h"
#include "core/SharedRandom.h"
#include "engine/Engine.h"
#include "engine/HeadlessEngine.h"
#include "ingame/IngameScene.h"
#include "ingame/Notification.h"
#include "ingame/PopPlacement.h"
#include "ingame/ScoreEffects.h"
#include "persistence/GameDataManager.h"
#include "persistence/ScoreManager.h"
#include "persistence/SettingManager.h"
#include "persistence/utils.h"
#include "ui/Device.h"
#include "ui/Globals.h"
#include "ui/SoundManager.h"
#include "ui/TextureManager.h"
#include "ui/Toast.h"
#include "ui/ZephraUI.h"

namespace {

namespace fs = std::filesystem;
using namespace tintara;

fs::path freshFolder() {
  std::string pattern = (fs::temp_directory_path() / "tintara-bench-XXXXXX").string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  return ::mkdtemp(buffer.data()) ? fs::path(buffer.data()) : fs::temp_directory_path();
}

engine::EngineOptions options(const fs::path& documents) {
  engine::EngineOptions o;
  o.system.resourceDirectory = bench::generatedRes("res");
  o.system.documentsDirectory = documents;
  return o;
}

// The scene in "super" with every column one below the top and no group anywhere.
class FullBoardScene {
 public:
  FullBoardScene() : documents_(freshFolder()), h(720, 1280, options(documents_)) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    bindApp(h.engine());
    installColorConvention(h.engine());
    device().getInfo(720, 1280, "Linux");
    utils::setDocumentsDirectory(documents_);
    seedRandom(7);
    ZephraUI::addSupportedResolutions({"iPhone4", "iPhone"});
    ZephraUI::loadWidgetDefinitions({"ActionButton", "ActionZoomButton", "ToggleButton"});
    for (const char* atlas : {"mainmenuTexture", "imageTexture", "ingameTexture", "ingameNoelTexture"})
      TextureManager::loadAtlas(atlas, true);
    createTouchBlocker();
    enableTouch(true);
    h->composer().registerScene(IngameScene::kName, IngameScene::make);
    h->composer().gotoScene(IngameScene::kName, {"", 0, {{"mode", "super"}}});
    scene = std::dynamic_pointer_cast<IngameScene>(h->composer().currentScene());
    GameBoard& board = *scene->gameBoard;
    engine::Json snapshot = engine::Json::object();
    for (int r = 1; r < board.numRows(); ++r) {
      for (int c = 1; c <= board.numColumns(); ++c) {
        snapshot[std::to_string((r - 1) * board.numColumns() + c)] = {
            {"color", std::string(1, "rgbop"[(r + 2 * c) % 5])}, {"row", r}, {"column", c}};
      }
    }
    // A fresh board in place of the opening rows, resumed full as a saved game is, in slow time.
    full.mode = "super";
    full.boardData = snapshot;
    full.slowTime = 15;
    restart();
  }
  // The full board again, before a row would come and end the game.
  void restart() {
    scene->resetGame(full);
    h.advance(500);
    framesLeft = 600;
  }
  ~FullBoardScene() {
    scene.reset();
    h->composer().removeAll();
    // What the engine takes down with it finds no engine to call.
    unbindApp();
    std::error_code ignored;
    fs::remove_all(documents_, ignored);
  }

  // Pops for the three parts and a combo banner, started again as the last ones land.
  void keepEffectsFlying(int frame) {
    if (frame % 45 != 0) return;
    const engine::Point at = scene->gameBoard->localToContent(300, 900);
    scene->effects->onScore(90, 40, 30, at.x, at.y, popAreaOf(*scene->gameBoard));
    scene->effects->showComboEffect("3", "combo", 500 + scene->gameBoard->y(), scene->gameBoard);
  }

  SavedGame full;
  int framesLeft = 0;

  // A run of its own: made before the engine and dropped after it.
  Services services_;
  fs::path documents_;
  engine::HeadlessEngine h;
  std::shared_ptr<IngameScene> scene;
};

void frames(benchmark::State& state, bool drawn) {
  FullBoardScene f;
  if (drawn) f.h->render();  // the off-screen surface and the textures
  int frame = 0;
  double flying = 0;
  for (auto _ : state) {
    if (--f.framesLeft <= 0) {
      state.PauseTiming();
      f.restart();
      if (drawn) f.h->render();
      state.ResumeTiming();
    }
    f.keepEffectsFlying(frame++);
    f.h.frames(1);
    if (drawn) f.h->render();
    flying += static_cast<double>(f.h->transition().activeCount());
  }
  // What was moving in an average frame, so that a frame that does nothing shows.
  state.counters["tweens"] = frame ? flying / frame : 0;
  int cells = 0;
  f.scene->gameBoard->grid().visitCells([&](const CellPtr&) { ++cells; });
  state.counters["cells"] = cells;
  if (f.scene->game()->isOver()) state.SkipWithError("the board ended the game");
}

void BM_IngameFrameFullBoard(benchmark::State& state) {
  const bool drawn = state.range(0) != 0;
  state.SetLabel(drawn ? "drawn" : "logic");
  frames(state, drawn);
}
BENCHMARK(BM_IngameFrameFullBoard)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The game saves as it goes at most once every 2 s: a save's share of the time is its
// cost over 2 s, and the frame it lands in grows by the whole cost (against the 16.7 ms
// of a frame at 60 fps; the write syncs the file and its folder to the disk).
void BM_SaveGame(benchmark::State& state) {
  FullBoardScene f;
  const fs::path file = f.documents_ / GameDataManager::fileName("super");
  constexpr double kFrameMs = 1000.0 / 60;
  constexpr double kBetweenSavesMs = IngameScene::kAutosaveMs;
  double totalMs = 0;
  double worstMs = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    f.scene->saveGame();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    totalMs += ms;
    worstMs = std::max(worstMs, ms);
  }
  const double meanMs = state.iterations() > 0 ? totalMs / static_cast<double>(state.iterations()) : 0;
  state.counters["bytes"] = static_cast<double>(fs::file_size(file));
  state.counters["shareOfTime%"] = meanMs / kBetweenSavesMs * 100;
  state.counters["meanOfFrame%"] = meanMs / kFrameMs * 100;
  state.counters["worstMs"] = worstMs;
  state.counters["worstOfFrame%"] = worstMs / kFrameMs * 100;
}
BENCHMARK(BM_SaveGame)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
