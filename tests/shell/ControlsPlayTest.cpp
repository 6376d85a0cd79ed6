// Keyboard and controller play on the in-game scene: every key is the touch a
// player would make, so a game played with keys ends as the same game played
// with touches; the highlight, held keys, a controller coming and going and
// the window losing its focus.
#include <gtest/gtest.h>

#include "core/ColorCell.h"
#include "ingame/MenuIngame.h"
#include "ingame/NextColorCell.h"
#include "ingame/PlayControls.h"
#include "shell/ControlsFixture.h"
#include "ui/ActionButton.h"

namespace tintara {
namespace {

using controlstest::ControlsGame;

// Bonus helps stay away, so that both games see the same screens.
constexpr const char* kNoHelp =
    R"({"music": true, "sound": true, "hideBonusHelp_r": true, "hideBonusHelp_g": true, "hideBonusHelp_b": true,
        "hideBonusHelp_o": true, "hideBonusHelp_p": true})";

// A clock cell at the end of row 1, a purple bonus cell in row 2.
const std::vector<std::string> kBoard = {"rgbopgx", "boPgr.o", "g...b.."};

// Visits the whole grid, because the visitor can't stop early; the `!out` test keeps the first
// match and ignores later ones. Null when no cell fits, so callers must check. The predicate is a
// plain function pointer, so a lambda with captures can't be passed.
CellPtr findCell(const IngameScene& s, bool (*pick)(const Cell&)) {
  CellPtr out;
  s.gameBoard()->grid().visitCells([&](const CellPtr& c) {
    if (!out && pick(*c)) out = c;
  });
  return out;
}
// True for the cells that saveGame wrote from an upper-case letter; in kBoard that is just the 'P'
// at row 2, column 3.
bool isBonus(const Cell& c) { return c.bonus.has_value(); }

// Depth-first search by name: a child is compared before its own children, and the first match
// wins. Null when the name is nowhere below the group; the group itself is not compared.
std::shared_ptr<engine::DisplayObject> named(const engine::Group& group, const std::string& name) {
  for (const auto& child : group.children()) {
    if (child->name() == name) return child;
    if (child->isGroup())
      if (auto found = named(static_cast<const engine::Group&>(*child), name)) return found;
  }
  return nullptr;
}

// A cell's place in the form dump() gives for "highlight", so the two compare with ==. Rows and
// columns count from 1.
engine::Json at(int row, int column) { return {{"row", row}, {"column", column}}; }

enum class Move { Shoot, NextColor, Bonus, Pause, Resume, Quit };
// One move of the scripted game. The column matters to Shoot alone and is 0 elsewhere; waitMs is
// run on the manual clock after the move, the same for keys and touches, so that both games get
// equal time to settle.
struct Step {
  Move move;
  int column;
  double waitMs;
};
// The order matters: Bonus needs the bonus cell still on the board, Resume needs the menu that
// Pause opened, and Quit comes last because it records the result and leaves the scene.
const std::vector<Step> kGame = {{Move::Shoot, 4, 700},  {Move::Shoot, 2, 700},  {Move::NextColor, 0, 300},
                                 {Move::Shoot, 6, 700},  {Move::Bonus, 0, 2500}, {Move::Shoot, 1, 700},
                                 {Move::Pause, 0, 700},  {Move::Resume, 0, 700}, {Move::Shoot, 7, 700},
                                 {Move::NextColor, 0, 300}, {Move::Shoot, 3, 700}, {Move::Quit, 0, 1200}};

// What the two runs are compared by. The start is read once the saved game is loaded, the board,
// score, colours and bonus just before leaving, and the scene and saved file after the last wait.
struct Outcome {
  engine::Json start;
  engine::Json board;
  int score = 0;
  std::string color, next;
  bool bonusTaken = false;
  std::string scene;
  std::string saved;
};

