/*
 * Holds a sheet picture with its frames and looks frames up by number.
 */
#include "engine/display/ImageSheet.h"

#include <stdexcept>
#include <string>

namespace engine {

ImageSheet::ImageSheet(std::shared_ptr<Picture> picture, std::vector<SheetFrame> frames)
    : picture_(std::move(picture)), frames_(std::move(frames)) {}

const SheetFrame& ImageSheet::frame(int number) const {
  // Frame 1 is frames_[0], so 0 and frameCount() + 1 both throw.
  if (number < 1 || number > frameCount())
    throw std::out_of_range("ImageSheet: no frame " + std::to_string(number) + " in " +
                            (picture_ ? picture_->source() : std::string("sheet")));
  return frames_[static_cast<std::size_t>(number - 1)];
}

}  // namespace engine
