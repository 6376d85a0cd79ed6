// The in-game scene on the shipped layouts and art: entering, playing to game
// over, retry and quit, the pause menu, saving and resuming, the back key,
// suspend and exit, the modified-save notice and the bonus helps.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "SceneFixture.h"
#include "ingame/MenuIngame.h"
#include "ingame/PopupBonus.h"
#include "ingame/PopupNotification.h"
#include "ingame/PopupResult.h"
#include "ui/ActionButton.h"
#include "ui/ScreenInventory.h"

namespace tintara {
namespace {

using scenetest::drawnBoard;
using scenetest::SceneEngine;

// The grid as text, row 1 first: '.' empty, else the colour letter.
std::vector<std::string> gridOf(const GameBoard& board) {
  std::vector<std::string> out;
  for (int r = 1; r <= board.numRows(); ++r) {
    std::string line;
    for (int c = 1; c <= board.numColumns(); ++c) {
      const CellPtr& cell = board.grid().get(r, c);
      line += cell ? cell->color : ".";
    }
    out.push_back(line);
  }
  return out;
}

// Column 1 one cell short of full with colours that never make three; the rest empty.
std::vector<std::string> nearlyFullFirstColumn(int rows, int columns) {
  std::vector<std::string> out;
  const char* cycle = "rgbo";
  // Stopping at `rows - 1` leaves the one free cell: with 10 rows, r runs from 0 to 8 and the
  // ninth letter is `cycle[8 % 4]`, again 'r'. Neighbours in the column always differ, because the
  // four letters are distinct.
  for (int r = 0; r < rows - 1; ++r) out.push_back(std::string(1, cycle[r % 4]) + std::string(columns - 1, '.'));
  return out;
}

class IngameSceneTest : public ::testing::Test {
 protected:
  // A saved game of the mode whose next shot in column 1 (in purple) ends the game.
  void saveNearlyOverGame(const std::string& mode, int score) {
    // The board's size on this screen, read from a scene made for it and discarded.
    auto probe = e.enter(mode);
    const int rows = probe->gameBoard->numRows(), columns = probe->gameBoard->numColumns();
    e.h->composer().gotoScene("MainmenuScene");
    e.h.advance(50);
    SavedGame game;
    game.mode = mode;
    game.score = score;
    game.level = 2;
    game.color = "p";
    game.boardData = drawnBoard(nearlyFullFirstColumn(rows, columns), columns);
    e.writeSave(game);
  }
  std::shared_ptr<PopupResult> resultShown() {
    auto s = e.scene();
    return s && s->popupResult && s->popupResult->isVisible() ? s->popupResult : nullptr;
  }

