// What a finished game leaves behind (its replay, the statistics, the replay a
// new record sends), and games played through the scene as the model plays
// them: the same inputs give the same game however the frames fall and
// whatever the animations do.
#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "ingame/GameDrivers.h"
#include "ingame/PopupResult.h"
#include "model/Replay.h"
#include "persistence/ReplayStore.h"
#include "persistence/Statistics.h"
#include "persistence/utils.h"
#include "ui/PlayerSettings.h"

namespace tintara {
namespace {

using scenetest::SceneEngine;

// The screen on which the board is the replays' 7 x 10.
constexpr int kWidth = 480, kHeight = 800;

// Shoots into the column until the game is over; false if it never ends.
bool playToTheEnd(SceneEngine& e, int column) {
  // At most 200 shots, each left to settle before the next. The scene is fetched again each time,
  // because a retry may have put another in its place; a scene or game that is gone counts as
  // over. The check comes before the shot, so a game that ends on the very last one still gives
  // false.
  for (int i = 0; i < 200; ++i) {
    auto s = e.scene();
    if (!s || !s->game() || s->game()->isOver()) return true;
    e.shoot(column);
    if (!e.settle()) return false;
  }
  return false;
}

// The mode must be a name that modeFromName knows, since the test dereferences its answer without
// checking it.
struct ScreenCase {
  int width, height;
  const char* mode;
};
class GameRecordOnScreens : public ::testing::TestWithParam<ScreenCase> {};

// On every screen: the 7 x 10 board of the first replays, a phone's taller one.
TEST_P(GameRecordOnScreens, AGameOverLeavesAReplayThatReachesTheShownScoreAndCountsInTheStatistics) {
  const ScreenCase screen = GetParam();
  SceneEngine e(screen.width, screen.height);
  auto s = e.enter(screen.mode);
  ASSERT_TRUE(e.settle());
  ASSERT_TRUE(playToTheEnd(e, 4));
  const int score = s->game()->score();
  // Game time for what the end of the game writes. The queue of saves must then be empty, or the
  // files read back below would not hold everything yet.
  e.h.advance(600);
  ASSERT_TRUE(utils::saveQueue().empty());

  const auto kept = replays::list();
  ASSERT_EQ(kept.size(), 1u);
  const model::Replay& replay = kept.front().replay;
  const model::Mode mode = *model::modeFromName(screen.mode);
  EXPECT_EQ(replay.mode, mode);
  // The grid is compared with the scene's own board, not with fixed numbers, as it depends on the
  // screen's size.
  EXPECT_EQ(replay.rows, s->gameBoard->numRows());
  EXPECT_EQ(replay.columns, s->gameBoard->numColumns());
  EXPECT_EQ(replay.score, score);
  EXPECT_TRUE(replay.resumed.is_null()) << "a new game";
  // The time of play differs from run to run, so only the stamp's length is compared: 20
  // characters.
  EXPECT_EQ(replay.played.size(), std::string("2027-01-02T10:00:00Z").size());
  // The check works on the written text, so it covers the writing as well as the recorded inputs.
  // The score those inputs reach is compared below apart from the one the replay states.
  const model::ReplayCheck check = model::verifyReplay(model::writeReplay(replay));
  EXPECT_EQ(check.status, model::ReplayCheck::Status::Reached) << check.reason;
  EXPECT_EQ(check.reachedScore, score);

  const ModeStatistics stats = Statistics::load().of(mode);
  EXPECT_EQ(stats.games, 1);
  EXPECT_EQ(stats.bestScore, score);
  EXPECT_EQ(stats.playedMs, s->game()->now());

  // The retried game is kept beside it.
  e.h.advance(4500);
  // The retry button is tapped only once the popup has finished, some 5100 ms after the end of the
  // game.
  ASSERT_TRUE(s->popupResult->finished());
  e.tapOn(*s->popupResult->btnRetry());
  e.h.advance(600);
  ASSERT_TRUE(e.settle());
  ASSERT_TRUE(playToTheEnd(e, 2));
  e.h.advance(600);
  ASSERT_TRUE(utils::saveQueue().empty());
  EXPECT_EQ(replays::list().size(), 2u);
  EXPECT_EQ(Statistics::load().of(mode).games, 2);
}
INSTANTIATE_TEST_SUITE_P(Screens, GameRecordOnScreens,
                         ::testing::Values(ScreenCase{kWidth, kHeight, "classic"}, ScreenCase{720, 1280, "classic"},
                                           ScreenCase{412, 915, "super"}, ScreenCase{412, 915, "frozen"}),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, and must
                           // differ. The mode is needed for that: two cases share one size and
                           // become super_412x915 and frozen_412x915.
                           return std::string(info.param.mode) + "_" + std::to_string(info.param.width) + "x" +
                                  std::to_string(info.param.height);
                         });

TEST(GameRecord, AResumedGameRecordsTheGameItResumedFrom) {
  SceneEngine e(kWidth, kHeight);
  auto s = e.enter("super");
  SavedGame game = e.saved({"rgbo", "gbo"}, 120);
  e.resume(game);
  ASSERT_TRUE(playToTheEnd(e, 1));
  e.h.advance(600);
  ASSERT_TRUE(utils::saveQueue().empty());
  const auto kept = replays::list();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_FALSE(kept.front().replay.resumed.is_null());
  // The fallback of 0 makes a record without a score fail here too.
  EXPECT_EQ(kept.front().replay.resumed.value("score", 0), 120);
  const model::ReplayCheck check = model::verifyReplay(model::writeReplay(kept.front().replay));
  EXPECT_EQ(check.status, model::ReplayCheck::Status::Reached) << check.reason;
  // These agree only if the verifier starts from the resumed record, with its 120 points and its
  // cells, and not from an empty game.
  EXPECT_EQ(check.reachedScore, s->game()->score());
}

// The final dump of a scripted game, its frames of the given length.
engine::Json finalDump(bool reducedMotion, double frameMs) {
  SceneEngine e(kWidth, kHeight);
  // The setting outlives the engine, so it is put back before returning; otherwise the next dump
  // would start with it.
  PlayerSettings::setReducedMotion(reducedMotion);
  auto s = e.enter("super");
  const int columns[] = {4, 4, 1, 2, 3, 5, 6, 7, 2, 2, 3, 4, 1, 6, 6, 5, 7, 3, 4, 4};
  // Six rounds of the 20 columns make 120 shots, with no look at whether the game is already over.
  for (int round = 0; round < 6; ++round) {
    for (int column : columns) {
      e.shoot(column);
      // A fixed wait of about 450 ms instead of settling, so that the shots come at the same times
      // with or without animations.
      for (double t = 0; t < 450; t += frameMs) e.h.advance(frameMs);
    }
  }
  engine::Json dump = s->dumpState();
  dump.erase("texts");  // the pops' numbers in flight
  dump["score"].erase("displayed");
  // The number of inputs and the clock are added so that two games which end on the same board by
  // different ways still compare as different.
  dump["inputs"] = s->game()->inputs().size();
  dump["now"] = s->game()->now();
  PlayerSettings::setReducedMotion(false);
  return dump;
}

TEST(ScenePlay, AScriptedGameEndsInTheSameDumpTwiceWithOrWithoutAnimations) {
  const engine::Json first = finalDump(false, 1000.0 / 60);
  EXPECT_EQ(finalDump(false, 1000.0 / 60), first) << "the same game twice";
  EXPECT_EQ(finalDump(true, 1000.0 / 60), first) << "reduced motion changes nothing in the game";
  // Without this, three games that took no input at all would pass as equal.
  EXPECT_GT(first["inputs"].get<int>(), 0);
}

// A driver that plays recorded inputs at their times, as a replay is watched.
GameDriver replayDriver(const model::Config& config, std::vector<model::Input> inputs) {
  GameDriver driver;
  driver.config = config;
  driver.label = "REPLAY";
  // The position is shared because the lambda cannot change its own captures. Copies of the driver
  // share it too, so one driver plays its inputs once.
  auto next = std::make_shared<std::size_t>(0);
  driver.frame = [inputs = std::move(inputs), next](model::Game& game, model::Ms ms) {
    model::Outcomes out;
    auto add = [&](model::Outcomes more) { out.insert(out.end(), more.begin(), more.end()); };
    // Fixed before the loop, as each advance moves game.now().
    const model::Ms target = game.now() + ms;
    // Inputs must be in time order. With the clock at 1000 and a frame of 67, the target is 1067:
    // inputs at 1010 and 1067 give advances of 10 and 57, each followed by its input, and a last
    // advance of 0.
    while (*next < inputs.size() && inputs[*next].at <= target) {
      add(game.advance(inputs[*next].at - game.now()));
      add(game.apply(inputs[*next]));
      ++*next;
    }
    add(game.advance(target - game.now()));
    return out;
  };
  return driver;
}

// What a finished game shows, for comparing two.
engine::Json endOf(IngameScene& s) {
  engine::Json board = s.dumpState()["board"];
  return {{"grid", board["grid"]}, {"score", s.game()->score()}, {"over", s.game()->isOver()}};
}

TEST(DrivenGame, ARecordedGameDrivenAgainEndsAsItDidAtAnySpeedAndWritesNothing) {
  for (const int speed : {1, 4}) {
    SCOPED_TRACE(speed);
    SceneEngine e(kWidth, kHeight);
    auto s = e.enter("super");
    ASSERT_TRUE(e.settle());
    // These shots come 300 ms apart whatever the board is doing; the ones that finish the game
    // wait for it to settle.
    for (int column : {3, 3, 5, 1, 7, 2, 6}) {
      e.shoot(column);
      e.h.advance(300);
    }
    ASSERT_TRUE(playToTheEnd(e, 4));
    const engine::Json recorded = endOf(*s);
    const model::Config config = s->game()->config();
    // Taken as copies before playDriven, after which s->game() is the driven game.
    const auto inputs = s->game()->inputs();
    const model::Ms length = s->game()->now();
    e.h.advance(600);
    // Counted after the played game has left its own replay and statistics, so any growth later
    // would come from the driven one.
    const auto replaysBefore = replays::list().size();
    const auto gamesBefore = Statistics::load().of(model::Mode::Super).games;
    // With the played game's file out of the way, a save found at the end could only be the driven
    // game's.
    std::filesystem::remove(e.documents() / GameDataManager::fileName("super"));

    GameDriver driver = replayDriver(config, inputs);
    driver.speed = speed;
    s->playDriven(std::move(driver));
    ASSERT_TRUE(s->isDriven());
    EXPECT_EQ(s->speed(), speed);
    EXPECT_DOUBLE_EQ(s->gameBoard->animationSpeed(), speed);
    double frames = 0;
    while (!s->game()->isOver() && frames < 20000) {
      e.h.frames(1);
      // The player's touches are no inputs of a replay.
      if (static_cast<int>(++frames) % 50 == 0) e.shoot(1);
    }
    ASSERT_TRUE(s->game()->isOver());
    EXPECT_EQ(endOf(*s), recorded);
    EXPECT_EQ(s->game()->inputs(), inputs) << "the recorded inputs and nothing else";
    // A game of 60000 ms at speed 4 should take 60000 / 4 / 16.67, or about 900 frames, give or
    // take 30.
    EXPECT_NEAR(frames, static_cast<double>(length) / speed / (1000.0 / 60), 30) << "speed times faster";
    e.h.advance(5000);
    EXPECT_TRUE(s->showResult) << "the result of a driven game without a next one";
    EXPECT_EQ(replays::list().size(), replaysBefore) << "no replay";
    EXPECT_EQ(Statistics::load().of(model::Mode::Super).games, gamesBefore) << "no statistics";
    EXPECT_FALSE(e.hasSaveFile("super")) << "no saved game";
  }
}

TEST(DrivenGame, SpeedKeysAndTheLabelAndADemoEndsAtThePlayersTouch) {
  SceneEngine e;  // a screen whose board would hold 11 rows
  auto s = e.enter("classic");
  ASSERT_EQ(s->gameBoard->numRows(), 11);
  // With no inputs, this driver only moves the clock on.
  GameDriver demo = replayDriver({model::Mode::Classic, 9, model::kColumns, model::kRows}, {});
  demo.endsOnPlayerInput = true;
  demo.label = "DEMO";
  s->playDriven(std::move(demo));
  EXPECT_EQ(s->gameBoard->numRows(), model::kRows) << "the board is the driven game's grid";
  EXPECT_EQ(s->dumpState()["board"]["grid"].size(), static_cast<std::size_t>(model::kRows));
  std::shared_ptr<engine::DisplayObject> label;
  for (const auto& child : s->view().children())
    if (child->name() == IngameScene::kDrivenLabel) label = child;
  ASSERT_TRUE(label);
  EXPECT_LT(label->y(), s->gameBoard->y()) << "above the board";
  // Each step goes on from the speed the last one left. The digits set a speed directly; the other
  // two keys move along 1, 2, 4 and stay put at either end.
  struct Step {
    const char* key;
    int speed;
  } steps[] = {{"4", 4}, {"1", 1}, {"2", 2}, {IngameScene::kSpeedUpKey, 4}, {IngameScene::kSpeedUpKey, 4},
               {IngameScene::kSpeedDownKey, 2}, {IngameScene::kSpeedDownKey, 1}, {IngameScene::kSpeedDownKey, 1}};
  for (const Step& step : steps) {
    e.h.press(step.key);
    EXPECT_EQ(s->speed(), step.speed) << step.key;
  }
  // The speed keys do not count as the player's input, which would have ended the demo.
  EXPECT_FALSE(e.inMenu());
  ASSERT_TRUE(e.settle());
  e.shoot(2);
  e.h.advance(600);
  EXPECT_TRUE(e.inMenu()) << "the player's touch ends the demo";
}

}  // namespace
}  // namespace tintara