// Plays kGame once, with keys or with touches. Each call builds its own ControlsGame, whose
// constructor seeds the shared random numbers with 7, and saves the same board, so the two runs
// differ only in the way the input is made.
Outcome playGame(bool keys) {
  ControlsGame game(kNoHelp);
  game.saveGame("super", kBoard);
  auto s = game.play("super");
  Outcome out;
  if (!s || !s->playing()) {
    ADD_FAILURE() << "the saved game did not start";
    // The fatal ASSERT macros work only in functions returning void, so the failure is recorded
    // above and an empty outcome goes back to the caller.
    return out;
  }
  auto& h = game.h();
  out.start = s->gameBoard()->grid().getData();
  int shots = 0;
  for (const Step& step : kGame) {
    switch (step.move) {
      case Move::Shoot:
        if (keys) {
          // Both sets of arrows, and every shooting key, take their turn.
          const bool letters = shots % 2 == 1;
          while (s->gameBoard()->guideColumn() < step.column) h.press(letters ? "d" : "right");
          while (s->gameBoard()->guideColumn() > step.column) h.press(letters ? "a" : "left");
          // With six shots the arrow set alternates and the shooting key changes every time, so
          // all six pairings occur once: arrows with space, letters with enter, arrows with up,
          // letters with space, arrows with enter, letters with up.
          h.press(std::vector<std::string>{"space", "enter", "up"}[shots % 3]);
        } else {
          // The touch aims and shoots at once: it lands on the bottom row of the wanted column.
          // The point is first in the board's own coordinates and must be converted to content
          // coordinates, which tap() takes.
          const engine::Point foot = s->gameBoard()->boardToScreen(s->gameBoard()->numRows(), step.column);
          const engine::Point p = s->gameBoard()->localToContent(foot.x, foot.y);
          h.tap(p.x, p.y);
        }
        ++shots;
        break;
      // tapOn returns void, so the cast gives both arms of the conditional the same type.
      case Move::NextColor: keys ? (void)h.press("tab") : game.tapOn(*s->nextColor()); break;
      case Move::Bonus: {
        // Looked up by what it is and not by its starting place, so the step still works if
        // earlier shots have moved the cell.
        const CellPtr bonus = findCell(*s, isBonus);
        if (!bonus) {
          ADD_FAILURE() << "no bonus cell left to tap";
          // Leaves the switch only; the wait below still runs and the game goes on, with the
          // failure recorded.
          break;
        }
        if (keys) {
          // B steps through the special cells, here the clock before the bonus, so several presses
          // may be needed. The limit of four keeps a highlight that never arrives from looping
          // forever; the check after it then reports it.
          for (int i = 0; i < 4 && game.dump()["highlight"] != at(bonus->row, bonus->column); ++i) h.press("b");
          EXPECT_EQ(game.dump()["highlight"], at(bonus->row, bonus->column));
          h.press("enter");
        } else {
          game.tapOn(*ColorCell::of(*bonus));
        }
        break;
      }
      case Move::Pause: keys ? (void)h.press("p") : game.tapOn(*s->btnPause()); break;
      case Move::Resume:
        if (keys) {
          EXPECT_EQ(game.focus(), "btnResume") << "the pause menu's focus starts on its first button";
          h.press("enter");
        } else {
          game.tapOn(*s->menuIngame()->btnResume());
        }
        break;
      case Move::Quit:
        // Read before the pause menu is opened, so the record shows the game as played and not
        // what leaving does to it.
        out.board = s->gameBoard()->grid().getData();
        out.score = s->game()->score();
        out.color = s->game()->currentColor();
        out.next = s->game()->nextColor();
        out.bonusTaken = !findCell(*s, isBonus);
        if (keys) {
          h.press("p");
          // The pause menu needs this time to come up before it can take a key or a tap; the touch
          // branch waits just as long, which keeps the clocks of both runs equal.
          h.advance(700);
          h.press("down");
          EXPECT_EQ(game.focus(), "btnMainmenu");
          h.press("enter");
        } else {
          game.tapOn(*s->btnPause());
          h.advance(700);
          game.tapOn(*s->menuIngame()->btnMainmenu());
        }
        break;
    }
    h.advance(step.waitMs);
    if (step.move == Move::Pause) {
      EXPECT_TRUE(s->menuIngame()->isVisible());
    }
    if (step.move == Move::Resume) {
      EXPECT_FALSE(s->pauseReason()) << "resumed";
    }
  }
  // Read after Quit's 1200 ms, when the change of scene and the queued save have had time to
  // finish.
  out.scene = h->composer().currentSceneName();
  out.saved = game.g.readFile(GameDataManager::fileName("super"));
  return out;
}

