// Replays: written and read back, played again on the model to the same game,
// and every kind of damage refused with its reason.
#include <gtest/gtest.h>

#include "base/Envelope.h"
#include "base/JsonText.h"
#include "model/Autoplay.h"
#include "model/Replay.h"
#include "model/SavedRecord.h"

namespace tintara::model {
namespace {

// Plays whole games with a seeded player, records them as replays, and takes these through
// writing, parsing, playing again and verifying. playGame() makes the material; payloadOf() gives
// it as JSON, which the damage tests alter before encoding it. The verdicts differ in kind:
// Refused is for text that is not accepted as a replay, NotReached for a well-formed one whose
// inputs lead elsewhere than it claims. The last test puts the payload in an envelope under these
// salts and opens it again.
constexpr envelope::Salts kSalts{"lead", "trail"};

// The snapshot taken at game over stands beside the replay, so that a test can compare the board
// reached by playing the inputs again with the board of the real game.
struct Played {
  Replay replay;
  Record final;
};

// A whole game of the seeded player, and its replay.
Played playGame(Mode mode, std::uint32_t seed, const nlohmann::json& resumed = nullptr,
               Config config = Config{Mode::Super, 0, kColumns, kRows}) {
  // Stays empty when resumed is null, and the game then starts fresh. The JSON itself also goes
  // into the replay, so both come from the same record.
  std::optional<Record> saved;
  if (!resumed.is_null()) saved = readRecord(resumed);
  // Mode and seed of the config passed in are overwritten here, so a caller's config matters only
  // for its grid and drop fall.
  config.mode = mode;
  config.seed = seed;
  Game game(config, saved);
  // The opening's outcomes go through the same count as the turns, so the tally covers the game
  // from its first outcome.
  int shots = countShots(game.opening());
  // The player's seed follows from the game's, for example 11 * 31 + 7 = 348, so the arguments
  // alone fix the whole game and a test can ask for the same one again.
  Autoplay player(seed * 31 + 7);
  while (!game.isOver()) shots += countShots(player.turn(game));
  return {recordReplay(game, resumed, shots, "2027-01-02T11:50:00Z"), game.snapshot()};
}

nlohmann::json payloadOf(Mode mode = Mode::Super, std::uint32_t seed = 3) { return replayJson(playGame(mode, seed).replay); }

TEST(Replay, WrittenAndReadBackIsTheSameGame) {
  for (Mode mode : {Mode::Classic, Mode::Super, Mode::Frozen}) {
    const Played p = playGame(mode, 11);
    // Guards against a game so short that the comparisons below would prove little.
    ASSERT_GT(p.replay.inputs.size(), 10u);
    ParsedReplay parsed = parseReplay(writeReplay(p.replay));
    ASSERT_TRUE(parsed.replay) << parsed.reason;
    EXPECT_TRUE(parsed.replay->sameGame(p.replay));
    EXPECT_EQ(parsed.replay->end, p.replay.end);
    EXPECT_EQ(parsed.replay->score, p.replay.score);
    EXPECT_EQ(parsed.replay->shots, p.replay.shots);
    EXPECT_EQ(parsed.replay->played, p.replay.played);

    // Plays the parsed replay, not the recorded one, so a value lost in writing or reading shows
    // up as a different game here.
    auto again = replayGame(*parsed.replay);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->game.isOver());
    // The clock has to stop exactly at the recorded end, not merely somewhere after the last
    // input.
    EXPECT_EQ(again->game.now(), p.replay.end);
    EXPECT_EQ(again->game.snapshot().board, p.final.board) << modeName(mode);
    EXPECT_EQ(again->shots, p.replay.shots);

    const ReplayCheck check = verifyReplay(writeReplay(p.replay));
    EXPECT_EQ(check.status, ReplayCheck::Status::Reached) << check.reason;
    EXPECT_EQ(check.mode, modeName(mode));
    EXPECT_EQ(check.seed, 11u);
    EXPECT_EQ(check.recordedScore, p.replay.score);
    EXPECT_EQ(check.reachedScore, p.replay.score);
    EXPECT_EQ(check.shots, p.replay.shots);
  }
}

TEST(Replay, AResumedGameStartsFromItsRecord) {
  nlohmann::json board = nlohmann::json::object();
  const char* colors[] = {"r", "g", "b", "o", "p"};
  // The colour index grows by 1 per row and by 2 per column, modulo 5, so no two touching cells
  // match, even diagonally, and the record starts without a group. Column 1 gives indices 3, 4, 0:
  // o, p, r. The keys number the cells row by row from 1, so with 7 columns row 2, column 3 is
  // "10".
  for (int c = 1; c <= kColumns; ++c)
    for (int r = 1; r <= 3; ++r) board[std::to_string((r - 1) * kColumns + c)] = {{"color", colors[(r + 2 * c) % 5]}, {"row", r}, {"column", c}};
  const nlohmann::json saved = {{"mode", "frozen"}, {"level", 3}, {"score", 1200}, {"progress", 0.5},
                                {"color", "g"},     {"slowTime", 4}, {"boardData", board}};
  const Played p = playGame(Mode::Frozen, 5, saved);
  // The saved 1200 points count towards the final score.
  EXPECT_GE(p.replay.score, 1200);
  const ReplayCheck check = verifyReplay(writeReplay(p.replay));
  EXPECT_EQ(check.status, ReplayCheck::Status::Reached) << check.reason;

  // The same inputs from a fresh start are another game.
  Replay fresh = p.replay;
  // Only the starting record goes; inputs and claims stay. The replay is still well formed, so it
  // is played and found not to reach its claim, rather than refused.
  fresh.resumed = nullptr;
  EXPECT_FALSE(fresh.sameGame(p.replay));
  EXPECT_EQ(verifyReplay(writeReplay(fresh)).status, ReplayCheck::Status::NotReached);
}

TEST(Replay, AClaimTheInputsDoNotReachIsNotReached) {
  const Played p = playGame(Mode::Super, 21);
  struct Case {
    const char* name;
    int score, shots;
    const char* reason;
  } cases[] = {
      {"score raised", p.replay.score + 10, p.replay.shots, "score"},
      {"score lowered", p.replay.score - 10, p.replay.shots, "score"},
      {"shots changed", p.replay.score, p.replay.shots + 1, "shots"},
  };
  // Each case changes one claim and leaves the inputs alone, so the reached score stays that of
  // the real game while the recorded score follows the claim. The reason names the claim that
  // failed.
  for (const auto& c : cases) {
    Replay claimed = p.replay;
    claimed.score = c.score;
    claimed.shots = c.shots;
    const ReplayCheck check = verifyReplay(writeReplay(claimed));
    EXPECT_EQ(check.status, ReplayCheck::Status::NotReached) << c.name;
    EXPECT_EQ(check.reason, c.reason) << c.name;
    EXPECT_EQ(check.recordedScore, c.score) << c.name;
    EXPECT_EQ(check.reachedScore, p.replay.score) << c.name;
  }
  // Inputs cut off early reach less than the game did.
  Replay cut = p.replay;
  cut.inputs.resize(cut.inputs.size() / 2);
  // The end moves back to the last input kept, so the shortened replay is consistent in itself and
  // only playing it shows the difference. back() needs at least two inputs before the halving.
  cut.end = cut.inputs.back().at;
  EXPECT_EQ(verifyReplay(writeReplay(cut)).status, ReplayCheck::Status::NotReached);
}

// A phone's board is taller than the first replays' 7 x 10 and its orange
// bonus falls by its own geometry: the replay plays on that grid.
TEST(Replay, AGameOnTheScreensGridReplaysOnThatGrid) {
  // Four rows more than the default grid. The mode and seed given here are replaced in playGame().
  const Config phone{Mode::Super, 0, 7, 14, DropFall{2223.0, 145.125}};
  for (Mode mode : {Mode::Classic, Mode::Super, Mode::Frozen}) {
    const Played p = playGame(mode, 23, nullptr, phone);
    const ParsedReplay parsed = parseReplay(writeReplay(p.replay));
    ASSERT_TRUE(parsed.replay) << parsed.reason;
    EXPECT_EQ(parsed.replay->rows, 14);
    ASSERT_TRUE(parsed.replay->dropFall);
    // 145.125 is 145 + 1/8, which binary floating point holds exactly, so plain equality fits.
    EXPECT_EQ(parsed.replay->dropFall->perRow, 145.125);
    auto again = replayGame(*parsed.replay);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->game.snapshot().board, p.final.board) << modeName(mode);
    EXPECT_EQ(verifyReplay(writeReplay(p.replay)).status, ReplayCheck::Status::Reached) << modeName(mode);

    // The same inputs on another grid are another game.
    Replay shorter = p.replay;
    // The grid is part of what makes two replays the same game, even with equal seed and inputs.
    shorter.rows = 10;
    EXPECT_FALSE(shorter.sameGame(p.replay));
  }

