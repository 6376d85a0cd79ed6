/*
 * Returns the run's shared settings from the service registry by reference.
 */
#include "persistence/GameConfig.h"

#include "base/Services.h"

namespace tintara {

GameConfig& gameConfig() { return services().get<GameConfig>(); }

}  // namespace tintara
