/*
 * Drives single cells on a real engine with a stepped clock and checks their looks, touches and
 * animations. A test makes a record with its display object, starts an animation with a
 * continuation, then advances time to just before and just after the expected end. The rules
 * behind most tests are that a running animation locks the record, a finished move unlocks it, and
 * a new animation normally cancels the one before. The destroying animations cut the links between
 * record and object, call the continuation and only then destroy the object. The last tests look
 * at the fading face and at the sparks, which live beside the cell rather than in it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/ColorCell.h"
#include "core/CoreResources.h"
#include "engine/display/Shapes.h"
#include "ui/PlayerSettings.h"

namespace tintara {
namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 960;

// The engine base supplies h and atlas. It is constructed before this class's own body runs, so
// the group can be made from h there, and it is still alive when the destructor removes the group.
class ColorCellTest : public ::testing::Test, protected coretest::CoreEngine {
 protected:
  ColorCellTest() : CoreEngine(kWidth, kHeight, "Linux") { board = h->display().newGroup(); }
  ~ColorCellTest() override { board->removeSelf(); }

  // A cell as the board makes it: record linked, object inserted and placed.
  std::shared_ptr<ColorCell> make(const std::string& color, std::optional<int> bonus = std::nullopt,
                                  double x = 200, double y = 300) {
    // The row and column are the same for all cells; these tests place the object by x and y only.
    auto record = makeCell(color, 1, 1);
    record->bonus = bonus;
    auto cell = ColorCell::create(record);
    board->insert(cell);
    cell->setPosition(x, y);
    return cell;
  }

  // The atlas frame a state of the cell shows.
  int frameOf(const ColorCell& cell, const std::string& state) const {
    // A state that is no sprite gives -1, which matches no atlas frame, so the comparison fails
    // instead of crashing.
    auto sprite = std::dynamic_pointer_cast<engine::Sprite>(cell.getDisplayState(state));
    return sprite ? sprite->currentSequence().sheetFrame(sprite->frame()) : -1;
  }
  int frameNamed(const std::string& name) const { return atlas->getFrameNumber(name); }

  std::shared_ptr<engine::Group> board;
};

TEST_F(ColorCellTest, LooksFollowTheColour) {
  const std::pair<std::string, std::string> palette[] = {
      {"r", "red"}, {"g", "green"}, {"b", "blue"}, {"o", "orange"}, {"p", "purple"}};
  for (const auto& [code, word] : palette) {
    auto cell = make(code);
    EXPECT_EQ(frameOf(*cell, "normal"), frameNamed(word + ".png")) << code;
    EXPECT_EQ(frameOf(*cell, "active"), frameNamed(word + "_active.png")) << code;
    EXPECT_EQ(frameOf(*cell, "bonus"), frameNamed(word + "_bonus.png")) << code;
    EXPECT_EQ(frameOf(*cell, "combo"), frameNamed("bonus_clock.png")) << code;
  }
  // A clock shows the same picture in all four states, so switching its state never brings a
  // colour back.
  auto clock = make("x");
  for (const char* state : {"normal", "active", "bonus", "combo"})
    EXPECT_EQ(frameOf(*clock, state), frameNamed("bonus_clock.png")) << state;
}

TEST_F(ColorCellTest, CreationPicksTheLookLocksAndLinks) {
  struct Case {
    std::string color;
    std::optional<int> bonus;
    std::string state;
    bool touchable;
  };
  // Having a bonus value at all makes a cell touchable, while its size picks the look: 3 stays
  // plain, 5 and 7 show the bonus. The clock is touchable through its colour alone.
  const Case cases[] = {
      {"r", std::nullopt, "normal", false},
      {"g", 7, "bonus", true},
      {"b", 5, "bonus", true},
      {"o", 3, "normal", true},  // a small value keeps the plain look but still answers a touch
      {"x", std::nullopt, "combo", true},
  };
  for (const auto& c : cases) {
    auto cell = make(c.color, c.bonus);
    const CellPtr record = cell->dataCell();
    ASSERT_TRUE(record);
    EXPECT_EQ(cell->displayState(), c.state) << c.color;
    EXPECT_EQ(cell->isTouchable(), c.touchable) << c.color;
    // A new cell starts locked, so the move tests clear the lock by hand before they check that an
    // animation sets it.
    EXPECT_TRUE(record->locked) << c.color;
    EXPECT_EQ(ColorCell::of(*record), cell) << c.color;
  }
}

// A screen-wide area under the cells stands for the board's own touch receiver.
struct TouchLog {
  std::vector<std::string> cellEvents;
  std::vector<double> xs, ys;
  std::vector<CellPtr> records;
  int boardEnded = 0;
};

TEST_F(ColorCellTest, TouchEndOnSpecialCellsAnnouncesAndPassesThrough) {
  struct Case {
    std::string color;
    std::optional<int> bonus;
    std::string event;  // "" for none
  };
  const Case cases[] = {
      {"p", 7, "bonusTouched"},
      {"x", std::nullopt, "comboTouched"},
      {"r", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    auto receiver = h->display().newRect(&h->stage().root(), kWidth / 2.0, kHeight / 2.0, kWidth, kHeight);
    // The receiver must lie behind the cell, so that the cell gets the touch first and the
    // receiver sees only what the cell lets through.
    receiver->toBack();
    TouchLog log;
    receiver->addTouchListener([&log](const engine::TouchEvent& e) {
      if (e.phase == engine::TouchPhase::Ended) ++log.boardEnded;
      return true;
    });
    auto cell = make(c.color, c.bonus, 200, 300);
    // Both names are listened to in each case, so a wrong event shows up as well as a missing one.
    for (const char* name : {"bonusTouched", "comboTouched"}) {
      cell->addEventListener(name, [&log](const engine::Event& e) {
        log.cellEvents.push_back(e.name);
        // The default of -1 makes an event without coordinates differ from any touch used here.
        log.xs.push_back(e.fields.value("xTouch", -1.0));
        log.ys.push_back(e.fields.value("yTouch", -1.0));
        // any_cast throws if the event carries something other than the record pointer, which
        // fails the test.
        log.records.push_back(std::any_cast<CellPtr>(e.data));
        return false;
      });
    }
    // Only the release counts.
    h.touch(engine::TouchPhase::Began, 205, 310);
    h.touch(engine::TouchPhase::Moved, 206, 311);
    EXPECT_TRUE(log.cellEvents.empty()) << c.color;
    h.touch(engine::TouchPhase::Ended, 207, 312);

    EXPECT_EQ(log.boardEnded, 1) << c.color << ": the cell must not consume the touch";
    if (c.event.empty()) {
      EXPECT_TRUE(log.cellEvents.empty()) << c.color;
    } else {
      ASSERT_EQ(log.cellEvents, std::vector<std::string>{c.event}) << c.color;
      EXPECT_EQ(log.records[0], cell->dataCell());
      if (c.event == "bonusTouched") {
        // The position is that of the release, (207, 312), not of the first contact at (205, 310).
        EXPECT_DOUBLE_EQ(log.xs[0], 207);
        EXPECT_DOUBLE_EQ(log.ys[0], 312);
      }
    }
    // Both objects go before the next case, or its touches would meet the old ones as well.
    cell->removeSelf();
    receiver->removeSelf();
  }
}

TEST_F(ColorCellTest, MoveIsLinearOver150msThenUnlocksAndContinues) {
  auto cell = make("r", std::nullopt, 100, 100);
  const CellPtr record = cell->dataCell();
  // Cleared by hand, so that the check after moveTo proves that the move itself sets the lock.
  record->locked = false;
  int done = 0;
  cell->moveTo(100, 400, [&] {
    ++done;
    // The lock is already off when the continuation runs, so it may use the cell at once.
    EXPECT_FALSE(record->locked);
  });
  EXPECT_TRUE(record->locked);
  h.advance(50);
  // A third of the time covers a third of the way: 100 + 300 * 50 / 150 = 200.
  EXPECT_NEAR(cell->y(), 200, 1e-6);
  EXPECT_EQ(done, 0);
  // 135 ms is just short of the end; the next step, to 155 ms, passes it.
  h.advance(85);
  EXPECT_EQ(done, 0);
  EXPECT_TRUE(record->locked);
  h.advance(20);
  EXPECT_EQ(done, 1);
  EXPECT_DOUBLE_EQ(cell->y(), 400);
  EXPECT_FALSE(record->locked);
  h.advance(500);
  EXPECT_EQ(done, 1);
}

TEST_F(ColorCellTest, SecondMoveCancelsTheFirst) {
  auto cell = make("g", std::nullopt, 0, 0);
  const CellPtr record = cell->dataCell();
  std::vector<std::string> calls;
  std::vector<bool> lockedAt;
  cell->moveTo(0, 300, [&] { calls.push_back("first"); });
  EXPECT_FALSE(cell->isRemoving());
  h.advance(100);
  // The second move starts at 100 ms and has its own full 150 ms, so it ends at 250 ms. The first
  // would have ended at 150 ms, within the next step.
  cell->moveTo(300, 0, [&] {
    calls.push_back("second");
    lockedAt.push_back(record->locked);
  });
  h.advance(100);  // the first would have ended by now
  EXPECT_TRUE(calls.empty());
  // The cancelled move must not release the lock that the running one holds.
  EXPECT_TRUE(record->locked);
  h.advance(60);
  EXPECT_EQ(calls, std::vector<std::string>{"second"});
  EXPECT_EQ(lockedAt, std::vector<bool>{false});
  EXPECT_DOUBLE_EQ(cell->x(), 300);
  EXPECT_DOUBLE_EQ(cell->y(), 0);
  h.advance(500);
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(ColorCellTest, ContinuationMayStartTheNextMove) {
  auto cell = make("b", std::nullopt, 0, 0);
  int second = 0;
  // The first move must be fully put away before its continuation runs, or clearing up afterwards
  // would cancel the move just started. The two take 300 ms of the 400.
  cell->moveTo(0, 100, [&] { cell->moveTo(0, 200, [&] { ++second; }); });
  h.advance(400);
  EXPECT_EQ(second, 1);
  EXPECT_DOUBLE_EQ(cell->y(), 200);
  EXPECT_FALSE(cell->dataCell()->locked);
}

// Starts one of the animations that end by destroying the cell.
using Start = std::function<void(ColorCell&, ColorCell::Then)>;

// One row of the table shared by the two tests below, which run the same checks on each animation.
struct Ending {
  std::string name;
  Start start;
  double endsAfter;  // ms from the start
};

std::vector<Ending> endings() {
  // The cell starts at (200, 300) on a 960-high screen.
  const double fall = (0.9 * kHeight - 300) * 3;
  // The waits depend on the index: 80 ms per index for bonusRemoveTransition, so 2 gives 160, and
  // for fallingCell 15 ms per index above 10, so 25 gives 225.
  return {
      {"removeCell", [](ColorCell& c, ColorCell::Then t) { c.removeCell(std::move(t)); }, 200},
      {"transitionBonus", [](ColorCell& c, ColorCell::Then t) { c.transitionBonus(50, 60, std::move(t)); }, 300},
      {"bonusRemoveTransition",
       [](ColorCell& c, ColorCell::Then t) { c.bonusRemoveTransition(400, 100, 2, std::move(t)); }, 160 + 500},
      {"fallingCell index 3", [](ColorCell& c, ColorCell::Then t) { c.fallingCell(3, std::move(t)); }, fall},
      {"fallingCell index 25", [](ColorCell& c, ColorCell::Then t) { c.fallingCell(25, std::move(t)); },
       225 + fall},
      {"removeCombo", [](ColorCell& c, ColorCell::Then t) { c.removeCombo(std::move(t)); }, 400},
  };
}

TEST_F(ColorCellTest, DestroyingAnimationsEndOnTimeCuttingLinksFirst) {
  for (const auto& e : endings()) {
    auto cell = make("o");
    const CellPtr record = cell->dataCell();
    record->locked = false;
    int calls = 0;
    bool linksCut = false, stillShown = false;
    e.start(*cell, [&] {
      ++calls;
      // Inside the continuation neither side may find the other any more, while the object itself
      // still exists. Code called from there therefore sees the record as free of its display.
      linksCut = !record->displayObject.lock() && !cell->dataCell();
      stillShown = !cell->isDestroyed();
    });
    EXPECT_TRUE(record->locked) << e.name;
    EXPECT_TRUE(cell->isRemoving()) << e.name;
    // The checks at 25 ms before and 25 ms after the expected end leave room for whole frames.
    h.advance(e.endsAfter - 25);
    EXPECT_TRUE(cell->isRemoving()) << e.name;
    EXPECT_EQ(calls, 0) << e.name;
    EXPECT_FALSE(cell->isDestroyed()) << e.name;
    EXPECT_TRUE(record->locked) << e.name;
    h.advance(50);
    EXPECT_EQ(calls, 1) << e.name;
    EXPECT_TRUE(linksCut) << e.name;
    EXPECT_TRUE(stillShown) << e.name << ": the object goes after the continuation";
    EXPECT_TRUE(cell->isDestroyed()) << e.name;
    EXPECT_FALSE(cell->isRemoving()) << e.name;
    EXPECT_FALSE(ColorCell::of(*record)) << e.name;
    // Unlike a move, a removal never unlocks the record, since the cell is not coming back into
    // play.
    EXPECT_TRUE(record->locked) << e.name;
    h.advance(1000);
    EXPECT_EQ(calls, 1) << e.name;
  }
}

TEST_F(ColorCellTest, DestroyedCellNeverContinues) {
  // The board may drop a cell at any moment of an animation (a column pushed
  // past the bottom, a board torn down): nothing may run on it afterwards.
  for (const auto& e : endings()) {
    for (double at : {0.0, 20.0, 100.0, 300.0}) {
      // A drop near or after the end would find the animation finished and its continuation
      // already called. For removeCell, which ends at 200 ms, this skips the drop at 300.
      if (at >= e.endsAfter - 20) continue;
      auto cell = make("p");
      int calls = 0;
      e.start(*cell, [&] { ++calls; });
      h.advance(at);
      // After the reset the test holds no strong pointer, so the weak one expires only if no timer
      // or transition has kept one.
      std::weak_ptr<ColorCell> weak = cell;
      cell->removeSelf();
      cell.reset();
      h.advance(e.endsAfter + 1000);
      EXPECT_EQ(calls, 0) << e.name << " dropped at " << at;
      EXPECT_TRUE(weak.expired()) << e.name << ": nothing keeps a dropped cell alive";
    }
  }
  // A move does not destroy its cell and so is not in the table; its continuation must stay silent
  // after a drop too.
  auto cell = make("r");
  int calls = 0;
  cell->moveTo(10, 10, [&] { ++calls; });
  h.advance(50);
  cell->removeSelf();
  h.advance(500);
  EXPECT_EQ(calls, 0);
}

TEST_F(ColorCellTest, RemovalCancelsARunningMove) {
  auto cell = make("r", std::nullopt, 0, 0);
  std::vector<std::string> calls;
  cell->moveTo(0, 300, [&] { calls.push_back("move"); });
  h.advance(50);
  cell->removeCell([&] { calls.push_back("remove"); });
  EXPECT_EQ(cell->displayState(), "active");
  // Where the cell stands after 50 ms of the move; the removal has to leave it there and not let
  // the move run on.
  const double stoppedAt = cell->y();
  h.advance(100);
  EXPECT_DOUBLE_EQ(cell->y(), stoppedAt);
  h.advance(200);
  EXPECT_EQ(calls, std::vector<std::string>{"remove"});
}

TEST_F(ColorCellTest, MoveCuttingARemovalRestoresTheLook) {
  // A cell pulled back into play mid-removal must not stay lit or faded.
  auto cell = make("g", 6, 0, 0);
  int removed = 0, moved = 0;
  cell->transitionBonus(100, 100, [&] { ++removed; });
  h.advance(150);
  EXPECT_LT(cell->alpha(), 1);
  EXPECT_TRUE(cell->isRemoving());
  // Cut at 150 of 300 ms, when the cell is already half faded.
  cell->moveTo(0, 86, [&] { ++moved; });
  EXPECT_FALSE(cell->isRemoving());
  // Long enough for both the new move and the rest of the old removal, which must not end after
  // all.
  h.advance(400);
  EXPECT_EQ(removed, 0);
  EXPECT_EQ(moved, 1);
  EXPECT_FALSE(cell->isDestroyed());
  EXPECT_DOUBLE_EQ(cell->alpha(), 1);
  // The look comes from the record, which still has its bonus, so it is not simply reset to
  // normal.
  EXPECT_EQ(cell->displayState(), "bonus");
  EXPECT_FALSE(cell->dataCell()->locked);
}

TEST_F(ColorCellTest, BonusRemovalWaitsGrowsToTheMidpointThenShrinksIntoTheTarget) {
  auto cell = make("b", std::nullopt, 100, 200);
  // Starting half faded shows that the growing half also brings the alpha back to 1.
  cell->setAlpha(0.5);
  int calls = 0;
  cell->bonusRemoveTransition(300, 600, 3, [&] { ++calls; });
  // The wait is 80 ms for each of the 3 index steps; until it ends nothing about the cell may
  // change.
  h.advance(230);  // the wait is 240 ms
  EXPECT_DOUBLE_EQ(cell->x(), 100);
  EXPECT_DOUBLE_EQ(cell->xScale(), 1);
  // One millisecond past the first half of 250 ms: the midpoint of (100, 200) and (300, 600) is
  // (200, 400), at double size. The tolerances allow for the frame in which the second half
  // begins.
  h.advance(10 + 250 + 1);
  EXPECT_NEAR(cell->x(), 200, 5);
  EXPECT_NEAR(cell->y(), 400, 10);
  EXPECT_NEAR(cell->xScale(), 2, 0.1);
  EXPECT_NEAR(cell->alpha(), 1, 0.05);
  h.advance(250);
  EXPECT_EQ(calls, 1);
  // The object is destroyed by now, but the test's own pointer keeps it, so the final values can
  // still be read.
  EXPECT_DOUBLE_EQ(cell->x(), 300);
  EXPECT_DOUBLE_EQ(cell->y(), 600);
  EXPECT_DOUBLE_EQ(cell->xScale(), 0.1);
  EXPECT_DOUBLE_EQ(cell->alpha(), 0);
}

TEST_F(ColorCellTest, NewAnimationDuringTheBonusWaitCancelsIt) {
  // A stale wait would restart the removal over the move that replaced it.
  auto cell = make("o", std::nullopt, 0, 0);
  std::vector<std::string> calls;
  cell->bonusRemoveTransition(300, 300, 5, [&] { calls.push_back("bonus"); });
  // The wait for index 5 is 400 ms, so the move cuts in well before the removal proper begins.
  h.advance(100);
  cell->moveTo(0, 86, [&] { calls.push_back("move"); });
  h.advance(2000);
  EXPECT_EQ(calls, std::vector<std::string>{"move"});
  EXPECT_FALSE(cell->isDestroyed());
  EXPECT_DOUBLE_EQ(cell->y(), 86);
}

TEST_F(ColorCellTest, FallingCellStartsAfterItsRankAndEasesIn) {
  struct Case {
    int index;
    double wait;
  };
  // Up to index 10 there is no wait, then 15 ms for each index above it: 11 waits 15 ms and 25
  // waits 225.
  for (const Case& c : {Case{3, 0}, Case{10, 0}, Case{11, 15}, Case{25, 225}}) {
    auto cell = make("r", std::nullopt, 200, 300);
    int calls = 0;
    cell->fallingCell(c.index, [&] { ++calls; });
    if (c.wait > 0) {
      h.advance(c.wait - 10);
      EXPECT_DOUBLE_EQ(cell->y(), 300) << c.index;
      EXPECT_DOUBLE_EQ(cell->alpha(), 1) << c.index;
      h.advance(10);
    }
    // In-expo: hardly moved in the first half of the fall.
    const double fall = (0.9 * kHeight - 300) * 3;
    // Halfway in time an in-expo curve has covered about 1/32 of the way, here under 18 of 564
    // pixels, so y is still below 320.
    h.advance(fall / 2);
    EXPECT_GT(cell->y(), 300 - 1e-9) << c.index;
    EXPECT_LT(cell->y(), 320) << c.index;
    h.advance(fall / 2 + 20);
    EXPECT_EQ(calls, 1) << c.index;
    EXPECT_DOUBLE_EQ(cell->y(), 0.9 * kHeight) << c.index;
  }
}

TEST_F(ColorCellTest, FallingCellAtTheBottomEndsAtOnce) {
  // The fall ends at y = 864. At that line or below it the distance is zero or negative, and so
  // would be a duration computed from it; the cell must still end and call back within a frame.
  for (double y : {0.9 * kHeight, 0.95 * kHeight}) {
    auto cell = make("g", std::nullopt, 200, y);
    int calls = 0;
    cell->fallingCell(1, [&] { ++calls; });
    h.frames(1);
    EXPECT_EQ(calls, 1) << y;
    EXPECT_TRUE(cell->isDestroyed()) << y;
  }
}

TEST_F(ColorCellTest, RemoveComboPopsAndIsNotCutByAMove) {
  auto cell = make("x", std::nullopt, 0, 0);
  std::vector<std::string> calls;
  cell->removeCombo([&] { calls.push_back("combo"); });
  h.advance(200);
  // Halfway through its 400 ms the clock is at its largest, double size.
  EXPECT_NEAR(cell->xScale(), 2, 1e-6);
  // Here the move does not cancel the removal as it does elsewhere: both run on. The move ends at
  // 350 ms and the removal at 400, which gives the order below.
  cell->moveTo(0, 86, [&] { calls.push_back("move"); });
  EXPECT_TRUE(cell->isRemoving());
  h.advance(220);
  EXPECT_EQ(calls, (std::vector<std::string>{"move", "combo"}));
  EXPECT_TRUE(cell->isDestroyed());
}

TEST_F(ColorCellTest, ComboTransformMakesAClockAtOnce) {
  auto cell = make("r", 6);
  const CellPtr record = cell->dataCell();
  int calls = 0;
  cell->comboTransform([&] { ++calls; });
  // The continuation runs inside the call, with no frame in between.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(record->color, "x");
  // The bonus must be cleared, or the clock would still count as a bonus cell; the tap below
  // announces only comboTouched.
  EXPECT_FALSE(record->bonus);
  EXPECT_EQ(cell->displayState(), "combo");
  std::vector<std::string> events;
  for (const char* name : {"bonusTouched", "comboTouched"})
    cell->addEventListener(name, [&](const engine::Event& e) {
      events.push_back(e.name);
      return false;
    });
  h.tap(200, 300);
  EXPECT_EQ(events, std::vector<std::string>{"comboTouched"});
}

TEST_F(ColorCellTest, BonusTransformMakesAPlainCellTouchable) {
  auto cell = make("p");
  EXPECT_FALSE(cell->isTouchable());
  // The record gets its bonus first, because the transform takes no value of its own.
  cell->dataCell()->bonus = 5;
  cell->bonusTransform();
  EXPECT_EQ(cell->displayState(), "bonus");
  EXPECT_TRUE(cell->isTouchable());
  int touched = 0;
  cell->addEventListener("bonusTouched", [&](const engine::Event&) {
    ++touched;
    return false;
  });
  h.tap(200, 300);
  EXPECT_EQ(touched, 1);
}

TEST_F(ColorCellTest, IceOverlayShowsItsLayersAndGoesWithTheCell) {
  auto cell = make("b");
  const CellPtr record = cell->dataCell();
  auto ice = cell->addIceBlock(2);
  // The names run against the count: two layers show ice1, one layer shows ice2.
  EXPECT_EQ(ice->displayState(), "ice1");
  EXPECT_EQ(ColorCell::iceOf(*record), ice);
  // As a child of the cell the overlay moves, fades and is destroyed with it, with no animation of
  // its own.
  EXPECT_EQ(ice->parent(), cell.get());
  ice->showLayers(1);
  EXPECT_EQ(ice->displayState(), "ice2");
  ice->playBreak();
  // Only a sprite can say whether it is playing, so the state's object is cast first.
  auto sprite = std::dynamic_pointer_cast<engine::Sprite>(ice->getDisplayState("ice2"));
  ASSERT_TRUE(sprite);
  EXPECT_TRUE(sprite->isPlaying());
  // The overlay is destroyed with its cell.
  int removed = 0;
  cell->removeCell([&] { ++removed; });
  h.advance(250);
  EXPECT_EQ(removed, 1);
  EXPECT_TRUE(ice->isDestroyed());
  // The record must not lead to the destroyed overlay, although the record itself lives on here.
  EXPECT_FALSE(ColorCell::iceOf(*record));
}

}  // namespace
}  // namespace tintara

namespace tintara {
namespace {

// The sparks are children of the board group, not of the cell, so they have to be counted there.
// Destroyed ones are left out, in case they are still listed.
int sparksIn(const engine::Group& group) {
  int n = 0;
  for (const auto& c : group.children()) n += c->name() == "spark" && !c->isDestroyed();
  return n;
}

TEST_F(ColorCellTest, ARemovedCellShrinksAndFadesWithSparksWithinItsTime) {
  struct Case {
    bool reduced;
    int sparks;
    bool shrinks;
  };
  // Reduced motion takes away the sparks and the shrinking but keeps the fading and the timing, so
  // the continuation comes at the same moment either way.
  for (const Case c : {Case{false, ColorCell::kSparks, true}, Case{true, 0, false}}) {
    SCOPED_TRACE(c.reduced ? "reduced motion" : "full motion");
    // The setting is shared by all cells, so it is set before the removal starts and put back at
    // the end of the round. The checks between are EXPECTs, which never return early and so cannot
    // skip that.
    PlayerSettings::setReducedMotion(c.reduced);
    auto cell = make("b");
    int done = 0;
    cell->removeCell([&] { ++done; });
    // removeCell switches the cell to its active look, so this is the part that fades and shrinks,
    // not the cell as a whole.
    auto face = cell->getDisplayState("active");
    h.advance(150);
    EXPECT_LT(face->alpha(), 0.8) << "fading";
    EXPECT_EQ(face->xScale() < 0.9, c.shrinks);
    EXPECT_EQ(sparksIn(*board), c.sparks);
    EXPECT_EQ(done, 0);
    // This brings the time to 210 ms, just past the end.
    h.advance(60);
    EXPECT_EQ(done, 1) << "ends at 200 ms as before";
    EXPECT_EQ(sparksIn(*board), 0) << "the sparks are gone with it";
    PlayerSettings::setReducedMotion(false);
  }
}

TEST_F(ColorCellTest, AMoveCuttingTheRemovalLookBringsTheFaceBack) {
  auto cell = make("o", std::nullopt, 0, 0);
  int removed = 0;
  cell->removeCell([&] { ++removed; });
  h.advance(150);
  // A move needs no continuation; null is passed here and the move still has to finish.
  cell->moveTo(0, 86, nullptr);
  // At 350 ms both the move and the old removal would be over.
  h.advance(200);
  auto face = cell->getDisplayState("active");
  EXPECT_EQ(removed, 0);
  // The active face is hidden again by now, but it must be whole, or the next removal would start
  // with a faded and shrunken one.
  EXPECT_DOUBLE_EQ(face->alpha(), 1);
  EXPECT_DOUBLE_EQ(face->xScale(), 1);
  EXPECT_EQ(cell->displayState(), "normal");
}

}  // namespace
}  // namespace tintara
