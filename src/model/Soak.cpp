/*
 * Plays seeded games and tallies what happens while looking for states that break the rules. Each
 * turn of the player yields outcomes, which one counting step adds to the shared totals and to a
 * separate sum of the scores; the game's own score is then held against that sum. Faults are
 * recorded as text and play goes on, except when the fire gate stays shut too long. Consecutive
 * seeds add to the same totals, which the summary prints.
 */
#include "model/Soak.h"

#include <cmath>
#include <sstream>

#include "model/Autoplay.h"
#include "model/Invariants.h"

namespace tintara::model {

namespace {

// The fire gate may stay shut this long while the game is not paused (bonus falls and cascades included).
constexpr Ms kGateLimit = 20000;
// Four hours of game time, 14,400,000 ms; a game still running then is reported as not ended.
constexpr Ms kGameLimit = 4 * 60 * 60 * 1000;
constexpr std::size_t kFaultLimit = 20;

void playOne(Mode mode, std::uint32_t seed, SoakTotals& t) {
  Game game(Config{mode, seed, 7, 10});
  Autoplay player(seed);
  const std::string name = "mode " + std::string(modeName(mode)) + " seed " + std::to_string(seed);
  auto fault = [&](const std::string& what) {
    if (t.faults.size() < kFaultLimit) t.faults.push_back(name + " at " + std::to_string(game.now()) + " ms: " + what);
  };
  long long sum = 0;
  bool negativeAllowed = false;
  Ms gateShutSince = 0;
  int turn = 0;
  auto count = [&](const Outcomes& out) {
    for (const auto& o : out) {
      if (const auto* s = std::get_if<Scored>(&o.event)) {
        sum += s->score.total();
        ++t.scores;
        // A group that lost all but one cell to ice scores below nothing.
        if (s->score.normal < 0 || s->score.bonus < 0) negativeAllowed = true;
        if (s->total != sum) fault("a score's total is not the sum of the scores");
      }
      t.shots += std::holds_alternative<Shot>(o.event);
      t.bonusTaps += std::holds_alternative<BonusTriggered>(o.event);
      t.clockTaps += std::holds_alternative<ClockUsed>(o.event);
      t.slowTimes += std::holds_alternative<SlowTimeStarted>(o.event);
      t.cancelled += std::holds_alternative<RemovalCancelled>(o.event);
      if (const auto* r = std::get_if<RowPushed>(&o.event)) {
        ++t.rows;
        for (int ice : r->ice) t.iced += ice > 0;
      }
    }
  };
  // The opening's outcomes are counted before the first turn, so that a score among them is part
  // of the sum compared below.
  count(game.opening());
  while (!game.isOver() && game.now() < kGameLimit) {
    count(player.turn(game));
    if (const std::string f = checkInvariants(game); !f.empty()) fault(f);
    if (game.score() != sum) fault("the score is not the sum of the scores");
    if (game.score() < 0 && !negativeAllowed) fault("a negative score");
    // Moves forward while a shot is possible or the game is paused, so the difference below
    // measures one unbroken closed spell.
    if (game.canShoot() || game.isPaused()) gateShutSince = game.now();
    if (game.now() - gateShutSince > kGateLimit) {
      fault("the fire gate has stayed shut");
      break;
    }
    if (++turn % 40 == 0) {
      if (const std::string f = checkSnapshotRoundTrip(game); !f.empty()) fault("snapshot: " + f);
    }
  }
  if (!game.isOver()) fault("the game did not end");
  ++t.games;
  t.ended += game.isOver();
  t.playedMs += game.now();
}

}  // namespace

void soak(Mode mode, std::uint32_t first, int games, SoakTotals& totals) {
  // First 5 with 3 games plays seeds 5, 6 and 7, so the seed named in a fault can be played alone
  // with games set to 1.
  for (int g = 0; g < games; ++g) playOne(mode, first + static_cast<std::uint32_t>(g), totals);
}

std::string SoakTotals::summary(Mode mode, double seconds) const {
  std::ostringstream o;
  // The elapsed seconds are rounded to one decimal, 12.34 becoming 12.3, while the played time
  // drops its fraction of a second.
  o << modeName(mode) << ": " << ended << " games, " << shots << " shots, " << rows << " rows, " << bonusTaps
    << " bonus taps, " << clockTaps << " clock taps, " << slowTimes << " slow times, " << cancelled
    << " removals cut short by a row, " << iced << " iced cells, " << scores << " scores, " << playedMs / 1000
    << " s played in " << std::lround(seconds * 10) / 10.0 << " s, " << faults.size() << " faults";
  for (const auto& f : faults) o << "\n  " << f;
  return o.str();
}

}  // namespace tintara::model