  SceneEngine e;
};

TEST_F(IngameSceneTest, EnteringWithoutASavedGameStartsANewGameInEachMode) {
  struct Case {
    const char* mode;
    model::Mode rules;
  };
  for (const Case& c : {Case{"classic", model::Mode::Classic}, Case{"super", model::Mode::Super},
                        Case{"frozen", model::Mode::Frozen}}) {
    SCOPED_TRACE(c.mode);
    auto s = e.enter(c.mode);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->gameMode, c.mode);
    EXPECT_TRUE(s->playing);
    EXPECT_FALSE(s->pauseReason);
    EXPECT_EQ(s->level, 1);
    EXPECT_EQ(s->game()->score(), 0);
    EXPECT_EQ(s->score(), 0);
    EXPECT_EQ(s->game()->config().mode, c.rules);
    EXPECT_EQ(s->timerBar->state(), TimerState::Running);
    EXPECT_DOUBLE_EQ(s->timerBar->getSpeed(), 1.0);
    EXPECT_GT(s->timerBar->getProgress(), 0.97) << "a new game starts with a full bar";
    EXPECT_EQ(s->gameBoard->grid().getBoardHeight(), 2) << "the two opening rows";
    EXPECT_EQ(SoundManager::getCurrentBgm().has_value(), true);
    EXPECT_EQ(e.analyticsLines().back(), std::string("PlayIngame/Start/") + c.mode);
    e.h.advance(1500);
    e.h->composer().gotoScene("MainmenuScene");
    e.h.advance(50);
    EXPECT_FALSE(e.scene()) << "the scene is discarded once left";
    const AnalyticsEvent& end = e.analytics->sent().back();
    EXPECT_EQ(end.category + "/" + end.action.value_or("") + "/" + end.label.value_or(""),
              std::string("PlayIngame/End/") + c.mode);
    // The visit's length in seconds, from the moment the scene was on screen.
    EXPECT_GE(end.value.value_or(0), 1.5);
    EXPECT_LE(end.value.value_or(0), 1.75);
  }
}

TEST_F(IngameSceneTest, AModeNotGivenIsSuper) {
  // Goes through the composer directly and passes no parameters, because `enter` needs a mode.
  e.h->composer().gotoScene(IngameScene::kName);
  e.h.advance(50);
  EXPECT_EQ(e.scene()->gameMode, "super");
}

TEST_F(IngameSceneTest, AShotToGameOverThenResultRetryAndQuit) {
  int gameOvers = 0;
  // The third finished game asks for a rating first; the result follows the answer.
  auto answerReminder = [&] {
    if (++gameOvers != 3) return;
    e.h.advance(600);
    ASSERT_TRUE(e.h->alerts().isShowing());
    EXPECT_FALSE(resultShown());
    const auto buttons = e.h->alerts().buttonBounds();
    ASSERT_EQ(buttons.size(), 2u);
    e.h.tap((buttons[1].xMin + buttons[1].xMax) / 2, (buttons[1].yMin + buttons[1].yMax) / 2);  // "Later"
  };
  for (const std::string mode : {"classic", "super", "frozen"}) {
    SCOPED_TRACE(mode);
    saveNearlyOverGame(mode, 1234);
    auto s = e.enter(mode);
    ASSERT_TRUE(e.settle());
    ASSERT_TRUE(s->playing);
    EXPECT_EQ(s->level, 2) << "resumed from the save";
    EXPECT_EQ(s->score(), 1234);
    e.h->audio().clearRecording();
    e.shoot(1);
    ASSERT_TRUE(e.settle());
    ASSERT_TRUE(s->game()->isOver());
    // The game-over sting sounds as the game-over music starts.
    std::set<std::string> played;
    for (const auto& play : e.h->audio().recording()) played.insert(play.name);
    EXPECT_TRUE(played.count("gameover") && played.count("bgmgameover"));
    EXPECT_FALSE(s->playing);
    EXPECT_TRUE(s->showResult);
    EXPECT_EQ(s->timerBar->state(), TimerState::Stopped);
    EXPECT_FALSE(e.hasSaveFile(mode)) << "game over deletes the save";
    answerReminder();
    e.h.advance(600);
    ASSERT_TRUE(resultShown());
    EXPECT_EQ(s->popupResult->total_score(), 1234);

    // The back key changes nothing while the result is open.
    e.h.pressBack();
    e.h.advance(400);
    EXPECT_FALSE(s->menuIngame->isVisible());
    EXPECT_FALSE(s->pauseReason);

    // Retry, once the count is over: a new game from level 1.
    e.h.advance(4000);
    ASSERT_TRUE(s->popupResult->finished());
    e.tapOn(*s->popupResult->btnRetry());
    e.h.advance(600);
    EXPECT_FALSE(s->showResult);
    EXPECT_TRUE(s->playing);
    EXPECT_EQ(s->level, 1);
    EXPECT_EQ(s->game()->score(), 0);
    EXPECT_EQ(s->score(), 0);
    EXPECT_DOUBLE_EQ(s->timerBar->getSpeed(), 1.0);
    EXPECT_EQ(s->gameBoard->grid().getBoardHeight(), 2);
    ASSERT_TRUE(e.settle());

    // Quit from the next result: back to the menu with nothing saved.
    e.endGameAt();
    answerReminder();
    e.h.advance(4000);
    e.tapOn(*s->popupResult->btnQuit());
    e.h.advance(900);
    ASSERT_TRUE(e.inMenu());
    EXPECT_EQ(e.menu->params.back().value("from", ""), "IngameScene");
    EXPECT_FALSE(e.hasSaveFile(mode));
    EXPECT_FALSE(e.scene());

    // The next visit of the mode starts afresh: the ended game was not kept.
    GameDataManager::instance() = GameDataManager{};
    auto fresh = e.enter(mode);
    EXPECT_EQ(fresh->level, 1);
    EXPECT_EQ(fresh->game()->score(), 0);
    EXPECT_EQ(fresh->gameBoard->grid().getBoardHeight(), 2);
    e.h->composer().gotoScene("MainmenuScene");
    e.h.advance(50);
  }
}

TEST_F(IngameSceneTest, QuittingThroughThePauseMenuDuringSlowTimeResumesEverything) {
  auto s = e.enter("super");
  SavedGame slow = e.saved({"rgbr", "bgo"}, 1500);
  slow.level = 3;
  slow.slowTime = 15;
  e.resume(slow);
  e.shoot(3);
  e.h.advance(8000);
  ASSERT_EQ(s->slowTime, 7);
  const auto grid = gridOf(*s->gameBoard);
  const std::string color = s->game()->currentColor();

  e.tapOn(*s->btnPause);
  EXPECT_EQ((s->pauseReason ? std::string(pauseReasonText(*s->pauseReason)) : std::string()), "user");
  e.h.advance(400);
  const double progress = s->timerBar->getProgress();
  e.tapOn(*s->menuIngame->btnMainmenu());
  e.h.advance(600);
  ASSERT_TRUE(e.inMenu());
  ASSERT_TRUE(e.hasSaveFile("super"));
  s.reset();

  GameDataManager::instance() = GameDataManager{};  // as a new run reads it
  auto again = e.enter("super");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->level, 3);
  EXPECT_EQ(again->game()->score(), 1500);
  EXPECT_EQ(again->score(), 1500);
  EXPECT_NEAR(again->timerBar->getProgress(), progress, 0.02);
  EXPECT_EQ(gridOf(*again->gameBoard), grid);
  EXPECT_EQ(again->game()->currentColor(), color);
  EXPECT_EQ(again->slowTime, 7);
  EXPECT_DOUBLE_EQ(again->timerBar->getSpeed(), 1.4);
  EXPECT_DOUBLE_EQ(again->timerBar->getSpeedScale(), 0.25);
  EXPECT_EQ(again->timerBar->activeBar()->displayState(), "x");

