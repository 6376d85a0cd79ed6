// The toolkit's hot paths: a sprite by a name seen before, and building the
// in-game screen's layout at 720 x 1280 (smart layout on the "iPhone4" profile).
// The layout is the generated one in the build's res/ when it exists, else the
// toolkit's test fixture.
#include <benchmark/benchmark.h>

#include "BenchResources.h"

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "ui/HeadlessUiFixture.h"
#include "ui/TextureManager.h"
#include "ui/ZephraUI.h"

namespace {

namespace fs = std::filesystem;

fs::path fixtureRes() { return fs::path(__FILE__).parent_path().parent_path() / "tests" / "data" / "ui" / "res"; }

using bench::generatedRes;

fs::path ingameRes() {
  const fs::path generated = generatedRes();
  std::error_code ec;
  if (!generated.empty() && fs::exists(generated / "ZephraGUI" / "IngameScene_hd.gui", ec) &&
      fs::exists(generated / "ZephraGUI" / "iPhone4.resolution", ec))
    return generated;
  return fixtureRes();
}

// A headless 720 x 1280 engine bound as the game's, with the game's profiles and widgets.
class UiBenchEngine {
 public:
  explicit UiBenchEngine(const fs::path& res) : ui_(720, 1280, res) {
    tintara::ZephraUI::addSupportedResolutions({"iPhone4", "iPhone"});
    tintara::ZephraUI::loadWidgetDefinitions({"ActionButton", "ActionZoomButton", "ToggleButton"});
  }

 private:
  tintara::uitest::HeadlessUi ui_;
};

const tintara::LayoutDescriptor kIngame{"IngameScene", {"IngameScene_hd", "IngameScene_sd"}};

void BM_GetSpriteCached(benchmark::State& state) {
  UiBenchEngine ui(fixtureRes());
  tintara::TextureManager::loadAtlas("testTexture", true);
  tintara::TextureManager::loadAtlas("otherTexture", true);
  tintara::TextureManager::getSprite("best.png");
  for (auto _ : state) {
    auto sprite = tintara::TextureManager::getSprite("best.png");
    benchmark::DoNotOptimize(sprite.get());
  }
}
BENCHMARK(BM_GetSpriteCached);

// Every visit of the in-game scene: the layout is cached, its atlases loaded.
void BM_LoadGUIIngameScene(benchmark::State& state) {
  const fs::path res = ingameRes();
  UiBenchEngine ui(res);
  state.SetLabel(res == fixtureRes() ? "fixture layout" : "generated layout");
  tintara::ZephraUI::loadGUI(kIngame);
  for (auto _ : state) {
    auto group = tintara::ZephraUI::loadGUI(kIngame);
    benchmark::DoNotOptimize(group.get());
  }
}
BENCHMARK(BM_LoadGUIIngameScene)->Unit(benchmark::kMicrosecond);

// The first visit: the layout file is read and prepared (atlases already loaded).
void BM_LoadGUIIngameSceneFirstBuild(benchmark::State& state) {
  const fs::path res = ingameRes();
  UiBenchEngine ui(res);
  tintara::ZephraUI::loadGUI(kIngame);
  int round = 0;
  for (auto _ : state) {
    // A fresh cache name each round, so the file is read and anchored again.
    tintara::LayoutDescriptor fresh = kIngame;
    fresh.name += std::to_string(round++);
    auto group = tintara::ZephraUI::loadGUI(fresh);
    benchmark::DoNotOptimize(group.get());
  }
}
BENCHMARK(BM_LoadGUIIngameSceneFirstBuild)->Unit(benchmark::kMicrosecond);

}  // namespace