TEST(KeyboardPlay, AWholeGameWithKeysEndsAsTheSameGameWithTouches) {
  // The touched game is the reference and is checked by itself first: two games in which nothing
  // happened would also be equal.
  const Outcome touched = playGame(false);
  const Outcome keyed = playGame(true);
  // The game went somewhere: shots landed, the bonus went.
  EXPECT_NE(touched.board, touched.start);
  EXPECT_TRUE(touched.bonusTaken);
  EXPECT_EQ(touched.scene, "MainmenuScene");
  EXPECT_FALSE(touched.saved.empty()) << "left through the pause menu: saved";

  EXPECT_EQ(keyed.board, touched.board);
  EXPECT_EQ(keyed.score, touched.score);
  EXPECT_EQ(keyed.color, touched.color);
  EXPECT_EQ(keyed.next, touched.next);
  EXPECT_TRUE(keyed.bonusTaken);
  EXPECT_EQ(keyed.scene, "MainmenuScene");
  EXPECT_EQ(keyed.saved, touched.saved);
}

// Starts each test in a running "super" game on kBoard, with the guide on column 4. A constructor
// can't use ASSERT, so the tests check `s` themselves before using it. `s` is declared after
// `game` and so is released before the engine goes.
class PlayKeys : public ::testing::Test {
 protected:
  PlayKeys() : game(kNoHelp) {
    game.saveGame("super", kBoard);
    s = game.play("super");
  }
  engine::HeadlessEngine& h() { return game.h(); }
  ControlsGame game;
  std::shared_ptr<IngameScene> s;
};

TEST_F(PlayKeys, HighlightCyclesRowByRowAndEscapeDropsItWithoutPausing) {
  ASSERT_TRUE(s && s->playing());
  EXPECT_EQ(game.dump()["highlight"], nullptr);
  // Row by row the clock at the end of row 1 comes before the bonus in row 2; the third press
  // wraps to the clock.
  const std::vector<engine::Json> expected = {at(1, 7), at(2, 3), at(1, 7)};
  for (const auto& cell : expected) {
    h().press("b");
    EXPECT_EQ(game.dump()["highlight"], cell);
  }
  h().frames(1);
  auto ring = named(s->view(), "highlightRing");
  ASSERT_TRUE(ring && ring->isVisible());
  const engine::Bounds clock = ColorCell::of(*s->gameBoard()->grid().get(1, 7))->contentBounds();
  const engine::Bounds around = ring->contentBounds();
  EXPECT_LT(around.xMin, clock.xMin);
  EXPECT_GT(around.yMax, clock.yMax);

  h().pressBack();
  EXPECT_EQ(game.dump()["highlight"], nullptr);
  EXPECT_FALSE(s->pauseReason()) << "Escape dropped the highlight only";
  EXPECT_FALSE(ring->isVisible());
  h().pressBack();
  h().advance(600);
  EXPECT_TRUE(s->menuIngame()->isVisible()) << "with nothing highlighted Escape is the back key again";
}

TEST_F(PlayKeys, EnterOnTheHighlightedClockTapsItAndTheHighlightGoes) {
  ASSERT_TRUE(s && s->playing());
  const int before = game.cellCount();
  h().press("b");
  ASSERT_EQ(game.dump()["highlight"], at(1, 7));
  h().press("enter");
  EXPECT_EQ(game.dump()["highlight"], nullptr);
  h().advance(1500);
  // The place may be empty or hold another cell by now, so only a clock still standing there
  // fails.
  EXPECT_FALSE(s->gameBoard()->grid().get(1, 7) && s->gameBoard()->grid().get(1, 7)->color == "x")
      << "the clock was taken";
  EXPECT_GT(s->slowTime(), 0) << "and gave slow time";
  EXPECT_LE(game.cellCount(), before) << "and no shot went in with the tap";
}

