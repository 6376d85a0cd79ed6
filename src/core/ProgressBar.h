#pragma once
// A bar revealed from its left edge by a mask: the inactive picture, and over
// it the group `bar` holding the active picture, clipped by a mask that is
// scaled and shifted so that the given fraction shows.
#include <memory>
#include <string>

#include "engine/display/Group.h"

namespace tintara {

struct ProgressBarParams {
  std::shared_ptr<engine::DisplayObject> active;
  std::shared_ptr<engine::DisplayObject> inactive;
  std::string maskImage;  // file of the mask picture, among the resources
};

class ProgressBar : public engine::Group {
 public:
  static std::shared_ptr<ProgressBar> create(ProgressBarParams params);
  explicit ProgressBar(ProgressBarParams params);

  // Reveals that fraction of the active picture; 0 still shows a sliver 1 unit wide.
  virtual void setProgress(double fraction);

  const std::shared_ptr<engine::Group>& bar() const { return bar_; }
  double maxWidth() const { return maxWidth_; }
  double barHeight() const { return barHeight_; }
  // The mask picture's size (388 x 36 for the timer mask).
  double orginalMaskWidth() const { return maskWidth_; }
  double orginalMaskHeight() const { return maskHeight_; }

 private:
  std::shared_ptr<engine::Group> bar_;
  double maxWidth_ = 0;
  double barHeight_ = 0;
  double centreX_ = 0;
  double centreY_ = 0;
  double maskWidth_ = 388;
  double maskHeight_ = 36;
};

}  // namespace tintara
