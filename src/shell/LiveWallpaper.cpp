#include "shell/LiveWallpaper.h"

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <random>

#include "base/Services.h"
#include "engine/Engine.h"
#include "engine/render/Renderer.h"
#include "ui/Device.h"
#include "ui/Globals.h"
#include "ui/PlayerSettings.h"
#include "ui/TextureManager.h"
#include "ui/WidgetGroupUtils.h"

namespace tintara {

namespace {
// The streaks' own numbers, never the game's: how long the menu ran does not
// change the rows of the next game. Seeded like the game's, from the clock.
struct WallpaperRandom {
  std::mt19937 engine{static_cast<std::uint32_t>(std::time(nullptr))};
};

// Every C++ library gives the generator's numbers alike (the browser build's
// too); the modulo's lean on these small ranges is below one in 100,000.
int draw(int low, int high) {
  const auto span = static_cast<std::uint32_t>(high - low + 1);
  return low + static_cast<int>(services().get<WallpaperRandom>().engine() % span);
}
}  // namespace

void LiveWallpaper::seedRandom(std::uint32_t seed) { services().get<WallpaperRandom>().engine.seed(seed); }

std::shared_ptr<LiveWallpaper> LiveWallpaper::create() {
  auto wallpaper = std::make_shared<LiveWallpaper>();
  // Where the renderer has layers (a browser), the background and its streaks
  // go on one of their own at the picture's resolution: a streak's step then
  // changes a small layer, and the menu's own picture stays as it is.
  if (engine::Renderer* renderer = app().renderer())
    renderer->setBackdrop(std::static_pointer_cast<const engine::DisplayObject>(wallpaper), 1.0 / wallpaper->bgScale());
  return wallpaper;
}

LiveWallpaper::LiveWallpaper() : engine::Group(app().display().context()) {
  const Device& d = device();
  const bool sd = d.resolutionType == "sd";
  // Pitch and offsets are in the picture's own pixels, before bgScale_; for sd art they are half
  // as large.
  pitch_ = sd ? 9.5 : 19;
  gridX_ = sd ? 5 : 10;
  gridY_ = sd ? 3.5 : 7;
  margin_ = kStartMargin * d.deviceScale;
  bgScale_ = std::max(app().contentWidth() / d.baseWidth, app().contentHeight() / d.baseHeight);

  restoreBackground();
  for (const char* direction : kDirections) lineColors_[direction];
}

void LiveWallpaper::restoreBackground() {
  if (bg_) return;
  bg_ = app().display().newImage(this, "gfx/image/" + device().resolutionType + "/main_bg.jpg");
  // Streaks may already be children when the picture is made again, and it must lie under them.
  bg_->toBack();
  // The cover scale replaces the usual resolution scale, so the grid and the streaks agree.
  bg_->setScale(bgScale_);
  bg_->setPosition(0, 0);
}

// Creating or scheduling a streak reads the picture's bounds through bg_, so stop the waves before
// calling this and restore the picture before start().
void LiveWallpaper::releaseBackground() {
  if (!bg_) return;
  bg_->removeSelf();
  bg_.reset();
}

std::vector<LiveWallpaper::StreakPtr>& LiveWallpaper::lines(const std::string& direction) {
  return lineColors_[direction];
}

std::size_t LiveWallpaper::streakCount() const {
  std::size_t n = 0;
  for (const auto& [direction, list] : lineColors_) n += list.size();
  return n;
}

void LiveWallpaper::start() {
  // Reduced motion: the grid stands still.
  if (PlayerSettings::reducedMotion()) {
    stop();
    return;
  }
  for (const char* direction : kDirections) createRandomLines(direction);
}

void LiveWallpaper::stop() { removeAllTransition(); }

void LiveWallpaper::createRandomLines(const std::string& direction) {
  const int attempts = (isVertical(direction) ? numVertical : numHorizontal) - kSpareLanes;
  for (int i = 0; i < attempts; ++i) {
    const int position = createRandomPosition(direction);
    const char* picture = kPictures[draw(1, static_cast<int>(kPictures.size())) - 1];
    // A taken lane loses the attempt.
    if (!hasLineIn(direction, position)) createLine(picture, direction, position);
  }
  transitionAllLines(direction);
}

int LiveWallpaper::createRandomPosition(const std::string& direction) const {
  return draw(1, isVertical(direction) ? numVertical : numHorizontal);
}

double LiveWallpaper::getX(int position) const {
  // The division is whole: 34 / 10 gives 3, so lanes lie three grid columns apart. Lane 1 is
  // column -14 and lane 10 is column 13; with a pitch of 19 and an offset of 10, lane 1 lies at
  // (10 - 15 * 19) = -275, times bgScale_.
  const int column = position * (kGridColumns / numVertical) - kGridColumns / 2;
  return (gridX_ + (column - 1) * pitch_) * bgScale_;
}

double LiveWallpaper::getY(int position) const {
  const int row = position * (kGridRows / numHorizontal) - kGridRows / 2;
  return (gridY_ + (row - 1) * pitch_) * bgScale_;
}

// Looks at one direction only, so an "up" and a "down" streak may share a grid line.
LiveWallpaper::StreakPtr LiveWallpaper::hasLineIn(const std::string& direction, int position) const {
  auto it = lineColors_.find(direction);
  if (it == lineColors_.end()) return nullptr;
  for (const auto& line : it->second)
    if (line->position == position) return line;
  return nullptr;
}

// "up" and "down" name the way a streak travels, but "left" and "right" name the side it starts
// from: a "left" streak runs to the right.
LiveWallpaper::StreakPtr LiveWallpaper::createLine(const std::string& picture, const std::string& direction,
                                                   int position) {
  auto line = std::make_shared<Streak>();
  line->sprite = TextureManager::getSprite(picture, true);
  line->sprite->setScale(bgScale_);
  line->position = position;
  line->direction = direction;
  insert(line->sprite);
  engine::Sprite& s = *line->sprite;
  // Drawn pointing down; turned so that its head leads.
  if (direction == "up") s.setRotation(180);
  else if (direction == "left") s.setRotation(-90);
  else if (direction == "right") s.setRotation(90);

  if (isVertical(direction)) s.setPosition(getX(position), 0);
  else s.setPosition(0, getY(position));
  // Measured after scaling and turning, since both change the bounds that the shifts below line up
  // with the picture's edge.
  const engine::Bounds area = WidgetGroupUtils::boundsInParent(*bg_);
  const engine::Bounds b = WidgetGroupUtils::boundsInParent(s);
  if (direction == "down") s.translate(0, (area.yMin - margin_) - b.yMax);
  else if (direction == "up") s.translate(0, (area.yMax + margin_) - b.yMin);
  else if (direction == "left") s.translate((area.xMin - margin_) - b.xMax, 0);
  else s.translate((area.xMax + margin_) - b.xMin, 0);
  lines(direction).push_back(line);
  return line;
}

void LiveWallpaper::transitionForLine(const StreakPtr& line, engine::TweenCallback onComplete) {
  line->timer.cancel();
  line->transition.cancel();
  const double delayMs = draw(0, kMaxDelaySeconds) * 1000.0;
  const double runMs = draw(kMinRunMs, kMaxRunMs);

  const engine::Bounds area = WidgetGroupUtils::boundsInParent(*bg_);
  const engine::Bounds b = WidgetGroupUtils::boundsInParent(*line->sprite);
  engine::TweenParams tween;
  tween.time = runMs;
  tween.transition = engine::easing::linear;
  const engine::Sprite& s = *line->sprite;
  if (line->direction == "down") tween.y = s.y() + (area.yMax - b.yMin);
  else if (line->direction == "up") tween.y = s.y() + (area.yMin - b.yMax);
  else if (line->direction == "left") tween.x = s.x() + (area.xMax - b.xMin);
  else tween.x = s.x() + (area.xMin - b.xMax);
  tween.onComplete = std::move(onComplete);
  tween.stepMs = kStepMs;

  std::weak_ptr<Streak> weakLine = line;
  line->timer = app().timer().performWithDelay(line->sprite, delayMs, [weakLine, tween = std::move(tween)]() mutable {
    auto l = weakLine.lock();
    if (!l) return;
    l->transition = app().transition().to(l->sprite, std::move(tween));
  });
}

void LiveWallpaper::transitionAllLines(const std::string& direction) {
  auto& list = lines(direction);
  if (list.empty()) return;
  // One counter shared by the callbacks of this scheduling; a later call starts its own from 0.
  auto arrived = std::make_shared<std::size_t>(0);
  std::weak_ptr<engine::DisplayObject> weakSelf = weak_from_this();
  for (const auto& line : list) {
    transitionForLine(line, [weakSelf, direction, arrived] {
      auto self = std::static_pointer_cast<LiveWallpaper>(weakSelf.lock());
      if (!self || self->isDestroyed()) return;
      auto& current = self->lines(direction);
      if (++*arrived < current.size()) return;
      // The whole wave has arrived: clear the direction and begin the next one.
      auto done = std::move(current);
      current.clear();
      for (const auto& l : done) l->sprite->removeSelf();
      self->createRandomLines(direction);
    });
  }
}

void LiveWallpaper::removeAllTransition() {
  for (auto& [direction, list] : lineColors_) {
    auto done = std::move(list);
    list.clear();
    for (const auto& line : done) {
      line->timer.cancel();
      line->transition.cancel();
      line->sprite->removeSelf();
    }
  }
}

}  // namespace tintara
