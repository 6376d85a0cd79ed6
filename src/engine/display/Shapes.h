/*
 * Keeps a circle round by sending its size setters through one method, while a rectangle adds only
 * a constructor.
 */
#pragma once
// Filled rectangles and circles.
#include "engine/display/DisplayObject.h"

namespace engine {

class Rect : public DisplayObject {
 public:
  Rect(std::shared_ptr<DisplayContext> ctx, double w, double h);
};

class Circle : public DisplayObject {
 public:
  Circle(std::shared_ptr<DisplayContext> ctx, double radius);
  double radius() const { return width_ / 2; }
  void setRadius(double r) { setWidth(2 * r); }
  // Sets both sides: setHeight(6) also ends here and gives radius 3.
  void setWidth(double w) override {
    assign(width_, w);
    assign(height_, w);
  }
  void setHeight(double h) override { setWidth(h); }
};

}  // namespace engine