TEST_F(PlayKeys, AHeldArrowRepeatsOnTheGameClockUntilReleased) {
  ASSERT_TRUE(s && s->playing());
  const int start = s->gameBoard()->guideColumn();
  // The columns expected below are counted from here: 3 at the press, then 2 and 1 by repeats.
  ASSERT_EQ(start, 4);
  h().key("left", engine::KeyPhase::Down);
  EXPECT_EQ(s->gameBoard()->guideColumn(), 3);
  EXPECT_TRUE(s->gameBoard()->guideShown());
  // Checked 20 ms before the delay ends and 20 ms after it, so the test doesn't hang on the exact
  // frame in which the repeat falls.
  h().advance(Controls::kRepeatDelayMs - 20);
  EXPECT_EQ(s->gameBoard()->guideColumn(), 3) << "no repeat before the delay";
  h().advance(40);
  EXPECT_EQ(s->gameBoard()->guideColumn(), 2);
  h().advance(Controls::kRepeatMs);
  EXPECT_EQ(s->gameBoard()->guideColumn(), 1);
  // Time for about ten more repeats, though the guide is already on column 1: it must stop there
  // and not wrap or leave the board.
  h().advance(10 * Controls::kRepeatMs);
  EXPECT_EQ(s->gameBoard()->guideColumn(), 1) << "the guide stays on the board";
  h().key("left", engine::KeyPhase::Up);
  h().press("right");
  h().advance(1000);
  EXPECT_EQ(s->gameBoard()->guideColumn(), 2) << "released: one column per press";
}

TEST_F(PlayKeys, KeysDoNothingToTheBoardWhileAPopupIsUp) {
  ASSERT_TRUE(s && s->playing());
  h().press("p");
  h().advance(700);
  ASSERT_TRUE(s->menuIngame()->isVisible());
  // These values would give the keys away: a shot changes the cell count, Tab the next colour and
  // B the highlight.
  const int cells = game.cellCount();
  const std::string next = s->game()->nextColor();
  for (const char* key : {"space", "tab", "b", "left", "up"}) h().press(key);
  EXPECT_EQ(game.cellCount(), cells);
  EXPECT_EQ(s->game()->nextColor(), next);
  EXPECT_EQ(game.dump()["highlight"], nullptr);
  EXPECT_TRUE(s->menuIngame()->isVisible());
}

TEST_F(PlayKeys, AControllerPlaysAndItsUnpluggingPauses) {
  ASSERT_TRUE(s && s->playing());
  h().controller(true);  // plugged in mid-game: nothing stops
  h().frames(1);
  EXPECT_FALSE(s->pauseReason());
  EXPECT_TRUE(game.dump()["popups"].empty());

  h().press("pad_right");
  EXPECT_EQ(s->gameBoard()->guideColumn(), 5);
  // The colour in hand is 'r' and column 5 ends in a 'b', so the shot matches nothing and the
  // count grows by exactly one.
  const int cells = game.cellCount();
  h().press("pad_a");
  h().advance(700);
  EXPECT_EQ(game.cellCount(), cells + 1) << "A shoots";
  h().press("pad_x");
  // back() on an empty list is undefined, so this must stop the test first.
  ASSERT_FALSE(s->game()->inputs().empty());
  EXPECT_EQ(s->game()->inputs().back().kind, model::Input::Kind::TapNextColor) << "X taps the next colour";
  h().press("pad_y");
  EXPECT_EQ(game.dump()["highlight"], at(1, 7)) << "Y highlights";
  h().press("pad_b");
  EXPECT_EQ(game.dump()["highlight"], nullptr) << "B drops the highlight as Escape does";

  h().press("pad_start");
  h().advance(700);
  ASSERT_TRUE(s->menuIngame()->isVisible()) << "Start pauses";
  h().press("pad_a");
  h().advance(700);
  EXPECT_FALSE(s->pauseReason()) << "A pressed the focused resume button";
  h().press("pad_start");
  h().advance(700);
  ASSERT_TRUE(s->menuIngame()->isVisible());
  // Moves the focus to btnMainmenu. If Start merely pressed the focused button, the game would be
  // left instead of resumed.
  h().press("down");
  h().press("pad_start");
  h().advance(700);
  EXPECT_FALSE(s->pauseReason()) << "Start again resumes, wherever the focus stood";

  h().controller(false);  // pulled out mid-game
  h().advance(700);
  EXPECT_TRUE(s->menuIngame()->isVisible());
  EXPECT_TRUE(s->pauseReason());
}

