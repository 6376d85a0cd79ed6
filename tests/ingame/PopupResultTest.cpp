// The result popup: the count-up with its ticks and stars, the new-record
// stamp, buttons that work only once that is over, and reuse for the next game.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "IngameUiFixture.h"
#include "ingame/PopupResult.h"
#include "ingame/StarRank.h"
#include "ui/Device.h"
#include "ui/Digits.h"
#include "ui/Focus.h"

namespace tintara {
namespace {

// Lists the stars in row order, so a whole row compares with one list of "on", "semi" and "off".
std::vector<std::string> starStates(const StarRank& row) {
  std::vector<std::string> out;
  for (const auto& star : row.stars()) out.push_back(star->displayState());
  return out;
}

long count(const std::vector<std::string>& sounds, const std::string& name) {
  return std::count(sounds.begin(), sounds.end(), name);
}

TEST(StarRankTest, HalfStarsAndTheCap) {
  ingametest::ShippedUi ui;
  StarRank row;
  struct Case {
    double rank;
    std::vector<std::string> states;
  };
  // A half star lights only once its half is reached, so 3.4 shows three stars and no half. Ranks
  // above five fill the row and go no further.
  const std::vector<Case> cases = {
      {0, {"off", "off", "off", "off", "off"}},   {0.5, {"semi", "off", "off", "off", "off"}},
      {1, {"on", "off", "off", "off", "off"}},    {2.5, {"on", "on", "semi", "off", "off"}},
      {3.4, {"on", "on", "on", "off", "off"}},    {4.5, {"on", "on", "on", "on", "semi"}},
      {5, {"on", "on", "on", "on", "on"}},        {7.5, {"on", "on", "on", "on", "on"}},
  };
  for (const Case& c : cases) {
    row.setRank(c.rank);
    EXPECT_EQ(starStates(row), c.states) << c.rank;
  }
  for (std::size_t i = 1; i < row.stars().size(); ++i) {
    // The gap is measured between the drawn edges of neighbours, so it holds whatever the stars'
    // own width.
    const double gap = row.stars()[i]->contentBounds().xMin - row.stars()[i - 1]->contentBounds().xMax;
    EXPECT_NEAR(gap, 5 * device().deviceScale, 1e-6);
  }
  // Every full 2000 points earn half a star, with no rounding up: 1999 gives none, 2000 gives 0.5
  // and 20000 reaches five stars.
  EXPECT_EQ(PopupResult::rankOf(1999), 0);
  EXPECT_EQ(PopupResult::rankOf(2000), 0.5);
  EXPECT_EQ(PopupResult::rankOf(4000), 1);
  EXPECT_EQ(PopupResult::rankOf(20000), 5);
}

// The stage is a member, so it stands before SetUp creates the popup, and being declared first it
// is also destroyed after the popup's pointer is released. One popup serves a whole test, which
// lets the tests check its reuse.
class PopupResultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    popup = Popup::create<PopupResult>();
    for (const char* name : {"onRetry", "onQuit", "onShare"})
      popup->addEventListener(name, [this](const engine::Event& e) {
        // Joins the event's name and score into one string, such as "onRetry 20000", so one
        // comparison checks both.
        events.push_back(e.name + " " + std::to_string(e.fields["score"].get<long long>()));
      });
  }
  // Shows the result and runs the clock until it is over; the time that took after the fly-in.
  double showUntilDone(long long score, long long best) {
    // Cleared on each call, since a test may show several results and an old true would end the
    // wait at once.
    done = false;
    popup->show({score, best}, [this] { done = true; });
    ui.advance(300);
    // Drops the sounds made so far, so what is recorded from here on belongs to the count-up.
    ui.takeSounds();
    const double start = ui.h.now();
    // The limit on frames makes a count that never ends fail the test rather than hang it.
    for (int i = 0; i < 2000 && !done; ++i) ui.h.frames(1);
    EXPECT_TRUE(done);
    return ui.h.now() - start;
  }
  ingametest::ShippedUi ui;
  std::shared_ptr<PopupResult> popup;
  std::vector<std::string> events;
  bool done = false;
};

