/*
 * Builds a fixed row of star widgets, each holding three pictures, and shows a rank by switching
 * their states. The stars are placed once, in the constructor.
 */
#include "ingame/StarRank.h"

#include <algorithm>
#include <cmath>

#include "ui/Device.h"
#include "ui/TextureManager.h"

namespace tintara {

StarRank::StarRank(int maxRank) : Widget(true), maxRank_(maxRank) {
  const double gap = kGap * device().deviceScale;
  double left = 0;
  for (int i = 0; i < maxRank_; ++i) {
    auto star = std::make_shared<Widget>(true);
    star->addDisplayStates({{"on", TextureManager::getSprite("star_1.png")},
                            {"off", TextureManager::getSprite("star_0.png")},
                            {"semi", TextureManager::getSprite("star_2.png")}});
    star->setDisplayState("off");
    insert(star);
    // Spacing follows the "off" picture: with a width of 40 and a gap of 5, the centres are at 20,
    // 65 and 110.
    const double w = star->getDisplayState("off")->contentBounds().width();
    star->setPosition(left + w / 2, 0);
    left += w + gap;
    stars_.push_back(std::move(star));
  }
}

void StarRank::setRank(double rank) {
  rank_ = std::clamp(rank, 0.0, static_cast<double>(maxRank_));
  const int whole = static_cast<int>(std::floor(rank_));
  // For 3.7 of 5, three stars are on, the fourth is semi and the last is off. At the full rank no
  // index equals whole, so no half star appears.
  const bool half = rank_ - whole >= 0.5;
  for (int i = 0; i < maxRank_; ++i) {
    const char* state = i < whole ? "on" : (i == whole && half ? "semi" : "off");
    stars_[i]->setDisplayState(state);
  }
}

}  // namespace tintara
