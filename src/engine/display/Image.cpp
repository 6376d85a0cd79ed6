/*
 * Starts an image at its picture's own size; a null picture leaves the size untouched.
 */
#include "engine/display/Image.h"

namespace engine {

Image::Image(std::shared_ptr<DisplayContext> ctx, std::shared_ptr<Picture> picture)
    : DisplayObject(ObjectKind::Image, std::move(ctx)), picture_(std::move(picture)) {
  if (picture_) {
    width_ = picture_->width();
    height_ = picture_->height();
  }
}

}  // namespace engine