TEST_F(PopupResultTest, CountsUpInTicksToTheScoreWithItsStars) {
  struct Case {
    long long score;
    long long step;
    double rank;
    double aboutMs;
  };
  // The times follow from steps of 20 ms: 3000 by 75 is 40 steps or 800 ms, 4000 needs 54 steps or
  // 1080 ms, and 60000 by 400 is 150 steps or 3000 ms. A score of 0 still takes one step.
  const std::vector<Case> cases = {
      {0, 75, 0, 20},
      {3000, 75, 0.5, 800},
      {4000, 75, 1, 1080},
      {60000, 400, 5, 3000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.score);
    EXPECT_EQ(PopupResult::stepFor(c.score), c.step);
    const double took = showUntilDone(c.score, 1000000);
    // The tick sounds as a steady beat no faster than every 60 ms, from the first step on,
    // while the count goes on in its 20 ms steps.
    std::vector<double> ticks;
    // The start times must be read here, before takeSounds below empties the recording.
    for (const auto& play : ui.h->audio().recording())
      if (play.name == "prisea") ticks.push_back(play.startMs);
    ASSERT_FALSE(ticks.empty());
    for (std::size_t i = 1; i < ticks.size(); ++i) {
      EXPECT_GE(ticks[i] - ticks[i - 1], PopupResult::kTickSoundMs - 1e-6);
      // A tick can sound only on a step of the count, so it may come up to one 20 ms step late.
      EXPECT_LE(ticks[i] - ticks[i - 1], PopupResult::kTickSoundMs + 20);
    }
    // On average a tick falls about every 66.7 ms, so 3000 ms gives about 45. The least is one,
    // for a score of 0.
    EXPECT_NEAR(static_cast<double>(ticks.size()), std::max(1.0, took / 66.7), 2);
    const auto sounds = ui.takeSounds();
    // Twice the rank is the number of half stars: rank 0.5 gives one clink and rank 5 gives ten.
    EXPECT_EQ(count(sounds, "clink"), static_cast<long>(c.rank * 2)) << "one clink for each new half star";
    EXPECT_NEAR(took, c.aboutMs, 40);
    EXPECT_EQ(popup->scoreText()->getText(), digits::grouped(c.score));
    EXPECT_EQ(popup->starRank()->rank(), c.rank);
    EXPECT_FALSE(popup->newRecord()->isVisible());
    EXPECT_EQ(popup->bestText()->getText(), "1,000,000");
    // The popup has to leave before the next case can show it again.
    popup->btnQuit()->simulateTouch();
    ui.advance(600);
  }
}

TEST_F(PopupResultTest, TheNumbersKeepTheirRightEdge) {
  // One digit against six: the widths differ greatly, so the edges agree only if both numbers are
  // set from the right.
  showUntilDone(7, 123456);
  const double right = popup->bestText()->contentBounds().xMax;
  EXPECT_NEAR(popup->scoreText()->contentBounds().xMax, right, 1e-6);
  const PlaceholderPoint pRight = *popup->gui()->point("pRight");
  // The placeholder's position is in the popup's own coordinates and has to be converted before it
  // is compared with content bounds.
  EXPECT_NEAR(right, popup->gui()->localToContent(pRight.x, pRight.y).x, 1e-6);
  EXPECT_NEAR(popup->starRank()->contentBounds().xMax, right + 20 * device().deviceScale, 1e-6);
}

