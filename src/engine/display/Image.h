#pragma once
// A picture loaded from a file; its size is the picture's size until set.
#include "engine/display/DisplayObject.h"
#include "engine/display/Picture.h"

namespace engine {

class Image : public DisplayObject {
 public:
  Image(std::shared_ptr<DisplayContext> ctx, std::shared_ptr<Picture> picture);
  const std::shared_ptr<Picture>& picture() const { return picture_; }

 private:
  std::shared_ptr<Picture> picture_;
};

}  // namespace engine