  // The resumed countdown runs 7 seconds, then the bar is back to the colour of the next shot.
  e.h.advance(6000);
  EXPECT_GT(again->slowTime, 0);
  e.h.advance(1500);
  EXPECT_EQ(again->slowTime, 0);
  EXPECT_DOUBLE_EQ(again->timerBar->getSpeedScale(), 1.0);
  EXPECT_EQ(again->timerBar->activeBar()->displayState(), again->game()->currentColor());
  EXPECT_EQ(again->game()->chain(), 0);
}

TEST_F(IngameSceneTest, PausingStopsTheRowTimerAndTheClockAndPausesDoNotNest) {
  auto s = e.enter("super");
  SavedGame slow = e.saved({"rgb"});
  slow.slowTime = 15;
  s->resetGame(slow);
  e.h.advance(2100);
  const int slowLeft = s->slowTime;
  s->onPause();
  s->onPause(PauseReason::User);
  EXPECT_EQ((s->pauseReason ? std::string(pauseReasonText(*s->pauseReason)) : std::string()), "unknow") << "a second pause is ignored";
  const double progress = s->timerBar->getProgress();
  e.h.advance(5000);
  EXPECT_DOUBLE_EQ(s->timerBar->getProgress(), progress);
  EXPECT_EQ(s->slowTime, slowLeft);
  s->onResume();
  EXPECT_FALSE(s->pauseReason);
  e.h.advance(1100);
  EXPECT_LT(s->timerBar->getProgress(), progress);
  EXPECT_EQ(s->slowTime, slowLeft - 1);
}

