/*
 * Holds the one GameConfig, built on the first call and shared by reference, so a change made
 * through it reaches every caller.
 */
#include "persistence/GameConfig.h"

namespace tintara {

GameConfig& gameConfig() {
  static GameConfig config;
  return config;
}

}  // namespace tintara
