/*
 * Checks that the scene chosen after loading follows the quick play mode: an asked mode leads
 * straight into its game, otherwise the menu opens.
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
  // The mode outlives this test, so it is cleared again.
  setQuickPlayMode("");
}

}  // namespace
}  // namespace tintara