// Every row stands inside the box drawn for it, at each profile and size: the
// numbers inside the record panel's inner box (the art draws it 10 px below the
// panel's top and 14 px above its bottom) and clear of its caption, the stars
// and the buttons inside the popup's panel, in their order. Widest numbers.
TEST(PopupResultLayout, RowsStayInsideTheirBoxAtEverySize) {
  struct Size {
    int w, h;
  };
  for (const Size size : {Size{320, 480}, Size{360, 640}, Size{640, 960}, Size{720, 1280}, Size{1080, 1920}}) {
    SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
    ingametest::ShippedUi ui(size.w, size.h);
    auto popup = Popup::create<PopupResult>();
    // The score is below the best, so no record replaces the lower number and both keep eight
    // digits.
    popup->show({88888888, 99999999});
    // Long enough for the count to end, so the score is measured at its full width.
    ui.advance(5000);
    // The art is drawn for a width of 640, so at 320 k is 0.5 and the 10 px inset of the box
    // becomes 5.
    const double k = ui.e().contentWidth() / 640;  // art pixels per design pixel
    const engine::Bounds box = popup->gui()->get("record_bg")->contentBounds();
    const engine::Bounds inner{box.xMin + 10 * k, box.yMin + 10 * k, box.xMax - 10 * k, box.yMax - 14 * k};
    const double caption = popup->gui()->get("record_label")->contentBounds().yMax;
    for (const auto& number : {popup->scoreText(), popup->bestText()}) {
      SCOPED_TRACE(number->getText());
      const engine::Bounds b = number->contentBounds();
      EXPECT_GE(b.yMin, caption) << "under the caption";
      EXPECT_LE(b.yMax, inner.yMax - 4 * k) << "clear of the box's bottom";
      EXPECT_GE(b.xMin, inner.xMin);
      EXPECT_LE(b.xMax, inner.xMax);
    }
    const engine::Bounds panel = popup->gui()->get("rect_bg")->contentBounds();
    // Holds the bottom edge of the row just checked. Starting from the record panel, each row must
    // begin no more than half a unit above it, which fixes the order and rules out overlaps.
    double above = box.yMax;
    for (const auto& row : std::vector<std::shared_ptr<engine::DisplayObject>>{
             popup->starRank(), popup->gui()->get("labelShare"), popup->btnShare(), popup->btnRetry(),
             popup->btnQuit()}) {
      const engine::Bounds b = row->contentBounds();
      EXPECT_GE(b.yMin, above - 0.5) << row->name() << " below the row above it";
      EXPECT_GE(b.xMin, panel.xMin);
      EXPECT_LE(b.xMax, panel.xMax);
      EXPECT_LE(b.yMax, panel.yMax - 10 * k) << row->name();
      above = b.yMax;
    }
  }
}

TEST_F(PopupResultTest, EnterPlaysAgainTheKeysStartOnRetry) {
  showUntilDone(500, 1000);
  EXPECT_EQ(Focus::instance().current(), popup->btnRetry());
  // Moves the focus away on purpose, so the second result passes only if showing it sets the focus
  // back to retry.
  Focus::instance().focusOn(popup->btnShare());
  popup->btnQuit()->simulateTouch();
  ui.advance(600);
  showUntilDone(500, 1000);
  EXPECT_EQ(Focus::instance().current(), popup->btnRetry()) << "every result starts there again";
}

TEST_F(PopupResultTest, BeatingTheBestStampsANewRecord) {
  // Equal to the best: no stamp.
  showUntilDone(5000, 5000);
  EXPECT_FALSE(popup->newRecord()->isVisible());
  EXPECT_EQ(popup->bestText()->getText(), "5,000");
  popup->btnRetry()->simulateTouch();
  ui.advance(600);

  // One point more: the stamp, then the best shows the new score.
  done = false;
  // Shown by hand because showUntilDone would run past the stamp, and the test needs to stop
  // between the end of the count and the landing.
  popup->show({5001, 5000}, [this] { done = true; });
  ui.advance(300);
  ui.takeSounds();
  while (popup->counting()) ui.h.frames(1);
  EXPECT_TRUE(popup->newRecord()->isVisible());
  EXPECT_FALSE(done);
  // The old best stays until the stamp is down, and the done callback waits for it too.
  EXPECT_EQ(popup->bestText()->getText(), "5,000");
  const engine::Bounds start = popup->newRecord()->contentBounds();
  // The stamp starts just outside the top right corner, its bottom edge on the screen's top and
  // its left edge on the screen's right.
  EXPECT_NEAR(start.yMax, 0, 1e-6);
  EXPECT_NEAR(start.xMin, 720, 1e-6);
  // The count is over but the stamp is not, so the buttons must still be dead.
  ui.tapOn(*popup->btnRetry());
  ui.advance(400 + 400 + 40);
  EXPECT_TRUE(done);
  EXPECT_EQ(popup->bestText()->getText(), "5,001");
  const auto sounds = ui.takeSounds();
  // Only the last two sounds are compared, as the ticks and clinks of the count come before them.
  EXPECT_EQ(std::vector<std::string>(sounds.end() - 2, sounds.end()), (std::vector<std::string>{"stampdown", "uiclick"}));
  const PlaceholderPoint at = *popup->gui()->point("pRecord");
  // The stamp's own origin, not its box, has to land on the placeholder.
  const engine::Point landed = popup->newRecord()->localToContent(0, 0);
  const engine::Point target = popup->gui()->localToContent(at.x, at.y);
  EXPECT_NEAR(landed.x, target.x, 1e-6);
  EXPECT_NEAR(landed.y, target.y, 1e-6);
  EXPECT_NEAR(popup->content()->xScale(), popup->initScale(), 1e-9) << "the pulse ends at rest";
  // The one event is the retry from the first result. A counted tap would have added a second by
  // now.
  EXPECT_TRUE(events.size() == 1) << "the tap during the stamp did nothing";
}

