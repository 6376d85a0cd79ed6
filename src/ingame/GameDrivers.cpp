#include "ingame/GameDrivers.h"

namespace tintara {

std::optional<GameDriver> driverFor(const nlohmann::json& /*params*/) { return std::nullopt; }

}  // namespace tintara