// The pause menu holds the game itself: a shot already flying when it opens
// lands, matches and scores only after the resume.
TEST_F(IngameSceneTest, AShotInFlightWhenThePauseMenuOpensResolvesNothingUntilResume) {
  auto s = e.enter("classic");
  SavedGame game = e.saved({"rr"});
  game.color = "r";
  e.resume(game);
  const model::Ms before = s->game()->now();
  e.shoot(3);
  e.h.advance(50);
  s->showPauseMenu(PauseReason::User);
  e.h.advance(3000);
  EXPECT_EQ(s->game()->now(), before + 50) << "the game's clock stood still";
  EXPECT_EQ(s->game()->score(), 0);
  ASSERT_TRUE(s->gameBoard->grid().get(1, 3)) << "the shot stands where it was going";
  const double progress = s->timerBar->getProgress();
  e.tapOn(*s->menuIngame->btnResume());
  e.h.advance(600);
  EXPECT_FALSE(s->pauseReason);
  ASSERT_TRUE(e.settle());
  EXPECT_GT(s->game()->score(), 0) << "it scored after the resume";
  EXPECT_FALSE(s->gameBoard->grid().get(1, 1));
  EXPECT_LT(s->timerBar->getProgress(), progress);
}

TEST_F(IngameSceneTest, TheBackKeyPausesWithTheMenuAndIsIgnoredWhileTheMenuFlies) {
  auto s = e.enter("classic");
  e.h.pressBack();
  EXPECT_EQ((s->pauseReason ? std::string(pauseReasonText(*s->pauseReason)) : std::string()), "unknow");
  EXPECT_TRUE(s->menuIngame->locked()) << "the menu is flying in";
  e.h.pressBack();
  e.h.advance(400);
  EXPECT_TRUE(s->menuIngame->isVisible());
  EXPECT_TRUE(s->pauseReason) << "the key during the flight did nothing";
  // Fully shown, the key goes to the menu, which resumes.
  ASSERT_EQ(topHidablePopup().get(), static_cast<BackKeyHandler*>(s->menuIngame.get()));
  ASSERT_FALSE(s->menuIngame->locked());
  e.h.pressBack();
  EXPECT_TRUE(s->menuIngame->locked()) << "flying out";
  e.h.advance(600);
  EXPECT_FALSE(s->menuIngame->isVisible());
  EXPECT_FALSE(s->pauseReason);
  EXPECT_EQ(s->timerBar->state(), TimerState::Running);
}

TEST_F(IngameSceneTest, SuspendSavesAndPausesAndAFreshSceneResumesTheSameGame) {
  auto s = e.enter("classic");
  ASSERT_TRUE(e.settle());
  e.shoot(2);
  e.shoot(5);
  ASSERT_TRUE(e.settle());
  const auto grid = gridOf(*s->gameBoard);
  const std::string color = s->game()->currentColor();
  e.h.system(engine::SystemEventType::Suspend);
  EXPECT_TRUE(s->pauseReason);
  ASSERT_TRUE(e.hasSaveFile("classic"));
  e.h.system(engine::SystemEventType::Resume);
  e.h.advance(400);
  EXPECT_TRUE(s->menuIngame->isVisible()) << "the player resumes on purpose";
  EXPECT_EQ(s->timerBar->state(), TimerState::Stopped);

  // The system kills the game: a new run enters the same mode.
  s.reset();
  e.h->composer().removeScene(IngameScene::kName);
  GameDataManager::instance() = GameDataManager{};
  auto again = e.enter("classic");
  EXPECT_EQ(gridOf(*again->gameBoard), grid);
  EXPECT_EQ(again->game()->currentColor(), color);
  EXPECT_TRUE(again->playing);
}

TEST_F(IngameSceneTest, SuspendDuringABonusHelpSavesAndLeavesTheHelpInCharge) {
  auto s = e.enter("super");
  s->getBonus("o");
  e.h.advance(500);
  ASSERT_TRUE(s->popupBonus);
  e.h.system(engine::SystemEventType::Suspend);
  e.h.system(engine::SystemEventType::Resume);
  e.h.advance(600);
  EXPECT_TRUE(e.hasSaveFile("super"));
  EXPECT_FALSE(s->menuIngame->isVisible()) << "no menu over the help";
  EXPECT_EQ(s->timerBar->state(), TimerState::Stopped);
  s->popupBonus->close();
  e.h.advance(500);
  EXPECT_FALSE(s->pauseReason);
  EXPECT_EQ(s->timerBar->state(), TimerState::Running);
}

