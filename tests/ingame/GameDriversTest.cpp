// What plays a game in place of the player, on the model alone: a replay
// gives the recorded game however the frames cut the time, the demo plays at
// a watchable pace and hands over to the next mode, and the parameters that
// ask for neither (or for a file that cannot be played) give nothing.
#include <gtest/gtest.h>

#include <random>

#include "base/Envelope.h"
#include "ingame/DemoDriver.h"
#include "ingame/GameDrivers.h"
#include "ingame/ReplayDriver.h"
#include "model/Autoplay.h"
#include "model/Replay.h"
#include "model/SavedRecord.h"
#include "persistence/PersistenceFixture.h"
#include "persistence/ReplayStore.h"

namespace tintara {
namespace {

using model::Game;
using model::Mode;
using model::Ms;

// A whole game of the seeded player (shots, taps, next colours, pauses), recorded.
model::Replay recorded(Mode mode, std::uint32_t seed, const nlohmann::json& resumed = nullptr,
                       model::Config config = {}) {
  std::optional<model::Record> saved;
  if (!resumed.is_null()) saved = model::readRecord(resumed);
  config.mode = mode;
  config.seed = seed;
  Game game(config, saved);
  int shots = model::countShots(game.opening());
  model::Autoplay player(seed * 13 + 1);
  while (!game.isOver()) shots += model::countShots(player.turn(game));
  model::Replay replay = model::recordReplay(game, resumed, shots, "2027-01-02T12:00:00Z");
  // A pause and a resume a third of the way in, at one time: the clock stands still between them.
  const auto at = replay.inputs.begin() + static_cast<std::ptrdiff_t>(replay.inputs.size() / 3);
  const model::Ms t = at->at;
  replay.inputs.insert(at, {{t, model::Input::Kind::Pause}, {t, model::Input::Kind::Resume}});
  return replay;
}

std::vector<std::string> described(const model::Outcomes& outcomes) {
  std::vector<std::string> lines;
  for (const auto& o : outcomes) lines.push_back(model::describe(o));
  return lines;
}

struct Driven {
  Game game;
  model::Outcomes outcomes;
};

// The driver's game played with frames of the cut's lengths, until `until` of game time.
template <class Cut>
Driven drive(const GameDriver& prototype, Cut cut, Ms until) {
  GameDriver driver = prototype;
  Driven d{Game(driver.config, driver.resumed), {}};
  while (d.game.now() < until && !d.game.isOver()) {
    const Ms ms = std::min<Ms>(cut(), until - d.game.now());
    auto out = driver.frame(d.game, ms * driver.speed);
    d.outcomes.insert(d.outcomes.end(), out.begin(), out.end());
  }
  return d;
}

nlohmann::json savedGame() {
  nlohmann::json board = nlohmann::json::object();
  const char* colors[] = {"r", "g", "b", "o", "p"};
  for (int c = 1; c <= model::kColumns; ++c)
    for (int r = 1; r <= 4; ++r)
      board[std::to_string((r - 1) * model::kColumns + c)] = {{"color", colors[(r + 2 * c) % 5]}, {"row", r}, {"column", c}};
  return {{"mode", "super"}, {"level", 2}, {"score", 700}, {"progress", 0.4}, {"color", "b"}, {"slowTime", 3},
          {"boardData", board}};
}

TEST(ReplayDriver, GivesTheRecordedGameHoweverTheFramesCutTheTime) {
  // A tall screen's board: more rows, and the orange bonus's cells falling by its geometry.
  model::Config tall;
  tall.rows = 12;
  tall.dropFall = model::DropFall{1150, 96};
  struct Case {
    const char* name;
    Mode mode;
    std::uint32_t seed;
    nlohmann::json resumed;
    model::Config config;
  } cases[] = {{"classic", Mode::Classic, 4, nullptr, {}},
               {"super", Mode::Super, 5, nullptr, {}},
               {"frozen", Mode::Frozen, 6, nullptr, {}},
               {"super resumed", Mode::Super, 7, savedGame(), {}},
               {"super on a tall board", Mode::Super, 8, nullptr, tall}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const model::Replay replay = recorded(c.mode, c.seed, c.resumed, c.config);
    ASSERT_TRUE(std::any_of(replay.inputs.begin(), replay.inputs.end(),
                            [](const model::Input& i) { return i.kind == model::Input::Kind::Pause; }))
        << "the recording holds a pause to play through";
    const auto reference = model::replayGame(replay);
    ASSERT_TRUE(reference);
    ASSERT_TRUE(reference->game.isOver());
    // What the game gives from its recorded inputs, after its opening.
    Game straight(model::configOf(replay), c.resumed.is_null() ? std::nullopt : model::readRecord(c.resumed));
    model::Outcomes expected = model::replay(straight, replay.inputs);
    auto tail = straight.advance(replay.end - straight.now());
    expected.insert(expected.end(), tail.begin(), tail.end());

    const auto driver = replayDriver(replay);
    ASSERT_TRUE(driver);
    EXPECT_EQ(driver->config.rows, c.config.rows) << "the grid it was played on";
    EXPECT_EQ(driver->config.dropFall.has_value(), c.config.dropFall.has_value());
    EXPECT_EQ(driver->label, "REPLAY");
    EXPECT_FALSE(driver->endsOnPlayerInput);
    EXPECT_FALSE(driver->next);
    EXPECT_EQ(driver->resumed.has_value(), !c.resumed.is_null());

    std::mt19937 rng(c.seed);
    int frame = 0;
    const std::pair<const char*, std::function<Ms()>> cuts[] = {
        {"random cuts", [&] { return std::uniform_int_distribution<Ms>(0, 120)(rng); }},
        {"frames at 4x", [&] { return 4 * (++frame % 3 == 0 ? 17 : 16); }},
        {"one cut", [] { return Ms{24} * 60 * 60 * 1000; }},
    };
    for (const auto& [cutName, cut] : cuts) {
      SCOPED_TRACE(cutName);
      const Driven d = drive(*driver, cut, replay.end);
      EXPECT_TRUE(d.game.isOver());
      EXPECT_EQ(d.game.now(), replay.end);
      EXPECT_EQ(d.game.score(), replay.score);
      EXPECT_EQ(d.game.inputs(), replay.inputs);
      EXPECT_EQ(d.game.snapshot().board, reference->game.snapshot().board);
      EXPECT_EQ(described(d.outcomes), described(expected));
    }
  }
}

TEST(ReplayDriver, PlaysOnAfterTheLastInputUntilGameOver) {
  // The first half of a game: its inputs and end cut where the player stopped.
  model::Replay replay = recorded(Mode::Frozen, 12);
  replay.end /= 2;
  std::erase_if(replay.inputs, [&](const model::Input& i) { return i.at > replay.end; });
  const auto atEnd = model::replayGame(replay);
  ASSERT_TRUE(atEnd);
  ASSERT_FALSE(atEnd->game.isOver());

  const auto driver = replayDriver(replay);
  ASSERT_TRUE(driver);
  Driven d = drive(*driver, [] { return Ms{50}; }, replay.end);
  EXPECT_EQ(d.game.snapshot().board, atEnd->game.snapshot().board);
  // No more inputs: the rows come until a column is full.
  d = drive(*driver, [] { return Ms{1000}; }, Ms{4} * 60 * 60 * 1000);
  EXPECT_TRUE(d.game.isOver());
  EXPECT_EQ(d.game.inputs(), replay.inputs);
}

TEST(ReplayDriver, APauseOfTheWatchersOwnHoldsTheReplay) {
  const model::Replay replay = recorded(Mode::Classic, 21);
  const auto reference = model::replayGame(replay);
  GameDriver driver = *replayDriver(replay);
  Game game(driver.config);
  while (game.now() < replay.end / 3) driver.frame(game, 16);
  game.pause();
  const Ms held = game.now();
  // Long frames, so that recorded inputs fall within them.
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(driver.frame(game, 3000).empty());
  EXPECT_EQ(game.now(), held);
  game.resume();
  while (!game.isOver()) driver.frame(game, 16);
  EXPECT_EQ(game.score(), replay.score);
  EXPECT_EQ(game.snapshot().board, reference->game.snapshot().board);
}

TEST(DemoDriver, TheBotPlaysAtAWatchablePaceUntilGameOver) {
  for (Mode mode : {Mode::Classic, Mode::Super, Mode::Frozen}) {
    SCOPED_TRACE(std::string(model::modeName(mode)));
    const GameDriver driver = demoDriver(mode, 3);
    const Driven d = drive(driver, [] { return Ms{16}; }, Ms{4} * 60 * 60 * 1000);
    ASSERT_TRUE(d.game.isOver());
    const auto& inputs = d.game.inputs();
    ASSERT_GT(inputs.size(), 20u);
    EXPECT_GT(d.game.score(), 0);
    // The board stands still for the pause before each move: a move takes at
    // least kMove, so moves stand at least that and the pause apart.
    for (std::size_t i = 1; i < inputs.size(); ++i)
      EXPECT_GE(inputs[i].at - inputs[i - 1].at, model::timing::kMove + kDemoPauseMs) << "input " << i;
    for (const auto& input : inputs) EXPECT_NE(input.kind, model::Input::Kind::Pause);
    if (mode == Mode::Super) {
      EXPECT_TRUE(std::any_of(inputs.begin(), inputs.end(),
                              [](const model::Input& i) { return i.kind == model::Input::Kind::TapCell; }))
          << "the bot taps the bonus cells it makes";
    }
    // The frames do not change the game: the same demo in frames at 4x or in one go.
    const Driven fast = drive(driver, [] { return Ms{67}; }, Ms{4} * 60 * 60 * 1000);
    EXPECT_EQ(fast.game.inputs(), inputs);
    EXPECT_EQ(fast.game.score(), d.game.score());
  }
}

TEST(DriverFor, ReadsTheSceneParameters) {
  const auto demo = driverFor({{"autoplay", true}, {"mode", "frozen"}, {"seed", 41}});
  ASSERT_TRUE(demo);
  EXPECT_EQ(demo->label, "DEMO");
  EXPECT_TRUE(demo->endsOnPlayerInput);
  EXPECT_EQ(demo->config.mode, Mode::Frozen);
  EXPECT_EQ(demo->config.seed, 41u);
  EXPECT_FALSE(demo->resumed);
  EXPECT_EQ(demo->next, nlohmann::json({{"autoplay", true}, {"mode", "classic"}, {"seed", 42}}));
  // Each next game goes on to the next mode.
  const auto after = driverFor(*demo->next);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->next, nlohmann::json({{"autoplay", true}, {"mode", "super"}, {"seed", 43}}));
  const auto plain = driverFor({{"autoplay", true}});
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->config.mode, Mode::Classic);