TEST_F(PlayKeys, LosingTheWindowsFocusPausesWithTheMenuOnlyInPlay) {
  ASSERT_TRUE(s && s->playing());
  h().key("left", engine::KeyPhase::Down);  // held when the focus goes: never repeats afterwards
  h().system(engine::SystemEventType::FocusLost);
  h().advance(700);
  EXPECT_TRUE(s->menuIngame()->isVisible());
  EXPECT_TRUE(s->pauseReason());
  // The press itself moved the guide from 4 to 3; a hold that outlived the lost focus would have
  // carried it further in these 700 ms.
  EXPECT_EQ(s->gameBoard()->guideColumn(), 3);
  h().system(engine::SystemEventType::FocusGained);
  h().advance(700);
  EXPECT_TRUE(s->menuIngame()->isVisible()) << "the player resumes on purpose";

  // On the menu, losing the focus does nothing.
  h().press("down");
  h().press("enter");
  h().advance(1200);
  ASSERT_EQ(h()->composer().currentSceneName(), "MainmenuScene");
  h().system(engine::SystemEventType::FocusLost);
  h().advance(500);
  EXPECT_TRUE(game.dump()["popups"].empty());
}

TEST_F(PlayKeys, AtGameOverTheResultPopupTakesTheKeys) {
  ASSERT_TRUE(s && s->playing());
  // A full first column without three alike: the first check ends the game.
  SavedGame full;
  full.mode = s->gameMode();
  for (int r = 1; r <= s->gameBoard()->numRows(); ++r) {
    // Keys are cell numbers counted row by row from 1, as in saveGame: with seven columns, row 1
    // gives 1 and row 2 gives 8. The colour runs g, b, o, r, g down the column, so neighbours
    // always differ and nothing can match.
    full.boardData[std::to_string((r - 1) * s->gameBoard()->numColumns() + 1)] = {
        {"color", std::string(1, "rgbo"[r % 4])}, {"row", r}, {"column", 1}};
  }
  // Loads the full board straight into the running scene, without going through a file.
  s->resetGame(full);
  h().advance(5000);
  ASSERT_TRUE(s->showResult());
  const auto buttons = game.dump()["buttons"];
  ASSERT_FALSE(buttons.empty());
  // focus() turns a null focus into an empty string, so this fails when nothing is focused.
  EXPECT_NE(game.focus(), "") << "a result button has the focus";
  EXPECT_NE(game.focus(), "btnPause") << "never a button under the popup";
}

}  // namespace
}  // namespace tintara

namespace tintara {
namespace {

// The bot's demo in the window ends at the player's first key or touch, whatever
// the controls would make of it in play; the speed keys only change its speed.
TEST(DemoControls, AnyKeyOrTouchOfThePlayerEndsTheDemoButTheSpeedKeys) {
  // A script line and whether it should end the demo. The list mixes keys that shoot, keys that
  // aim, a controller button and a drag, with one speed key as the counter-example.
  struct Case {
    const char* line;
    bool ends;
  } cases[] = {
      {"key space", true},  {"key enter", true}, {"key a", true},  {"key right", true},
      {"pad a", true},      {"drag 387 1000 387 900 60", true},    {"key 4", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // A new game for each case, since a demo that ended has already left the scene.
    ControlsGame game(kNoHelp);
    game.h()->composer().gotoScene(IngameScene::kName,
                                   {"fade", 200, {{"autoplay", true}, {"mode", "classic"}, {"seed", 3}}});
    game.h().advance(3000);
    auto s = game.scene();
    ASSERT_TRUE(s && s->isDriven());
    // Without a recorded input the demo might not have begun, and the case would prove nothing
    // about ending it.
    ASSERT_GT(s->game()->inputs().size(), 0u) << "the bot plays";
    // The wait in the script gives the change of scene time to finish before the scene's name is
    // read; an empty result means the script ran without an error.
    ASSERT_EQ(game.runScript(std::string(c.line) + "\nwait 1000\n"), "");
    const std::string scene = game.dump()["scene"].get<std::string>();
    EXPECT_EQ(scene, c.ends ? "MainmenuScene" : "IngameScene");
  }
}

}  // namespace
}  // namespace tintara
