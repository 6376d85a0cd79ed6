// The game clock: rows that cut a removal short, pauses, time cut into any
// pieces, replays of recorded inputs, and saved records.
#include <gtest/gtest.h>

#include "model/GameFixture.h"

namespace tintara::modeltest {
namespace {

using model::Mode;
namespace timing = model::timing;

// A row timer whose row comes `ms` after the game starts (at level 1, normal speed).
double rowAfter(Ms ms) { return static_cast<double>(20 * (ms - 1)) / static_cast<double>(20 * timing::kRowTime); }

TEST(ModelRowDuringRemoval, TheRowsMoveCancelsTheRemovalAndTheGroupIsFoundAgainOneStepHigher) {
  // The restore's check finds the group at 150 ms and removes it until 350 ms.
  const Ms check = timing::kMove;
  for (Ms into : {Ms{0}, Ms{1}, Ms{50}, Ms{100}, Ms{199}}) {
    SCOPED_TRACE("a row " + std::to_string(into) + " ms into the removal");
    Drawn d(Mode::Classic, {"rrr"});
    d.progress = rowAfter(check + into);
    Game game = drawnGame(d);
    Outcomes out;
    runToRest(game, out);
    ASSERT_EQ(all<model::RowPushed>(out).size(), 1u) << text(out);
    EXPECT_EQ(all<model::RemovalCancelled>(out).size(), 1u) << text(out);
    // Found again at chain 2: scored once, with the chain's combo part.
    EXPECT_EQ(points(out), (std::vector<Points>{{30, 0, 20, 50}})) << text(out);
    EXPECT_EQ(game.chain(), 2);
    // The row is row 1 now, and the group it pushed to row 2 has gone.
    EXPECT_EQ(picture(game, 2)[1], "");
    const auto removals = all<model::RemovalStarted>(out);
    ASSERT_EQ(removals.size(), 2u);
    EXPECT_EQ(removals[1].groups[0].cells, (std::vector<model::Place>{{2, 1}, {2, 2}, {2, 3}}));
    EXPECT_EQ(all<model::Scored>(out)[0].cells, removals[1].groups[0].cells);
  }
  // A row after the removal has ended cuts nothing short.
  Drawn d(Mode::Classic, {"rrr"});
  d.progress = rowAfter(check + timing::kRemove + 1);
  Game game = drawnGame(d);
  const Outcomes out = runToRest(game);
  EXPECT_TRUE(all<model::RemovalCancelled>(out).empty()) << text(out);
  EXPECT_EQ(points(out), (std::vector<Points>{{30, 0, 0, 30}}));
}

TEST(ModelPause, AShotInFlightResolvesNothingUntilResume) {
  Game game = drawnGame({Mode::Classic, {"rr"}});
  runToRest(game);
  game.shoot(3);
  game.advance(50);
  game.pause();
  const Ms at = game.now();
  const double progress = game.rowProgress();
  EXPECT_TRUE(game.advance(60000).empty());
  EXPECT_EQ(game.now(), at);
  EXPECT_DOUBLE_EQ(game.rowProgress(), progress);
  EXPECT_TRUE(game.shoot(1).empty());
  EXPECT_TRUE(game.tapNextColor().empty());
  EXPECT_EQ(game.score(), 0);
  game.resume();
  const Outcomes out = game.advance(timing::kMove - 50);
  ASSERT_EQ(all<model::Landed>(out).size(), 1u);
  EXPECT_EQ(out.front().at, at + timing::kMove - 50);
  runToRest(game);
  EXPECT_EQ(game.score(), 30);
}

Game newGame(Mode mode, std::uint32_t seed) { return Game(model::Config{mode, seed, 7, 10}); }

TEST(ModelClock, TimeCutIntoAnyPiecesGivesTheSameGame) {
  for (Mode mode : {Mode::Classic, Mode::Super, Mode::Frozen}) {
    for (std::uint32_t seed = 1; seed <= 8; ++seed) {
      SCOPED_TRACE(std::string(model::modeName(mode)) + " seed " + std::to_string(seed));
      const auto script = randomScript(seed, 400, 7, 10);
      Game whole = newGame(mode, seed);
      const Outcomes expected = playScript(whole, script);
      for (Ms chunk : {Ms{1}, Ms{7}, Ms{160}}) {
        Game cut = newGame(mode, seed);
        const Outcomes got = playScript(cut, script, chunk, seed);
        ASSERT_EQ(text(got), text(expected)) << "in pieces of up to " << chunk << " ms";
        EXPECT_EQ(cut.snapshot().board, whole.snapshot().board);
        EXPECT_EQ(cut.now(), whole.now());
      }
    }
  }
}

TEST(ModelReplay, AGameReplayedFromItsInputsGivesTheSameOutcomesTwice) {
  for (Mode mode : {Mode::Classic, Mode::Super, Mode::Frozen}) {
    SCOPED_TRACE(std::string(model::modeName(mode)));
    Game played = newGame(mode, 42);
    Outcomes expected = played.opening();
    const Outcomes during = playScript(played, randomScript(42, 600, 7, 10), 33, 5);
    expected.insert(expected.end(), during.begin(), during.end());
    const auto& inputs = played.inputs();
    ASSERT_FALSE(inputs.empty());
    for (int round = 0; round < 2; ++round) {
      Game again = newGame(mode, 42);
      Outcomes got = again.opening();
      // From one recorded input to the next in one call.
      for (auto& o : model::replay(again, inputs)) got.push_back(o);
      ASSERT_EQ(text(got), text(expected)) << "round " << round;
      EXPECT_EQ(again.inputs(), inputs);
      EXPECT_EQ(again.score(), played.score());
    }
  }
}

TEST(ModelRecord, SnapshotRestoreGivesTheSameFollowingGame) {
  for (Mode mode : {Mode::Classic, Mode::Super, Mode::Frozen}) {
    SCOPED_TRACE(std::string(model::modeName(mode)));
    Game first = newGame(mode, 9);
    playScript(first, randomScript(9, 60, 7, 10));
    runToRest(first);
    const model::Record saved = first.snapshot();

    Game resumed(model::Config{mode, 77, 7, 10}, saved);
    // The record comes back as it went.
    const model::Record again = resumed.snapshot();
    EXPECT_EQ(again.board, saved.board);
    EXPECT_EQ(again.score, saved.score);
    EXPECT_EQ(again.level, saved.level);
    EXPECT_DOUBLE_EQ(again.progress, saved.progress);
    EXPECT_EQ(again.color, saved.color);
    EXPECT_EQ(again.slowTime, saved.slowTime);

    Game other = newGame(mode, 3);
    playScript(other, randomScript(3, 20, 7, 10));
    other.restore(saved, 77);
    const auto script = randomScript(10, 300, 7, 10);
    const Outcomes a = playScript(resumed, script);
    const Outcomes b = playScript(other, script);
    EXPECT_EQ(text(a), text(b));
    EXPECT_FALSE(a.empty());
  }
}

TEST(ModelClone, ACloneTakenAtAnyMomentPlaysOnAsTheOriginalWouldAndApart) {
  for (Mode mode : {Mode::Classic, Mode::Super, Mode::Frozen}) {
    SCOPED_TRACE(std::string(model::modeName(mode)));
    const auto script = randomScript(21, 500, 7, 10);
    // Clones taken at several moments, in the middle of moves, removals and effects.
    for (std::size_t at : {std::size_t{3}, std::size_t{40}, std::size_t{120}, std::size_t{250}}) {
      Game original = newGame(mode, 21);
      playScript(original, {script.begin(), script.begin() + static_cast<std::ptrdiff_t>(at)}, 13, 2);
      Game copy = original.clone();
      const std::vector<Step> rest(script.begin() + static_cast<std::ptrdiff_t>(at), script.end());
      const Outcomes a = playScript(original, rest);
      const Outcomes b = playScript(copy, rest);
      ASSERT_EQ(text(b), text(a)) << "cloned after " << at << " steps";
      EXPECT_EQ(copy.snapshot().board, original.snapshot().board);
      EXPECT_EQ(copy.inputs(), original.inputs());
    }
    // Playing the clone leaves the original where it was.
    Game original = newGame(mode, 22);
    playScript(original, randomScript(22, 30, 7, 10));
    const std::string before = original.snapshot().board.dump();
    Game copy = original.clone();
    playScript(copy, randomScript(23, 200, 7, 10));
    EXPECT_EQ(original.snapshot().board.dump(), before);
  }
}

TEST(ModelRecord, ASavedSlowTimeResumesOnlyWhereClocksExist) {
  for (Mode mode : {Mode::Classic, Mode::Super, Mode::Frozen}) {
    model::Record record;
    record.slowTime = 9;
    record.level = 3;
    record.progress = 0.5;
    Game game(model::Config{mode, 1, 7, 10}, record);
    EXPECT_EQ(game.slowTime(), mode == Mode::Classic ? 0 : 9) << model::modeName(mode);
    EXPECT_EQ(game.level(), 3);
    EXPECT_DOUBLE_EQ(game.rowProgress(), 0.5);
  }
  // Out-of-range fields are clamped as the saved game always was.
  model::Record wild;
  wild.slowTime = 99;
  wild.level = -4;
  wild.progress = 7;
  wild.color = "x";
  Game game(model::Config{Mode::Super, 1, 7, 10}, wild);
  EXPECT_EQ(game.slowTime(), 15);
  EXPECT_EQ(game.level(), 1);
  EXPECT_DOUBLE_EQ(game.rowProgress(), 1.0);
  EXPECT_EQ(game.currentColor(), "r");
}

TEST(ModelLevels, ScoreRaisesTheLevelAndTheLevelSpeedsTheRows) {
  // 470 points in: the next group of three crosses the 500 of level 1.
  Drawn d(Mode::Classic, {"rr"});
  d.score = 470;
  Game game = drawnGame(d);
  runToRest(game);
  Outcomes out = game.shoot(3);
  runToRest(game, out);
  const auto levels = all<model::LevelReached>(out);
  ASSERT_EQ(levels.size(), 1u);
  EXPECT_EQ(levels[0].level, 2);
  EXPECT_DOUBLE_EQ(game.rowSpeed(), 1.2);
  // At 1.2 the bar empties in 16000 / 1.2 ms.
  const double before = game.rowProgress();
  game.advance(1200);
  EXPECT_NEAR(before - game.rowProgress(), 1200 * 1.2 / 16000, 1e-9);
}

TEST(ModelRows, ANewGameOpensWithTwoRowsAndTheRowTimerPushesMore) {
  Game game = newGame(Mode::Classic, 5);
  EXPECT_EQ(all<model::RowPushed>(game.opening()).size(), 2u);
  EXPECT_EQ(game.grid().getBoardHeight(), 2);
  EXPECT_TRUE(all<model::Scored>(runToRest(game)).empty());
  EXPECT_TRUE(game.canShoot());
  const Outcomes out = game.advance(timing::kRowTime + 1 - game.now());
  const auto rows = all<model::RowPushed>(out);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(out.front().at, timing::kRowTime + 1);
  EXPECT_EQ(game.grid().getBoardHeight(), 3);
}

TEST(ModelRows, ARowIntoAFullColumnPushesItsBottomCellOut) {
  // A full column whose bottom three are being removed when the row comes.
  Drawn d(Mode::Classic, {"g", "b", "r", "r", "r"});
  d.height = 5;
  d.progress = rowAfter(timing::kMove + 10);
  Game game = drawnGame(d);
  Outcomes out;
  runToRest(game, out);
  const auto rows = all<model::RowPushed>(out);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].pushedOut, (std::vector<model::Place>{{5, 1}}));
  // Two reds are left: the check after the row finds nothing in a full column.
  EXPECT_TRUE(points(out).empty());
  EXPECT_TRUE(game.isOver());
}

}  // namespace
}  // namespace tintara::modeltest
