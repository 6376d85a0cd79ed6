// The start of the game on the headless engine with the build's generated resources:
// from nothing to the logo's first pose drawn (engine, start-up, the loading scene, one
// frame and its drawing at 720 x 1280), and the loading step (every atlas, sound and
// saved file of the catalogue).
#include <benchmark/benchmark.h>

#include "BenchResources.h"

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "base/Services.h"
#include "engine/HeadlessEngine.h"
#include "gameNetwork/Analytics.h"
#include "persistence/utils.h"
#include "shell/LoadingScene.h"
#include "shell/Scenes.h"
#include "shell/SkeletonObjectComponent.h"
#include "shell/Startup.h"
#include "ui/Device.h"
#include "ui/Globals.h"
#include "ui/SoundManager.h"
#include "ui/TextureManager.h"
#include "ui/ZephraUI.h"

namespace {

namespace fs = std::filesystem;

using bench::generatedRes;

engine::EngineOptions options(const fs::path& documents) {
  engine::EngineOptions o;
  o.system.resourceDirectory = generatedRes();
  o.system.documentsDirectory = documents;
  return o;
}

fs::path documentsFolder() {
  const fs::path dir = fs::temp_directory_path() / "tintara-loading-bench";
  fs::create_directories(dir);
  return dir;
}

bool haveResources(benchmark::State& state) {
  if (fs::exists(generatedRes() / "skeleton" / "logo_quillon_skeleton.json")) return true;
  state.SkipWithError("no generated resources beside the benchmark (build the assets, or set TINTARA_BENCH_RES)");
  return false;
}

// Engine, start-up, the loading scene created and entered, its first frame stepped and drawn.
void BM_LogoFirstPose(benchmark::State& state) {
  if (!haveResources(state)) return;
  const fs::path documents = documentsFolder();
  for (auto _ : state) {
    // A run of its own: its services made before the engine and dropped after it.
    auto services = std::make_unique<tintara::Services>();
    auto h = std::make_unique<engine::HeadlessEngine>(720, 1280, options(documents));
    auto started = tintara::startup(h->engine(), false);
    tintara::registerScenes(h->engine());
    h->engine().composer().gotoScene(tintara::kLoadingSceneName);
    h->frames(1);
    h->engine().render();
    benchmark::DoNotOptimize(h->engine().composer().currentScene());
    state.PauseTiming();
    started.reset();
    tintara::unbindApp();
    h.reset();
    services.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LogoFirstPose)->Unit(benchmark::kMillisecond);

// The loading step alone, on a started engine of a fresh run each time, so
// every atlas and sound is loaded afresh.
void BM_LoadingStep(benchmark::State& state) {
  if (!haveResources(state)) return;
  const fs::path documents = documentsFolder();
  for (auto _ : state) {
    state.PauseTiming();
    auto services = std::make_unique<tintara::Services>();
    auto h = std::make_unique<engine::HeadlessEngine>(720, 1280, options(documents));
    auto started = tintara::startup(h->engine(), false);
    state.ResumeTiming();
    tintara::LoadingScene::loadResource();
    state.PauseTiming();
    h->frames(2);  // the settings written back reach the disk
    started.reset();
    tintara::unbindApp();
    h.reset();
    services.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LoadingStep)->Unit(benchmark::kMillisecond);

}  // namespace
