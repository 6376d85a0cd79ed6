/*
 * Sets a quick-play request and checks which scene follows loading: the menu when there is none,
 * the game scene for a mode or a params object. The request outlasts each call, so the test clears
 * it between steps.
 */
#include "shell/QuickPlay.h"

#include <gtest/gtest.h>

namespace tintara {
namespace {

TEST(QuickPlay, TheLoadingStepHandsOverToTheMenuOrToTheAskedGame) {
  setQuickPlayMode("");
  SceneTarget menu = nextSceneAfterLoading();
  EXPECT_EQ(menu.name, "MainmenuScene");
  EXPECT_EQ(menu.options.params, engine::Json({{"start", true}}));
  EXPECT_EQ(menu.options.effect, "");

  setQuickPlayMode("frozen");
  SceneTarget game = nextSceneAfterLoading();
  EXPECT_EQ(game.name, "IngameScene");
  EXPECT_EQ(game.options.params, engine::Json({{"mode", "frozen"}}));
  setQuickPlayMode("");

  // A replay or the demo: the game scene with what it asks for.
  const engine::Json replay = {{"replay", "/tmp/a.replay"}};
  // The params object reaches the scene as given, with no mode added.
  setQuickPlayParams(replay);
  EXPECT_TRUE(hasQuickPlay());
  SceneTarget watched = nextSceneAfterLoading();
  EXPECT_EQ(watched.name, "IngameScene");
  EXPECT_EQ(watched.options.params, replay);
  setQuickPlayParams(nullptr);
  EXPECT_FALSE(hasQuickPlay());
}

}  // namespace
}  // namespace tintara
