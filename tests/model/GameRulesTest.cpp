#include <gtest/gtest.h>

#include "model/GameFixture.h"

namespace tintara::modeltest {
namespace {

using model::Mode;

TEST(ModelMatch, AGroupOfThreeAtChainZero) {
  Game game = drawnGame(Mode::Classic, {"rrg.", "g...", "....", "...."});
  Outcomes opening = runToRest(game);
  ASSERT_TRUE(game.canShoot()) << text(opening);
}

}  // namespace
}  // namespace tintara::modeltest
