#pragma once
// A sheet picture and its frames. Frame numbers are 1-based.
#include <memory>
#include <vector>

#include "engine/display/Picture.h"

namespace engine {

struct SheetFrame {
  int x = 0;  // rectangle in the sheet picture as stored, origin top-left
  int y = 0;
  int width = 0;
  int height = 0;
  // Stored turned a quarter clockwise in the sheet: shown turned back, so its
  // shown size is height x width.
  bool rotated = false;
  double shownWidth() const { return rotated ? height : width; }
  double shownHeight() const { return rotated ? width : height; }
};

class ImageSheet {
 public:
  ImageSheet(std::shared_ptr<Picture> picture, std::vector<SheetFrame> frames);
  const std::shared_ptr<Picture>& picture() const { return picture_; }
  int frameCount() const { return static_cast<int>(frames_.size()); }
  // number is 1-based; throws std::out_of_range naming the number.
  const SheetFrame& frame(int number) const;

 private:
  std::shared_ptr<Picture> picture_;
  std::vector<SheetFrame> frames_;
};

}  // namespace engine
