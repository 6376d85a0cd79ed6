/*
 * Sets the starting sizes of the filled shapes; a circle stores its diameter, so radius 5 gives 10
 * by 10.
 */
#include "engine/display/Shapes.h"

namespace engine {

Rect::Rect(std::shared_ptr<DisplayContext> ctx, double w, double h) : DisplayObject(ObjectKind::Rect, std::move(ctx)) {
  width_ = w;
  height_ = h;
}

Circle::Circle(std::shared_ptr<DisplayContext> ctx, double radius) : DisplayObject(ObjectKind::Circle, std::move(ctx)) {
  width_ = height_ = 2 * radius;
}

}  // namespace engine
