#pragma once
// The main menu's moving background: the grid picture, with short streaks of
// light running along its grid lines in four directions, in endless random
// waves. Each direction waits for the slowest streak of its wave before it
// starts the next one; the directions do not wait for each other.
//
// Make it with LiveWallpaper::create (the waves need the object held by a
// shared_ptr). Streaks are children of the wallpaper, so destroying it ends
// every wave; stop() ends them and leaves nothing behind.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Timer.h"
#include "engine/anim/Transition.h"
#include "engine/display/Group.h"
#include "engine/display/Image.h"
#include "engine/display/Sprite.h"

namespace tintara {

class LiveWallpaper : public engine::Group {
 public:
  static constexpr int numVertical = 10;
  static constexpr int numHorizontal = 12;
  // Lanes a wave tries: the direction's lane count less this.
  static constexpr int kSpareLanes = 4;
  static constexpr int kGridColumns = 34;
  static constexpr int kGridRows = 50;
  static constexpr double kStartMargin = 200;  // x deviceScale
  static constexpr int kMaxDelaySeconds = 4;
  static constexpr int kMinRunMs = 4000;
  static constexpr int kMaxRunMs = 7000;
  // Streaks move every other frame, all on the same frames: the frames
  // between draw nothing, which halves what the running wallpaper costs.
  // Their arrival times are those of the waves as specified.
  static constexpr double kStepMs = 2000.0 / 60;
  static inline const std::array<const char*, 5> kPictures = {"live_cyan.png", "live_green.png", "live_purple.png",
                                                               "live_red.png", "live_yellow.png"};
  // The order start() begins the directions in.
  static inline const std::array<const char*, 4> kDirections = {"up", "down", "left", "right"};

  struct Streak {
    std::shared_ptr<engine::Sprite> sprite;
    int position = 0;  // lane, 1-based
    std::string direction;
    engine::TimerHandle timer;
    engine::TweenHandle transition;
  };
  using StreakPtr = std::shared_ptr<Streak>;

  // The background of the device's art set, centred on the group's origin.
  static std::shared_ptr<LiveWallpaper> create();
  // The streaks draw from a generator of their own; this seeds it (--seed).
  static void seedRandom(std::uint32_t seed);
  explicit LiveWallpaper();

  // A wave in every direction; on a running wallpaper the new streaks take the
  // free lanes and every streak of a direction is scheduled afresh.
  void start();
  // Cancels every pending start and movement and removes every streak.
  void stop();
  // The background picture is the largest thing the menu holds: it is let go
  // while the menu is away and made again before the menu shows.
  void releaseBackground();
  void restoreBackground();

  void createRandomLines(const std::string& direction);
  int createRandomPosition(const std::string& direction) const;
  StreakPtr createLine(const std::string& picture, const std::string& direction, int position);
  void transitionAllLines(const std::string& direction);
  void transitionForLine(const StreakPtr& line, engine::TweenCallback onComplete);
  StreakPtr hasLineIn(const std::string& direction, int position) const;
  // A lane's x (vertical lanes) or y (horizontal lanes) from the picture's centre.
  double getX(int position) const;
  double getY(int position) const;
  void removeAllTransition();

  const std::shared_ptr<engine::Image>& bg() const { return bg_; }
  double bgScale() const { return bgScale_; }
  double startMargin() const { return margin_; }
  const std::map<std::string, std::vector<StreakPtr>>& lineColors() const { return lineColors_; }
  std::size_t streakCount() const;

 private:
  static bool isVertical(const std::string& direction) { return direction == "down" || direction == "up"; }
  std::vector<StreakPtr>& lines(const std::string& direction);
  std::shared_ptr<engine::Image> bg_;
  double bgScale_ = 1;
  double pitch_ = 19, gridX_ = 10, gridY_ = 7;
  double margin_ = 0;
  std::map<std::string, std::vector<StreakPtr>> lineColors_;
};

}  // namespace tintara