TEST_F(PopupResultTest, AWatchedGameAboveTheBestIsNoRecord) {
  // The score beats the best by 4000, so only the canBeRecord flag holds the stamp back.
  popup->show({9000, 5000, true, /*canBeRecord=*/false}, [this] { done = true; });
  ui.advance(300);
  while (popup->counting()) ui.h.frames(1);
  // Longer than the 840 ms a stamp takes in the test above, so a late one would be caught.
  ui.advance(1500);
  EXPECT_FALSE(popup->newRecord()->isVisible());
  EXPECT_EQ(popup->bestText()->getText(), "5,000") << "the player's best stays";
}

TEST_F(PopupResultTest, ButtonsWorkOnlyOnceTheCountIsOver) {
  popup->show({20000, 0});
  ui.advance(300);
  ui.advance(200);
  // Makes sure the taps below really fall within the count, or they would prove nothing.
  ASSERT_TRUE(popup->counting());
  ui.tapOn(*popup->btnShare());
  ui.tapOn(*popup->btnRetry());
  ui.tapOn(*popup->btnQuit());
  ui.advance(300);
  EXPECT_TRUE(events.empty());
  ui.advance(5000);
  // A tap that was merely put off would have reported during this wait and would show up in the
  // next comparison.
  ASSERT_TRUE(popup->finished());

  ui.tapOn(*popup->btnShare());
  // Sharing reports at once, unlike retry and quit, which report after the popup has flown out.
  EXPECT_EQ(events, std::vector<std::string>{"onShare 20000"});
  EXPECT_TRUE(popup->isVisible()) << "sharing leaves the popup open";
  ui.tapOn(*popup->btnRetry());
  EXPECT_EQ(events.size(), 1u) << "retry reports after the popup has left";
  ui.advance(520);
  EXPECT_EQ(events, (std::vector<std::string>{"onShare 20000", "onRetry 20000"}));
  EXPECT_FALSE(popup->isVisible());

  // Reused for the next game: from "0", no stars, no stamp.
  popup->show({300, 50});
  // Checked before the clock moves: show itself must clear the last game's score, stars and stamp,
  // not the first step of the count.
  EXPECT_EQ(popup->scoreText()->getText(), "0");
  EXPECT_EQ(popup->starRank()->rank(), 0);
  EXPECT_FALSE(popup->newRecord()->isVisible());
  EXPECT_EQ(popup->bestText()->getText(), "50");
  ui.advance(2000);
  ui.tapOn(*popup->btnQuit());
  ui.advance(520);
  // The event carries 300, the new game's score, so nothing of the earlier 20000 is kept.
  EXPECT_EQ(events.back(), "onQuit 300");
}

TEST_F(PopupResultTest, TheBackKeyIsNotTheResultPopups) {
  showUntilDone(100, 0);
  ui.h.pressBack();
  ui.advance(600);
  // The popup leaves the key to the scene, which counts it, and stays open.
  EXPECT_EQ(ui.sceneBackKeys, 1);
  EXPECT_TRUE(popup->isVisible());
}

TEST_F(PopupResultTest, RemovedWhileCountingLeavesNothingBehind) {
  popup->show({60000, 0}, [this] { done = true; });
  ui.advance(800);
  ASSERT_TRUE(popup->counting());
  // The fixture still holds the popup, so a count that went on after the removal would be noticed
  // below by its sounds or its callback.
  popup->removeSelf();
  // Throws away the ticks made before the removal, so any sound found later was made after it.
  ui.takeSounds();
  ui.advance(5000);
  EXPECT_FALSE(done);
  EXPECT_TRUE(ui.takeSounds().empty());
}

}  // namespace
}  // namespace tintara