TEST_F(IngameSceneTest, ExitSavesTheRunningGameButAGameThatIsOverIsNotSaved) {
  auto s = e.enter("frozen");
  ASSERT_TRUE(e.settle());
  e.h.system(engine::SystemEventType::Exit);
  ASSERT_TRUE(e.hasSaveFile("frozen"));
  EXPECT_TRUE(utils::saveQueue().empty()) << "the write has finished";

  e.endGameAt();
  ASSERT_FALSE(e.hasSaveFile("frozen"));
  e.h.system(engine::SystemEventType::Suspend);
  e.h.system(engine::SystemEventType::Exit);
  EXPECT_FALSE(e.hasSaveFile("frozen"));
}

TEST_F(IngameSceneTest, AModifiedSaveAsksAndCancelLeavesTheFileAsItWas) {
  SavedGame game;
  game.mode = "super";
  game.score = 700;
  game.boardData = drawnBoard({"rgb", "gbr"}, 7);
  e.writeSave(game);
  const auto path = e.documents() / "super.save";
  {
    std::string bytes = e.saveFileBytes("super");
    bytes[bytes.find("700")] = '9';  // the player edits the score
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }
  const std::string edited = e.saveFileBytes("super");

  auto s = e.enter("super");
  e.h.advance(400);
  auto notice = Notification::current();
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->options().tittle, "Warning!");
  EXPECT_EQ(notice->options().message, "Saved data has been modified, do you want to start new game? ");
  EXPECT_FALSE(s->playing);
  EXPECT_EQ(s->gameBoard->grid().getBoardHeight(), 0) << "nothing started";
  notice->cancel();
  e.h.advance(600);
  EXPECT_TRUE(e.inMenu());
  EXPECT_EQ(e.saveFileBytes("super"), edited);

  // Accept starts a new game; the file stays until the next save or game over.
  s = e.enter("super");
  e.h.advance(400);
  ASSERT_TRUE(Notification::current());
  Notification::current()->accept();
  e.h.advance(400);
  EXPECT_TRUE(s->playing);
  EXPECT_EQ(s->game()->score(), 0);
  EXPECT_EQ(s->gameBoard->grid().getBoardHeight(), 2);
  EXPECT_EQ(e.saveFileBytes("super"), edited);
}

TEST_F(IngameSceneTest, BonusHelpsShowOneAfterAnotherAndAHiddenColourNever) {
  auto s = e.enter("super");
  SettingManager::instance().set("hideBonusHelp_g", true);
  for (const char* color : {"r", "g", "b"}) s->getBonus(color);
  std::vector<std::string> shown;
  for (int i = 0; i < 4 && s->popupBonus; ++i) {
    auto help = s->popupBonus;
    shown.push_back(help->color());
    e.h.advance(500);
    EXPECT_TRUE(s->pauseReason) << "the game waits while a help is open";
    help->close();
    e.h.advance(500);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"r", "b"}));
  EXPECT_FALSE(s->pauseReason);
  EXPECT_EQ(s->timerBar->state(), TimerState::Running);

  // Leaving writes the settings, so that the hidden help stays hidden in later runs.
  s->goBackMain();
  e.h.advance(300);
  const auto saved = utils::loadData(SettingManager::kSettingFile);
  ASSERT_TRUE(saved.value);
  EXPECT_EQ(saved.value->value("hideBonusHelp_g", false), true);
}

TEST_F(IngameSceneTest, LeavingWithPopsTheFlipAndTheClockPendingLeavesNothingBehind) {
  auto s = e.enter("super");
  SavedGame game = e.saved({"rr"}, 590);
  game.color = "r";
  game.slowTime = 15;
  e.resume(game);
  e.h.advance(1500);
  // A level-up with its pops in flight; the flip and the clock's return are pending.
  e.shoot(3);
  e.h.advance(400);
  ASSERT_EQ(s->level, 2);
  std::weak_ptr<IngameScene> gone = s;
  std::weak_ptr<engine::DisplayObject> levelView = s->levelView;
  s->goBackMain();
  s.reset();
  e.h.advance(300);
  ASSERT_TRUE(e.inMenu());
  EXPECT_TRUE(gone.expired());
  EXPECT_TRUE(levelView.expired() || levelView.lock()->isDestroyed());
  // Everything that was pending comes due now and must find nothing to touch.
  e.h.advance(5000);
  EXPECT_EQ(e.h->timer().activeCount(), 0u);
}