  // A first replay, which names no grid, is played on 7 x 10 as it was.
  nlohmann::json first = payloadOf(Mode::Classic, 5);
  // The game was played on the default grid without a drop fall, so leaving the three keys out
  // must fall back to those values for the replay still to reach its score.
  for (const char* key : {"columns", "rows", "dropFall"}) first.erase(key);
  const ParsedReplay old = parseReplay(encodeJson(first));
  ASSERT_TRUE(old.replay) << old.reason;
  EXPECT_EQ(old.replay->columns, kColumns);
  EXPECT_EQ(old.replay->rows, kRows);
  EXPECT_FALSE(old.replay->dropFall);
  EXPECT_EQ(verifyReplay(encodeJson(first)).status, ReplayCheck::Status::Reached);
}

TEST(Replay, EveryKindOfDamageIsRefusedWithItsReason) {
  const nlohmann::json good = payloadOf();
  // The undamaged text must pass first; otherwise a refusal below could come from something other
  // than the damage.
  ASSERT_EQ(verifyReplay(encodeJson(good)).status, ReplayCheck::Status::Reached);
  const std::string goodText = encodeJson(good);
  // Works on a copy, so each case carries one change and the cases do not affect each other.
  auto with = [&](const char* key, nlohmann::json value) {
    nlohmann::json p = good;
    p[key] = std::move(value);
    return encodeJson(p);
  };
  auto without = [&](const char* key) {
    nlohmann::json p = good;
    p.erase(key);
    return encodeJson(p);
  };
  const Ms last = good["inputs"].back()[0].get<Ms>();
  // Replaces the whole list by one input and sets the end 10 seconds past the last real one. An
  // input at 5 ms therefore lies within the game's time, and its own form is what gets it refused.
  auto input = [&](nlohmann::json item) {
    nlohmann::json p = good;
    p["inputs"] = nlohmann::json::array({item});
    p["end"] = last + 10000;
    return encodeJson(p);
  };
  nlohmann::json backwards = good;
  // One millisecond before the input it follows, which breaks the time order of the list.
  backwards["inputs"].push_back({last - 1, "next"});

  // Several cases sit just past a bound: 4294967296 is 2^32, column 8 follows the 7 columns, and
  // row 11 the 10 rows. The oversized text is padded with spaces to 2^20 + 1 bytes; JSON allows
  // trailing spaces, so only its length is wrong. That padding needs goodText to be no longer than
  // 2^20 bytes, or the unsigned subtraction wraps round.
  struct Case {
    const char* name;
    std::string text;
    const char* reason;
  } cases[] = {
      {"cut short", goodText.substr(0, goodText.size() / 2), "malformed"},
      {"empty", "", "malformed"},
      {"not an object", "[1,2,3]", "malformed"},
      {"nested too deep", std::string(100, '[') + std::string(100, ']'), "malformed"},
      {"a NUL inside", goodText.substr(0, 10) + std::string(1, '\0') + goodText.substr(10), "malformed"},
      {"no format", without("replay"), "malformed"},
      {"another format", with("replay", 2), "version"},
      {"format as text", with("replay", "1"), "version"},
      {"another game version", with("version", "0.9"), "version"},
      {"version not text", with("version", 1), "malformed"},
      {"unknown mode", with("mode", "turbo"), "mode"},
      {"mode not text", with("mode", 2), "malformed"},
      {"negative seed", with("seed", -1), "malformed"},
      {"seed past 32 bits", with("seed", 4294967296LL), "malformed"},
      {"seed with a fraction", with("seed", 1.5), "malformed"},
      {"no resumed", without("resumed"), "malformed"},
      {"resumed not a record", with("resumed", nlohmann::json::object({{"level", 2}})), "malformed"},
      {"resumed of another mode",
       with("resumed", {{"mode", "classic"}, {"boardData", nlohmann::json::object()}}), "malformed"},
      {"inputs not a list", with("inputs", "shoot"), "malformed"},
      {"input of an unknown kind", input({5, "jump"}), "malformed"},
      {"shoot without a column", input({5, "shoot"}), "malformed"},
      {"shoot off the board", input({5, "shoot", 8}), "malformed"},
      {"tap off the board", input({5, "tap", 11, 1}), "malformed"},
      {"tap missing a column", input({5, "tap", 1}), "malformed"},
      {"next with an argument", input({5, "next", 1}), "malformed"},
      {"negative time", input({-5, "next"}), "malformed"},
      {"time as text", input({"5", "next"}), "malformed"},
      {"time going back", encodeJson(backwards), "malformed"},
      {"input after the end", with("end", 0), "malformed"},
      {"score negative", with("score", -1), "malformed"},
      {"score not a number", with("score", "100"), "malformed"},
      {"shots missing", without("shots"), "malformed"},
      {"played not text", with("played", 5), "malformed"},
      {"no columns", with("columns", 0), "malformed"},
      {"columns past the widest board", with("columns", kMaxColumns + 1), "malformed"},
      {"rows as text", with("rows", "10"), "malformed"},
      {"rows past the tallest board", with("rows", kMaxRows + 1), "malformed"},
      {"a shot past a narrower grid", with("columns", 1), "malformed"},
      {"drop fall not an object", with("dropFall", 3), "malformed"},
      {"drop fall negative", with("dropFall", {{"fromTop", -1}, {"perRow", 3}}), "malformed"},
      {"drop fall missing a part", with("dropFall", {{"fromTop", 100}}), "malformed"},
      {"drop fall huge", with("dropFall", {{"fromTop", 1e300}, {"perRow", 3}}), "malformed"},
      {"end past the time limit", with("end", Ms{5} * 60 * 60 * 1000), "limit"},
      {"over the size", goodText + std::string((1 << 20) - goodText.size() + 1, ' '), "size"},
  };
  for (const auto& c : cases) {
    const ReplayCheck check = verifyReplay(c.text);
    EXPECT_EQ(check.status, ReplayCheck::Status::Refused) << c.name;
    EXPECT_EQ(check.reason, c.reason) << c.name;
  }
}

