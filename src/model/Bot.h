#pragma once
// The bot: a player that plays to score. Between moves it thinks for a fixed
// time of game clock, waits until a shot would be taken, then taps a bonus
// cell, taps a clock cell once the board runs deep, or shoots into the column
// where the largest group of the shot's colour forms. It draws nothing at
// random, so a game is fixed by its seed and the bot's think time.
// The think time is a player's pace: a shot a second or so.
#include "model/Game.h"

namespace tintara::model {

class Bot {
 public:
  explicit Bot(Ms thinkMs = 800) : think_(thinkMs) {}

  // One move (or, when the game ends while it waits, none). Returns what the game gave.
  Outcomes turn(Game& game);

  // Plays until the game is over or `limit` of game time has passed; returns the shots.
  int playToEnd(Game& game, Ms limit = Ms{4} * 60 * 60 * 1000);

  // The column the bot would shoot into now, and the size of the group the shot makes there.
  struct Aim {
    int column = 0;
    int group = 0;
  };
  static Aim aim(const Game& game);

 private:
  Ms think_;
};

}  // namespace tintara::model
