// Input sequences played on the model: the first bytes pick the mode and the
// seed, then each byte is a shot, a cell tap, a next-colour tap, a pause or a
// resume, or a step of time. After each input the game's invariants hold, the
// score is the sum of what was scored (below zero only after a score that
// was), and every 16 inputs the saved record comes back as it went. A twin
// game gets the same inputs with its time cut in two: both give the same outcomes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "model/Game.h"
#include "model/Invariants.h"

using namespace tintara::model;

namespace {

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "fuzz_modelPlay: %s\n", what.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const Config config{static_cast<Mode>(data[0] % 3), static_cast<std::uint32_t>(data[1] | data[2] << 8), 7, 10};
  Game game(config);
  Game twin(config);
  long long sum = 0;
  bool negativeAllowed = false;
  Outcomes told, twinTold;
  auto take = [&](const Outcomes& out) {
    told.insert(told.end(), out.begin(), out.end());
    for (const auto& o : out) {
      if (const auto* s = std::get_if<Scored>(&o.event)) {
        sum += s->score.total();
        if (s->score.normal < 0 || s->score.bonus < 0) negativeAllowed = true;
      }
    }
  };
  auto twinTake = [&](const Outcomes& out) { twinTold.insert(twinTold.end(), out.begin(), out.end()); };
  take(game.opening());
  twinTake(twin.opening());
  std::size_t i = 3;
  auto next = [&]() -> int { return i < size ? data[i++] : 0; };
  int inputs = 0;
  // A game is long enough well before this many inputs.
  constexpr int kMostInputs = 1500;
  while (i < size && inputs < kMostInputs) {
    const int op = next();
    switch (op % 8) {
      case 0:
      case 1:
      case 2: {
        const int column = next() % 9;  // 0 and 8 lie outside the grid
        take(game.shoot(column));
        twinTake(twin.shoot(column));
        break;
      }
      case 3: {
        const int row = next() % 12, column = next() % 9;
        take(game.tapCell(row, column));
        twinTake(twin.tapCell(row, column));
        break;
      }
      case 4:
        take(game.tapNextColor());
        twinTake(twin.tapNextColor());
        break;
      case 5:
        if (game.isPaused()) {
          take(game.resume());
          twinTake(twin.resume());
        } else {
          take(game.pause());
          twinTake(twin.pause());
        }
        break;
      default: {
        // Up to about 16 s at a time, whole frames or odd lengths.
        const Ms ms = op >= 128 ? (next() | next() << 8) % 16384 : next() * 16;
        take(game.advance(ms));
        twinTake(twin.advance(ms / 3));
        twinTake(twin.advance(ms - ms / 3));
        break;
      }
    }
    if (const std::string f = checkInvariants(game); !f.empty()) fail(f);
    if (game.score() != sum) fail("the score is not the sum of what was scored");
    if (game.score() < 0 && !negativeAllowed) fail("a negative score");
    if (++inputs % 16 == 0) {
      if (const std::string f = checkSnapshotRoundTrip(game); !f.empty()) fail("snapshot: " + f);
    }
  }
  if (told != twinTold) fail("time cut in two gave another game");
  return 0;
}