TEST(Replay, TheLimitsBoundWhatIsPlayed) {
  const std::string text = encodeJson(payloadOf());
  const auto inputs = decodeJson(text)->at("inputs").size();
  VerifyLimits few;
  // Both sides of the bound are tried: one input fewer than the replay holds is refused, and
  // exactly its number still passes, so the limit is inclusive.
  few.maxInputs = inputs - 1;
  EXPECT_EQ(verifyReplay(text, few).reason, "limit");
  few.maxInputs = inputs;
  EXPECT_EQ(verifyReplay(text, few).status, ReplayCheck::Status::Reached);
  VerifyLimits small;
  // One byte less than the text needs, so size is the reason although the content is good.
  small.maxBytes = text.size() - 1;
  EXPECT_EQ(verifyReplay(text, small).reason, "size");
}

TEST(Replay, TheFileIsOpenedOnlyWhenItsCheckHolds) {
  const std::string payload = encodeJson(payloadOf());
  const std::string file = envelope::wrap(payload, kSalts);
  OpenedReplay opened = openReplayFile(file, kSalts);
  EXPECT_EQ(opened.reason, "");
  EXPECT_EQ(opened.payload, payload);

  std::string edited = file;
  // The payload is a string inside the file's JSON, so its quotes are escaped. The pattern sought
  // is 10 characters long, so + 10 lands on the score's first digit. Swapping one digit keeps the
  // file readable and leaves only the check to fail. The case depends on that digit not being 9
  // already.
  edited.replace(edited.find("\\\"score\\\":") + 10, 1, "9");
  struct Case {
    const char* name;
    std::string text;
    envelope::Salts salts;
    const char* reason;
  } cases[] = {
      {"edited", edited, kSalts, "check"},
      {"other salts", file, {"x", "y"}, "check"},
      {"cut short", file.substr(0, file.size() - 20), kSalts, "malformed"},
      {"no data", R"({"warning":"w"})", kSalts, "malformed"},
      {"bare payload", payload, kSalts, "malformed"},
      {"over 1 MB", file + std::string((1 << 20) - file.size() + 1, ' '), kSalts, "size"},
  };
  // The reason alone tells the cases apart: "check" for a readable file whose check fails,
  // "malformed" for one without a usable envelope, "size" for one byte over 2^20.
  for (const auto& c : cases) EXPECT_EQ(openReplayFile(c.text, c.salts).reason, c.reason) << c.name;
}

}  // namespace
}  // namespace tintara::model
