#pragma once
// A filled rectangle with rounded corners, or only its outline band. Drawn from
// a picture made at its own size in white with smooth edges, so the fill colour
// tints it as it tints an image and it stays crisp where it is shown 1:1.
#include <memory>

#include "engine/display/Image.h"

namespace engine {

class RoundedRect : public Image {
 public:
  // `radius` is clamped to half the shorter side; `band` above 0 keeps only an
  // outline of that width (the inside stays clear).
  RoundedRect(std::shared_ptr<DisplayContext> ctx, double width, double height, double radius, double band = 0);

  double radius() const { return radius_; }
  double band() const { return band_; }

  // White where the shape covers, with coverage as alpha; exposed for tests.
  static std::shared_ptr<Picture> makePicture(int width, int height, double radius, double band);

 private:
  double radius_;
  double band_;
};

}  // namespace engine
