// The bot: where it aims on drawn boards, what it taps, and its games checked
// by their replays.
#include <gtest/gtest.h>

#include "model/Bot.h"
#include "model/Replay.h"
#include "GameFixture.h"

namespace tintara::model {
namespace {

using modeltest::Drawn;
using modeltest::drawnGame;

TEST(Bot, AimsWhereTheLargestGroupForms) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    int column, group;
  } cases[] = {
      // Three reds meet beside column 3's landing place; one red above column 7's.
      {"the larger group", {"grbrgbr", "rr.gbg."}, 3, 4},
      // Column 3 holds reds in rows 1 and 2: a shot under them joins both.
      {"a group reached from above", {"bgrgbgb", "gbrb..."}, 3, 3},
      // Nothing red anywhere: the shallowest column.
      {"nothing matches: the shallowest column", {"gbgbgbg", "bg.gbgb", "gb.bgbg"}, 3, 1},
  };
  for (const auto& c : cases) {
    Game game = drawnGame(Drawn(Mode::Classic, c.rows, "r"));
    const Bot::Aim aim = Bot::aim(game);
    EXPECT_EQ(aim.column, c.column) << c.name;
    EXPECT_EQ(aim.group, c.group) << c.name;
  }
}

TEST(Bot, TapsABonusCellAndKeepsAClockCellUntilTheBoardRunsDeep) {
  // A bonus cell is tapped at once.
  {
    Game game = drawnGame(Drawn(Mode::Super, {"gbRbgbg"}, "o"));
    const Outcomes out = Bot().turn(game);
    EXPECT_TRUE(std::any_of(out.begin(), out.end(),
                            [](const Outcome& o) { return std::holds_alternative<BonusTriggered>(o.event); }));
  }
  // A clock cell on a shallow board is kept; on a deep one it is used.
  const std::vector<std::string> shallow = {"gbxbgbg"};
  std::vector<std::string> deep = {"gbxbgbg"};
  for (int r = 0; r < 7; ++r) deep.push_back(r % 2 ? "gbgbgbg" : "bgbgbgb");
  for (const auto& [rows, slow] : {std::pair{shallow, false}, std::pair{deep, true}}) {
    Game game = drawnGame(Drawn(Mode::Frozen, rows, "o"));
    const Outcomes out = Bot().turn(game);
    EXPECT_EQ(std::any_of(out.begin(), out.end(),
                          [](const Outcome& o) { return std::holds_alternative<ClockUsed>(o.event); }),
              slow)
        << rows.size() << " rows";
  }
}

// Every game of the bot, recorded, verifies: the recorded inputs reach the score.
// A thousand games per mode, in four blocks of 250 seeds that run side by side.
class BotReplays : public ::testing::TestWithParam<std::tuple<Mode, int>> {};

TEST_P(BotReplays, EveryGameVerifies) {
  const auto [mode, block] = GetParam();
  int longest = 0;
  for (std::uint32_t seed = 1 + 250u * static_cast<std::uint32_t>(block), last = seed + 249; seed <= last; ++seed) {
    Game game(Config{mode, seed, kColumns, kRows});
    // A slow player, so a thousand games stay quick under the sanitizers.
    const int shots = Bot(1500).playToEnd(game);
    ASSERT_TRUE(game.isOver()) << "seed " << seed;
    const Replay replay = recordReplay(game, nullptr, shots, "2027-01-02T12:00:00Z");
    const ReplayCheck check = verifyReplay(writeReplay(replay));
    ASSERT_EQ(check.status, ReplayCheck::Status::Reached) << "seed " << seed << " " << check.reason;
    ASSERT_EQ(check.reachedScore, game.score()) << "seed " << seed;
    longest = std::max(longest, shots);
  }
  EXPECT_GT(longest, 100) << "the bot plays whole games";
}

INSTANTIATE_TEST_SUITE_P(Modes, BotReplays,
                         ::testing::Combine(::testing::Values(Mode::Classic, Mode::Super, Mode::Frozen),
                                            ::testing::Range(0, 4)),
                         [](const auto& info) {
                           return std::string(modeName(std::get<0>(info.param))) + "_seeds" +
                                  std::to_string(1 + 250 * std::get<1>(info.param));
                         });

}  // namespace
}  // namespace tintara::model
