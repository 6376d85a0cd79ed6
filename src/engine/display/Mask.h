#pragma once
// A mask made from a picture file: only its size matters, since masks are
// drawn as clip rectangles.
#include <memory>
#include <string>

namespace engine {

class Mask {
 public:
  Mask(std::string path, double width, double height) : path_(std::move(path)), width_(width), height_(height) {}
  const std::string& path() const { return path_; }
  double width() const { return width_; }
  double height() const { return height_; }

 private:
  std::string path_;
  double width_;
  double height_;
};

}  // namespace engine
