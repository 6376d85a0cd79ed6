#pragma once
// What plays a game in place of the player: a kept replay watched again, or
// the bot's demo. The game scene asks for one from its parameters, plays the
// model through it each frame, and shows what it returns as it shows a
// player's game; such a game writes nothing (no saved game, best, replay or
// statistics).
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "model/Game.h"

namespace tintara {

struct GameDriver {
  // Moves the game on by ms of game time, applying the driver's inputs at
  // their times on the way; returns every outcome, in order.
  std::function<model::Outcomes(model::Game&, model::Ms)> frame;
  // The game it plays: its mode and seed, and the saved game it resumed from.
  model::Config config;
  std::optional<model::Record> resumed;
  // The bot's demo ends at the player's first key or touch; a replay takes none.
  bool endsOnPlayerInput = false;
  // Game time per frame time: 1, 2 or 4.
  int speed = 1;
  // After game over, the scene's parameters to go on with (the demo's next
  // game) instead of the result popup.
  std::optional<nlohmann::json> next;
  // Shown while it plays ("REPLAY", "DEMO").
  std::string label;
};

// The driver the scene's parameters ask for, if any: {"replay": FILE} (a
// kept replay's file name or a path), {"autoplay": true} with "mode" and
// "seed". Nothing for a player's game or a file that cannot be played.
std::optional<GameDriver> driverFor(const nlohmann::json& params);

}  // namespace tintara