TEST_F(IngameSceneTest, ScorePopsAddTheirPointsAsTheyLand) {
  auto s = e.enter("classic");
  // The shot makes three reds in row 2; their removal lifts the green below
  // into a group with the two above it: a cascade of two, whose second score
  // carries a combo part.
  SavedGame game = e.saved({"ggb", "rr.", "g.."});
  game.color = "r";
  e.resume(game);
  e.shoot(3);
  e.h.advance(static_cast<double>(model::timing::kMove + model::timing::kRemove) - 30);
  EXPECT_EQ(s->score(), 0) << "nothing lands at once";
  std::vector<int> seen;
  for (int t = 0; t < 3000; t += 17) {
    e.h.advance(17);
    if (seen.empty() || seen.back() != s->score()) seen.push_back(static_cast<int>(s->score()));
  }
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), s->game()->score());
  EXPECT_EQ(seen.front(), 0);
  EXPECT_GT(seen.size(), 2u) << "each pop adds its part as it lands";
}

TEST_F(IngameSceneTest, ThePopsOfAFinishedGameDoNotReachTheRetriedOne) {
  auto s = e.enter("classic");
  SavedGame game = e.saved({"rr"});
  game.color = "r";
  e.resume(game);
  e.shoot(3);
  e.h.advance(400);
  ASSERT_GT(s->game()->score(), 0);
  s->resetGame();
  e.h.advance(3000);
  EXPECT_EQ(s->score(), 0);
}

TEST_F(IngameSceneTest, DumpShowsWhereToAimAndWhatCanBeTapped) {
  auto s = e.enter("classic");
  ASSERT_TRUE(e.settle());
  engine::Json dump = s->dumpState();
  ASSERT_EQ(dump["board"]["columns"].size(), static_cast<std::size_t>(s->gameBoard->numColumns()));
  EXPECT_EQ(dump["mode"], "classic");
  EXPECT_TRUE(dump["pauseReason"].is_null());
  EXPECT_EQ(dump["board"]["grid"].size(), static_cast<std::size_t>(s->gameBoard->numRows()));
  EXPECT_EQ(dump["board"]["grid"][0][0]["color"], s->gameBoard->grid().get(1, 1)->color);
  // Rows are square cells under one another, down to the foot row where a drag aims.
  const auto& rows = dump["board"]["rows"];
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(s->gameBoard->numRows()));
  const double pitch = dump["board"]["columns"][1].get<double>() - dump["board"]["columns"][0].get<double>();
  for (std::size_t r = 1; r < rows.size(); ++r) EXPECT_NEAR(rows[r].get<double>() - rows[r - 1].get<double>(), pitch, 1.0);
  EXPECT_EQ(rows.back(), dump["board"]["aimY"]);

  // A drag released at a column's x and the aim y shoots into that column.
  const double x = dump["board"]["columns"][4], y = dump["board"]["aimY"];
  const int before = s->gameBoard->grid().getColumnHeight(5);
  const std::string shot = s->game()->currentColor();
  e.h.drag(x, y, x, y, 100);
  EXPECT_EQ(s->gameBoard->grid().getColumnHeight(5), before + 1);
  EXPECT_EQ(s->gameBoard->grid().get(before + 1, 5)->color, shot);

  auto names = [&] {
    std::vector<std::string> out;
    for (const auto& b : reachableButtons(e.h->stage())) out.push_back(b["name"]);
    return out;
  };
  EXPECT_EQ(names(), (std::vector<std::string>{"btnPause", "NextColorCell"}));
  s->showPauseMenu(PauseReason::User);
  e.h.advance(400);
  EXPECT_EQ(names(), (std::vector<std::string>{"btnResume", "btnMainmenu"})) << "the menu covers the screen";
  EXPECT_EQ(popupsOnScreen(e.h->stage()), engine::Json::array({"MenuIngame"}));
  dump = s->dumpState();
  EXPECT_EQ(dump["pauseReason"], "user");
}

}  // namespace
}  // namespace tintara
