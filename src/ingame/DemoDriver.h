#pragma once
// The bot's demo: the bot plays at a pace a watcher can follow, each mode in
// turn, until the player touches the screen or presses a key.
#include <cstdint>

#include "ingame/GameDrivers.h"

namespace tintara {

// How long the board stands at rest, ready for a shot, before the bot moves.
inline constexpr model::Ms kDemoPauseMs = 350;

GameDriver demoDriver(model::Mode mode, std::uint32_t seed);

// The mode the demo plays after this one: classic, super, frozen, classic...
model::Mode nextDemoMode(model::Mode mode);

}  // namespace tintara
