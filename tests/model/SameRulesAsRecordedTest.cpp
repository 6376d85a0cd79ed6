// Whole games of the bot and of the seeded player, hashed outcome by outcome
// (every describe() line), input by input, with the final score, clock and
// grid, against the hashes these seeds gave when they were recorded. Any change
// to what the rules give, when they give it or what the bot chooses shows here;
// a deliberate change of the rules records the table again (the failure prints
// the new hash).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "model/Autoplay.h"
#include "model/Bot.h"
#include "model/Replay.h"

namespace tintara::model {
namespace {

// FNV-1a, 64 bits: order-sensitive and the same everywhere.
struct Fingerprint {
  std::uint64_t h = 14695981039346656037ull;
  void add(std::string_view text) {
    for (unsigned char ch : text) {
      h ^= ch;
      h *= 1099511628211ull;
    }
    h ^= '\n';
    h *= 1099511628211ull;
  }
  void add(const Outcomes& out) {
    for (const auto& o : out) add(describe(o));
  }
  std::string hex() const {
    char s[17];
    std::snprintf(s, sizeof s, "%016llx", static_cast<unsigned long long>(h));
    return s;
  }
};

enum class Player { Bot, Seeded };

void playInto(Fingerprint& f, Mode mode, std::uint32_t seed, Player who) {
  Game game(Config{mode, seed, kColumns, kRows});
  f.add(std::string(modeName(mode)) + " seed " + std::to_string(seed));
  f.add(game.opening());
  const Ms limit = Ms{4} * 60 * 60 * 1000;
  Bot bot;
  Autoplay seeded(seed);
  while (!game.isOver() && game.now() < limit) f.add(who == Player::Bot ? bot.turn(game) : seeded.turn(game));
  for (const auto& in : game.inputs())
    f.add(std::to_string(in.at) + " input " + std::to_string(static_cast<int>(in.kind)) + " " + std::to_string(in.row) +
          "," + std::to_string(in.column));
  f.add("end " + std::to_string(game.now()) + " score " + std::to_string(game.score()) + " level " +
        std::to_string(game.level()) + " over " + std::to_string(game.isOver()));
  f.add(game.grid().getData().dump());
}

struct Block {
  Mode mode;
  Player who;
  std::uint32_t first;  // 100 seeds from here
  const char* hash;
};

class SameRulesAsRecorded : public ::testing::TestWithParam<Block> {};

TEST_P(SameRulesAsRecorded, EveryGamePlaysAsItDid) {
  const Block b = GetParam();
  Fingerprint f;
  for (std::uint32_t seed = b.first; seed < b.first + 100; ++seed) playInto(f, b.mode, seed, b.who);
  EXPECT_EQ(f.hex(), b.hash);
}

constexpr Block kBlocks[] = {
    {Mode::Classic, Player::Bot, 1, "bfe1a5de17df2364"},
    {Mode::Classic, Player::Bot, 101, "9de869eb9d2a15af"},
    {Mode::Classic, Player::Bot, 201, "81cf7dd687293569"},
    {Mode::Super, Player::Bot, 1, "2d03f36991666ba2"},
    {Mode::Super, Player::Bot, 101, "82660f917a655fa5"},
    {Mode::Super, Player::Bot, 201, "c1bc0875bebb629d"},
    {Mode::Frozen, Player::Bot, 1, "1ba900bbec3a7a8d"},
    {Mode::Frozen, Player::Bot, 101, "214a9952ccc9a58e"},
    {Mode::Frozen, Player::Bot, 201, "30445114584e262c"},
    {Mode::Classic, Player::Seeded, 1, "94bd05c8a287def2"},
    {Mode::Classic, Player::Seeded, 101, "5516c3d89b9e3dbc"},
    {Mode::Classic, Player::Seeded, 201, "7a61e680d9f24df0"},
    {Mode::Super, Player::Seeded, 1, "ccd4dfdc10ad4674"},
    {Mode::Super, Player::Seeded, 101, "23efe7bb5297cbb7"},
    {Mode::Super, Player::Seeded, 201, "d4cda86434c289e9"},
    {Mode::Frozen, Player::Seeded, 1, "aa1a7174c288b936"},
    {Mode::Frozen, Player::Seeded, 101, "d07382f1e116393d"},
    {Mode::Frozen, Player::Seeded, 201, "175850567a821772"},
};

INSTANTIATE_TEST_SUITE_P(Seeds, SameRulesAsRecorded, ::testing::ValuesIn(kBlocks), [](const auto& info) {
  const Block& b = info.param;
  return std::string(modeName(b.mode)) + (b.who == Player::Bot ? "_bot_" : "_seeded_") + std::to_string(b.first);
});

}  // namespace
}  // namespace tintara::model