  const nlohmann::json none[] = {
      nullptr,
      nlohmann::json::object(),
      {{"mode", "classic"}},
      {{"autoplay", false}, {"mode", "classic"}},
      {{"autoplay", true}, {"mode", "turbo"}},
      {{"autoplay", true}, {"mode", 2}},
      {{"autoplay", true}, {"seed", -1}},
      {{"autoplay", true}, {"seed", 4294967296LL}},
      {{"autoplay", true}, {"seed", "7"}},
      {{"replay", 3}},
      {{"replay", ""}},
      {{"replay", "replay-1.replay"}},
      {{"replay", "/nowhere/replay-1.replay"}},
  };
  for (const auto& params : none) EXPECT_FALSE(driverFor(params)) << params.dump();
}

class ReplayFiles : public test::DocumentsTest {
 protected:
  std::string envelopeOf(const model::Replay& replay) const {
    const auto& config = gameConfig();
    return envelope::wrap(model::writeReplay(replay), {config.checkSaltLead, config.checkSaltTrail});
  }
};

TEST_F(ReplayFiles, AKeptReplayOrAPathPlaysWhenItsCheckHolds) {
  const model::Replay replay = recorded(Mode::Super, 30);
  replays::save(replay);
  ASSERT_TRUE(utils::saveQueue().empty());
  const auto kept = replays::list();
  ASSERT_EQ(kept.size(), 1u);

  write("elsewhere.replay", envelopeOf(replay));
  std::string edited = envelopeOf(replay);
  edited.replace(edited.find("\\\"score\\\":") + 10, 1, "9");
  write("edited.replay", edited);
  model::Replay otherVersion = replay;
  otherVersion.version = "0.1";
  write("version.replay", envelopeOf(otherVersion));

  for (const std::string& name : {kept.front().file, path("elsewhere.replay").string()}) {
    SCOPED_TRACE(name);
    const auto driver = driverFor({{"replay", name}});
    ASSERT_TRUE(driver);
    EXPECT_EQ(driver->config.mode, Mode::Super);
    EXPECT_EQ(driver->config.seed, 30u);
    const Driven d = drive(*driver, [] { return Ms{16}; }, replay.end);
    EXPECT_EQ(d.game.score(), replay.score);
  }
  // Only kept names are looked up in the documents folder; anything else is a path.
  EXPECT_FALSE(driverFor({{"replay", "elsewhere.replay"}}));
  for (const char* refused : {"edited.replay", "version.replay"}) {
    EXPECT_FALSE(driverFor({{"replay", path(refused).string()}})) << refused;
    EXPECT_NE(readReplay(path(refused)).refusal, "") << refused;
  }
  EXPECT_EQ(readReplay(path("version.replay")).refusal,
            "'" + path("version.replay").string() + "': refused, of another version (version)");
}

}  // namespace
}  // namespace tintara
