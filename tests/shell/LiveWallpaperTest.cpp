/*
 * Runs the menu's wallpaper by itself on a stage and checks the streaks that cross its picture.
 * Streaks come in waves, one wave for each of four directions, and each streak has a lane to
 * itself; once the whole wave has arrived, a new one takes its place. Random draws begin with
 * start(), so a test that wants repeatable waves seeds the wallpaper's generator before that call.
 * The tests then move the clock, or single frames, and read the current waves from lineColors().
 * Stopping or removing the wallpaper has to take its streaks, timers and tweens along.
 */
#include "shell/LiveWallpaper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "core/SharedRandom.h"
#include "shell/ShellFixture.h"
#include "ui/WidgetGroupUtils.h"

namespace tintara {
namespace {

using shelltest::ShellGame;
using Streaks = std::vector<LiveWallpaper::StreakPtr>;

// One game with one wallpaper centred on its stage. The default size lets the tests use the
// fixture as it is, while a derived fixture passes another size to get the other picture
// resolution.
class WallpaperTest : public ::testing::Test {
 protected:
  // The game is a member declared before the wallpaper, so the engine is already running when
  // create() is called in the body.
  explicit WallpaperTest(int width = 720, int height = 1280) : g(width, height) {
    wall = LiveWallpaper::create();
    g.h->stage().root().insert(wall);
    wall->setPosition(width / 2.0, height / 2.0);
  }
  // Runs before the members are destroyed, so the wallpaper leaves the stage while the game still
  // exists. After a test that has removed the wallpaper itself, this is a second call.
  ~WallpaperTest() override { wall->removeSelf(); }

  static bool vertical(const std::string& d) { return d == "down" || d == "up"; }
  // Where a streak stands against the picture: arrived once it is wholly past the far edge.
  bool arrived(const LiveWallpaper::Streak& s) const {
    // The picture's bounds are taken in the wallpaper's coordinates, the same ones in which the
    // streaks are placed; screen coordinates would be off by the wallpaper's position.
    const engine::Bounds bg = WidgetGroupUtils::boundsInParent(*wall->bg());
    const double half = s.sprite->height() * s.sprite->yScale() / 2;  // along its run, whatever the turn
    // Tolerates rounding when a streak's run ends exactly at the far edge.
    const double eps = 1e-6;
    if (s.direction == "down") return s.sprite->y() - half >= bg.yMax - eps;
    if (s.direction == "up") return s.sprite->y() + half <= bg.yMin + eps;
    // A streak called "left" runs towards greater x and arrives past the right edge: the sideways
    // names tell where a streak comes from, while "down" and "up" tell where it goes.
    if (s.direction == "left") return s.sprite->x() - half >= bg.xMax - eps;
    return s.sprite->x() + half <= bg.xMin + eps;
  }

