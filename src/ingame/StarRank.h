#pragma once
// A row of stars showing a rank in half stars: whole stars "on", a half star
// "semi", the rest "off".
#include <memory>
#include <vector>

#include "ui/Widget.h"

namespace tintara {

class StarRank : public Widget {
 public:
  static constexpr double kGap = 5;  // between neighbours, times the device scale

  explicit StarRank(int maxRank = 5);

  // Capped at maxRank; a fraction of 0.5 or more shows a half star after the whole ones.
  void setRank(double rank);
  double rank() const { return rank_; }
  int maxRank() const { return maxRank_; }
  const std::vector<std::shared_ptr<Widget>>& stars() const { return stars_; }

 private:
  int maxRank_;
  double rank_ = 0;
  std::vector<std::shared_ptr<Widget>> stars_;
};

}  // namespace tintara
