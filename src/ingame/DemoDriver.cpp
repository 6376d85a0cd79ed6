#include "ingame/DemoDriver.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>

#include "model/Bot.h"
#include "model/Replay.h"

namespace tintara {
namespace {

void append(model::Outcomes& to, model::Outcomes more) {
  to.insert(to.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

// The bot's move now: it decides on a copy of the game, and the input it gave
// there is given here. False when it would do nothing.
bool botMove(model::Game& game, model::Outcomes& out) {
  model::Game look = game.clone();
  const std::size_t before = look.inputs().size();
  model::Bot(0).turn(look);
  if (look.inputs().size() == before) return false;
  append(out, game.apply(look.inputs().back()));
  return true;
}

}  // namespace

model::Mode nextDemoMode(model::Mode mode) {
  switch (mode) {
    case model::Mode::Classic: return model::Mode::Super;
    case model::Mode::Super: return model::Mode::Frozen;
    case model::Mode::Frozen: return model::Mode::Classic;
  }
  return model::Mode::Classic;
}

GameDriver demoDriver(model::Mode mode, std::uint32_t seed) {
  GameDriver driver;
  driver.config = model::Config{mode, seed, model::kColumns, model::kRows};
  driver.endsOnPlayerInput = true;
  driver.label = "DEMO";
  driver.next = nlohmann::json{{"autoplay", true}, {"mode", model::modeName(nextDemoMode(mode))}, {"seed", seed + 1}};
  // The clock is moved from one due time to the next, so the board's coming to
  // rest is seen at its own time and the bot's pace does not hang on the frames.
  driver.frame = [readySince = std::optional<model::Ms>()](model::Game& game, model::Ms ms) mutable {
    model::Outcomes out;
    const model::Ms target = game.now() + std::max<model::Ms>(ms, 0);
    while (!game.isOver() && !game.isPaused()) {
      const bool ready = game.canShoot() && game.atRest();
      if (!ready) readySince.reset();
      else if (!readySince) readySince = game.now();
      if (ready && game.now() >= *readySince + kDemoPauseMs) {
        // Nothing to do (no column takes a shot): it looks again a pause later.
        readySince = botMove(game, out) ? std::nullopt : std::optional(game.now());
        continue;
      }
      model::Ms stop = target;
      if (ready) stop = std::min(stop, *readySince + kDemoPauseMs);
      if (auto due = game.nextDue(); due && *due > game.now()) stop = std::min(stop, *due);
      if (stop <= game.now()) break;
      append(out, game.advance(stop - game.now()));
    }
    return out;
  };
  return driver;
}

}  // namespace tintara
