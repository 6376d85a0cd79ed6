// The server's pieces on their own: reading a replay file, display names, token buckets.
#include <gtest/gtest.h>

#include <chrono>

#include "scores/FakeVerifier.h"
#include "scores/Names.h"
#include "scores/RateLimiter.h"
#include "scores/ReplayFile.h"

namespace scores::test {
namespace {

// Checks three parts with no server running: parseReplayFile, displayName and RateLimiter. Replay
// texts come from the bot games of FakeVerifier.h, so a test changes one field of a valid game and
// sees whether the file is refused, or whether its game identifier moves. Names run through a
// table of inputs and results, and the limiter runs mostly on a clock the test moves by hand.
TEST(ReplayFile, ReadsTheGamesEnvelope) {
  auto parsed = parseReplayFile(botReplay("super", 42, 7));
  ASSERT_TRUE(parsed.file) << parsed.reason;
  EXPECT_EQ(parsed.file->mode, "super");
  EXPECT_EQ(parsed.file->seed, 42u);
  EXPECT_EQ(parsed.file->score, 70);
  EXPECT_EQ(parsed.file->shots, 7);
  EXPECT_EQ(parsed.file->version, "1.0");
  EXPECT_EQ(parsed.file->game.size(), 64u);
}

TEST(ReplayFile, RefusesWhatIsNotAReplay) {
  // Changes one field of a valid game and wraps it again with a fresh check value, so a refusal
  // comes from the change and not from a stale check.
  auto payload = [](auto change) {
    auto p = botPayload("classic", 1, 3);
    change(p);
    return replayFile(p);
  };
  std::string deep(200, '[');
  // The text is a std::string because the NUL case needs an explicit length: 14 characters of JSON
  // plus the NUL make 15. A plain literal would end at the NUL and pass on only the JSON.
  const struct {
    const char* what;
    std::string text;
    const char* reason;
  } cases[] = {
      {"not JSON", "{\"data\": ", "malformed"},
      {"an array", "[]", "malformed"},
      {"no data", R"({"warning": "x", "check": "y"})", "malformed"},
      {"data not text", R"({"data": {"mode": "classic"}})", "malformed"},
      {"payload not JSON", R"({"data": "{mode"})", "malformed"},
      {"payload too deep", nlohmann::json{{"data", deep}}.dump(), "malformed"},
      {"a NUL", std::string("{\"data\": \"{}\"}\0x", 15), "malformed"},
      {"unknown mode", payload([](auto& p) { p["mode"] = "easy"; }), "mode"},
      {"mode not text", payload([](auto& p) { p["mode"] = 3; }), "malformed"},
      {"negative score", payload([](auto& p) { p["score"] = -10; }), "malformed"},
      {"fractional score", payload([](auto& p) { p["score"] = 10.5; }), "malformed"},
      {"seed too large", payload([](auto& p) { p["seed"] = 4294967296LL; }), "malformed"},
      {"negative seed", payload([](auto& p) { p["seed"] = -1; }), "malformed"},
      {"inputs not a list", payload([](auto& p) { p["inputs"] = "shoot"; }), "malformed"},
      {"resumed a number", payload([](auto& p) { p["resumed"] = 5; }), "malformed"},
      {"no version", payload([](auto& p) { p.erase("version"); }), "malformed"},
      {"over 1 MB", std::string(kReplayFileLimit + 1, ' '), "size"},
  };
  for (const auto& c : cases) {
    auto parsed = parseReplayFile(c.text);
    EXPECT_FALSE(parsed.file) << c.what;
    EXPECT_EQ(parsed.reason, c.reason) << c.what;
  }
}

TEST(ReplayFile, TheSameGameIsItsModeSeedResumedGameAndInputs) {
  const auto base = botPayload("classic", 9, 5);
  // Reads the file without testing it first, so each change below must leave a payload that still
  // parses.
  auto gameOf = [](const nlohmann::json& p) { return parseReplayFile(replayFile(p)).file->game; };
  const std::string original = gameOf(base);
  auto changed = [&](auto change) {
    auto p = base;
    change(p);
    return gameOf(p);
  };
  // What the game does not play by leaves the game the same...
  EXPECT_EQ(changed([](auto& p) { p["score"] = 990; }), original);
  EXPECT_EQ(changed([](auto& p) { p["played"] = "2030-01-01T00:00:00Z"; }), original);
  // The parser takes any version here and leaves the judgement to the verifier: FakeVerifier
  // refuses all but "1.0".
  EXPECT_EQ(changed([](auto& p) { p["version"] = "1.1"; }), original);
  // ...what it plays by makes another.
  EXPECT_NE(changed([](auto& p) { p["mode"] = "super"; }), original);
  EXPECT_NE(changed([](auto& p) { p["seed"] = 10; }), original);
  EXPECT_NE(changed([](auto& p) { p["resumed"] = {{"score", 0}}; }), original);
  // One millisecond on the first shot, 700 to 701, is enough to make a different game.
  EXPECT_NE(changed([](auto& p) { p["inputs"][0][0] = 701; }), original);
}

TEST(Names, KeepsToTheRule) {
  // Outer spaces are trimmed before the length counts, and 16 characters is the longest name kept.
  const struct {
    std::string raw;
    const char* stored;  // nullptr: refused
  } cases[] = {
      {"Ana", "Ana"},
      {"  Ana Li  ", "Ana Li"},
      {"a-b_c.d 09", "a-b_c.d 09"},
      {"sixteen chars ok", "sixteen chars ok"},
      {"seventeen chars x", nullptr},
      {"   ", nullptr},
      {"", nullptr},
      {"Ana\tLi", nullptr},
      {"Ana\nLi", nullptr},
      {"x'); DROP--", nullptr},
      {"\"quoted\"", nullptr},
      {"José", nullptr},
      {std::string("a\0b", 3), nullptr},
  };
  for (const auto& c : cases) {
    auto name = displayName(c.raw);
    if (c.stored) EXPECT_EQ(name, std::optional<std::string>(c.stored)) << c.raw;
    else EXPECT_FALSE(name) << c.raw;
  }
}

TEST(RateLimiter, RefillsAtItsRateUpToItsBurst) {
  auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  // Half a token a second, three at most, on a clock that stands still unless the test moves it.
  // take gives 0 when it grants a token, otherwise the whole seconds to wait.
  RateLimiter limiter(0.5, 3, [&now] { return now; });
  for (int i = 0; i < 3; ++i) EXPECT_EQ(limiter.take("a"), 0) << i;
  // Empty: one token comes back in two seconds.
  EXPECT_EQ(limiter.take("a"), 2);
  EXPECT_EQ(limiter.take("b"), 0) << "each name has its own bucket";
  now += std::chrono::seconds(1);
  // After one second half a token is back, and the other half needs one second more. The refused
  // takes must not have cost anything.
  EXPECT_EQ(limiter.take("a"), 1);
  now += std::chrono::seconds(1);
  EXPECT_EQ(limiter.take("a"), 0);
  // A long rest fills the bucket to its burst, no further.
  now += std::chrono::hours(1);
  // An hour at this rate would bring 1800 tokens, but only three may be there.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(limiter.take("a"), 0) << i;
  EXPECT_GT(limiter.take("a"), 0);
}

TEST(RateLimiter, RateZeroIsNoLimit) {
  RateLimiter limiter(0, 1, [] { return std::chrono::steady_clock::now(); });
  // A burst of 1 would stop the second take if the zero rate did not switch the limit off.
  for (int i = 0; i < 100; ++i) ASSERT_EQ(limiter.take("a"), 0);
}

}  // namespace
}  // namespace scores::test