  ShellGame g;
  std::shared_ptr<LiveWallpaper> wall;
};

TEST_F(WallpaperTest, CoversTheScreenAndStartsWithNoStreaks) {
  // The height decides on this screen: a picture 960 high must grow by 1280 / 960, about 1.33, to
  // fill it.
  EXPECT_DOUBLE_EQ(wall->bgScale(), 1280.0 / 960);
  EXPECT_DOUBLE_EQ(wall->bg()->xScale(), wall->bgScale());
  EXPECT_EQ(wall->streakCount(), 0u);
  EXPECT_EQ(wall->numChildren(), 1u);
}

TEST_F(WallpaperTest, NoStreakIsVisibleRightAfterStart) {
  for (std::uint32_t seed = 1; seed <= 20; ++seed) {
    LiveWallpaper::seedRandom(seed);
    wall->start();
    for (const auto& [direction, list] : wall->lineColors()) {
      ASSERT_FALSE(list.empty()) << direction;
      for (const auto& s : list) {
        const engine::Bounds b = s->sprite->contentBounds();
        // A plain overlap test with strict comparisons, so a streak that only touches the screen's
        // edge counts as hidden.
        const bool onScreen = b.xMax > 0 && b.xMin < 720 && b.yMax > 0 && b.yMin < 1280;
        EXPECT_FALSE(onScreen) << direction << " lane " << s->position << " seed " << seed;
      }
    }
    // Clears the lanes before the next seed; a start on top of running waves would add streaks to
    // the old ones.
    wall->stop();
  }
}

TEST_F(WallpaperTest, WavesKeepToTheirLanesAndSizes) {
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    LiveWallpaper::seedRandom(seed);
    wall->start();
    // A second start adds streaks in free lanes only.
    if (seed % 2 == 0) wall->start();
    for (const auto& [direction, list] : wall->lineColors()) {
      const std::size_t lanes = vertical(direction) ? LiveWallpaper::numVertical : LiveWallpaper::numHorizontal;
      // The limit of four free lanes holds for a single start, so it is checked for odd seeds
      // alone. With 10 lanes one wave may have at most 6 streaks, while a second start may fill
      // more.
      if (seed % 2) {
        EXPECT_LE(list.size(), lanes - 4) << direction;
      }
      EXPECT_GE(list.size(), 1u);
      std::set<int> taken;
      for (const auto& s : list) {
        // Inserting into a set reports false for a lane that is already there, which catches two
        // streaks of a direction in one lane.
        EXPECT_TRUE(taken.insert(s->position).second) << direction << " shares lane " << s->position;
        EXPECT_GE(s->position, 1);
        EXPECT_LE(s->position, static_cast<int>(lanes));
        // A lane is a column for vertical runs and a row for the others, so the coordinate across
        // the run is the one that must stay on it.
        const double across = vertical(direction) ? s->sprite->x() : s->sprite->y();
        const double lane = vertical(direction) ? wall->getX(s->position) : wall->getY(s->position);
        EXPECT_DOUBLE_EQ(across, lane) << direction;
      }
    }
    wall->stop();
  }
}

TEST_F(WallpaperTest, DrawsFromAGeneratorOfItsOwn) {
  // The game's numbers are the same whether the menu's background ran or not.
  auto gameDraws = [] {
    std::vector<int> out;
    for (int i = 0; i < 8; ++i) out.push_back(randomInt(0, 1 << 20));
    return out;
  };
  // The same seed is set twice, once with nothing between it and the draws and once with the
  // wallpaper running in between. A single draw taken from the shared generator would shift the
  // second series.
  seedRandom(11);
  const std::vector<int> untouched = gameDraws();
  seedRandom(11);
  wall->start();
  g.h.advance(15000);  // waves begin, arrive and begin again
  EXPECT_EQ(gameDraws(), untouched);

  // And its own seed repeats its waves.
  auto lanes = [&] {
    std::vector<std::string> out;
    for (const auto& [direction, list] : wall->lineColors())
      for (const auto& s : list) out.push_back(direction + std::to_string(s->position) + "@" + std::to_string(s->sprite->x()));
    return out;
  };
  std::vector<std::vector<std::string>> runs;
  for (int run = 0; run < 2; ++run) {
    // Each run begins from an empty wallpaper. This also clears the streaks left by the part
    // above, which would otherwise occupy lanes and change the first run.
    wall->stop();
    LiveWallpaper::seedRandom(4);
    wall->start();
    g.h.advance(5000);
    runs.push_back(lanes());
  }
  EXPECT_EQ(runs[0], runs[1]);
}

TEST_F(WallpaperTest, EachDirectionWaitsOnlyForItsOwnSlowestStreak) {
  LiveWallpaper::seedRandom(7);
  wall->start();
  // These copies share ownership of the first waves. Old streaks stay readable after the wallpaper
  // drops them, and their addresses, used as keys below, cannot be reused by new ones.
  std::map<std::string, Streaks> first;
  std::map<std::string, std::map<const LiveWallpaper::Streak*, long>> arrivedAt;
  std::map<std::string, long> renewedAt;
  for (const auto& [direction, list] : wall->lineColors()) first[direction] = list;

  // At 60 frames a second this allows 12 seconds, just over the longest wave of 4 s delay and 7 s
  // run, and it ends early once all four directions have renewed.
  for (long frame = 1; frame <= 60 * 12 && renewedAt.size() < 4; ++frame) {
    g.h.frames(1);
    for (auto& [direction, old] : first) {
      if (renewedAt.count(direction)) continue;
      // Arrivals are noted before the lists are compared, because the last arrival and the renewal
      // are expected in the same frame.
      for (const auto& s : old)
        if (!arrivedAt[direction].count(s.get()) && arrived(*s)) arrivedAt[direction][s.get()] = frame;
      const auto& now = wall->lineColors().at(direction);
      // The lists hold pointers, so they are equal only while they hold the very same streaks; a
      // new wave in the same lanes still counts as a change.
      if (now == old) continue;
      renewedAt[direction] = frame;
      // Renewal is the whole of the old wave arriving, and a fresh wave in its place.
      for (const auto& s : old) {
        EXPECT_TRUE(arrivedAt[direction].count(s.get())) << direction << " removed mid-run";
        EXPECT_TRUE(s->sprite->isDestroyed());
      }
      // The latest arrival sets the expected frame: if the streaks came in at frames 300, 410 and
      // 520, the new wave has to begin at 520, no matter what other directions do.
      long last = 0;
      for (const auto& [s, at] : arrivedAt[direction]) last = std::max(last, at);
      EXPECT_EQ(frame, last) << direction;
      EXPECT_FALSE(now.empty());
      for (const auto& s : now) EXPECT_FALSE(s->sprite->isDestroyed());
    }
  }
  EXPECT_EQ(renewedAt.size(), 4u) << "every wave ends within 4 s of delay and 7 s of run";
}

TEST_F(WallpaperTest, RunningStreaksAreDrawnEveryOtherFrame) {
  LiveWallpaper::seedRandom(3);
  wall->start();
  engine::Engine& e = g.h.engine();
  // Past the longest delay, with streaks of every wave on their way.
  g.h.advanceOnDemand(4500);
  const long steps = e.frameStats().steps, draws = e.frameStats().draws;
  // The position shows that the streaks did move during the measured second, so the low number of
  // draws does not come from a wallpaper at rest.
  const double x0 = wall->lineColors().at("left").front()->sprite->x();
  g.h.advanceOnDemand(1000);
  EXPECT_NE(wall->lineColors().at("left").front()->sprite->x(), x0);
  // A second has 60 frames, so drawing every other one makes about 30; the bounds leave room for
  // where the second begins and for a few missed draws.
  EXPECT_LE(e.frameStats().draws - draws, 31);
  EXPECT_GE(e.frameStats().draws - draws, 25);
  // The frames between are not even stepped, except the one before a step.
  EXPECT_LE(e.frameStats().steps - steps, 62);
}

TEST_F(WallpaperTest, StopLeavesNothingAndStartBeginsAfresh) {
  // The counts are taken before the start, since the game may have timers and tweens of its own
  // that must survive the stop.
  const std::size_t timers = g.h->timer().activeCount();
  const std::size_t tweens = g.h->transition().activeCount();
  LiveWallpaper::seedRandom(3);
  wall->start();
  g.h.advance(2500);  // some streaks running, some still waiting
  // Makes sure there is something to cancel; without running tweens the checks after stop() would
  // prove nothing.
  ASSERT_GT(g.h->transition().activeCount(), tweens);
  Streaks before;
  for (const auto& [direction, list] : wall->lineColors()) before.insert(before.end(), list.begin(), list.end());

  wall->stop();
  EXPECT_EQ(wall->streakCount(), 0u);
  EXPECT_EQ(wall->numChildren(), 1u) << "only the picture";
  EXPECT_EQ(g.h->timer().activeCount(), timers);
  EXPECT_EQ(g.h->transition().activeCount(), tweens);
  for (const auto& s : before) EXPECT_TRUE(s->sprite->isDestroyed());
  // 20 seconds is longer than a whole wave can last, so a forgotten timer would have fired by now
  // and added streaks.
  g.h.advance(20000);
  EXPECT_EQ(wall->numChildren(), 1u) << "no wave begins after stop";

  wall->start();
  for (const auto& [direction, list] : wall->lineColors()) EXPECT_FALSE(list.empty()) << direction;
}

// Removal without a stop() first must clean up just as well, or the remaining timers and tweens
// would go on working for a wallpaper that is gone.
TEST_F(WallpaperTest, DestroyingTheWallpaperCancelsItsWaves) {
  const std::size_t timers = g.h->timer().activeCount();
  const std::size_t tweens = g.h->transition().activeCount();
  wall->start();
  g.h.advance(2500);
  wall->removeSelf();
  g.h.advance(1);
  EXPECT_EQ(g.h->timer().activeCount(), timers);
  EXPECT_EQ(g.h->transition().activeCount(), tweens);
}

TEST_F(WallpaperTest, HdLanesFollowThePictureGrid) {
  // Lane positions at the picture's own size, measured from its centre: columns are 57 apart and
  // rows 76. Lanes count from 1, so lane 1 reads entry 0 and lies at -275 * 1280 / 960, about
  // -366.7.
  const double hdX[] = {-275, -218, -161, -104, -47, 10, 67, 124, 181, 238};
  const double hdY[] = {-411, -335, -259, -183, -107, -31, 45, 121, 197, 273, 349, 425};
  for (int k = 1; k <= LiveWallpaper::numVertical; ++k)
    EXPECT_NEAR(wall->getX(k), hdX[k - 1] * wall->bgScale(), 1e-9) << k;
  for (int k = 1; k <= LiveWallpaper::numHorizontal; ++k)
    EXPECT_NEAR(wall->getY(k), hdY[k - 1] * wall->bgScale(), 1e-9) << k;
}

class SdWallpaperTest : public WallpaperTest {
 protected:
  // This size makes the device choose the "sd" resolution, which the test confirms before it
  // relies on it.
  SdWallpaperTest() : WallpaperTest(320, 568) {}
};

TEST_F(SdWallpaperTest, LanesLieOnTheSdGridScaledLikeThePicture) {
  ASSERT_EQ(device().resolutionType, "sd");
  EXPECT_DOUBLE_EQ(wall->bgScale(), 568.0 / 480);
  EXPECT_DOUBLE_EQ(wall->bg()->xScale(), wall->bgScale());
  EXPECT_DOUBLE_EQ(wall->startMargin(), 200 * 0.5);
  for (int k = 1; k <= LiveWallpaper::numVertical; ++k) {
    const double inPicture = wall->getX(k) / wall->bgScale();
    // Columns must fall on a grid of 9.5 that passes through 5. Lane 1 lies at -137.5, which gives
    // (-137.5 - 5) / 9.5 = -15, a whole number; comparing with the rounded value catches a lane
    // between grid lines.
    const double steps = (inPicture - 5) / 9.5;
    EXPECT_NEAR(steps, std::round(steps), 1e-9) << "column lane " << k;
  }
  for (int k = 1; k <= LiveWallpaper::numHorizontal; ++k) {
    const double inPicture = wall->getY(k) / wall->bgScale();
    // Rows use the same spacing from 3.5: lane 12 lies at 212.5, which is 22 steps.
    const double steps = (inPicture - 3.5) / 9.5;
    EXPECT_NEAR(steps, std::round(steps), 1e-9) << "row lane " << k;
  }
  // The outermost lanes are half of their values in the larger picture, which ties the grid to the
  // right place and not merely to some whole step.
  EXPECT_NEAR(wall->getX(1) / wall->bgScale(), -275.0 / 2, 1e-9);
  EXPECT_NEAR(wall->getY(12) / wall->bgScale(), 425.0 / 2, 1e-9);
  LiveWallpaper::seedRandom(5);
  wall->start();
  for (const auto& s : wall->lineColors().at("down")) EXPECT_DOUBLE_EQ(s->sprite->xScale(), wall->bgScale());
}

}  // namespace
}  // namespace tintara
