#pragma once
// The display service: factories for every kind of display object, and the
// hooks the game installs (colour convention, image scaling).
//
// Every factory takes the group to insert into first; a null parent puts the
// new object on the stage (top of the root group). Positions are the
// object's anchor point (its centre by default).
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/display/DisplayContext.h"
#include "engine/display/Group.h"
#include "engine/display/Image.h"
#include "engine/display/ImageSheet.h"
#include "engine/display/Mask.h"
#include "engine/display/Shapes.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/display/Text.h"

namespace engine {

// Called on every image that newImage makes, right after it is made.
using ImageHook = std::function<void(Image&)>;

class Display {
 public:
  Display(std::shared_ptr<DisplayContext> ctx, Stage& stage);

  std::shared_ptr<Group> newGroup(Group* parent = nullptr);
  std::shared_ptr<Rect> newRect(Group* parent, double x, double y, double width, double height);
  std::shared_ptr<Circle> newCircle(Group* parent, double x, double y, double radius);
  // `path` is relative to the resource directory unless absolute. Throws
  // std::runtime_error("Display: can not load image " + path) when unreadable.
  std::shared_ptr<Image> newImage(Group* parent, const std::string& path, double x = 0, double y = 0);
  std::shared_ptr<Text> newText(Group* parent, const TextOptions& options);
  // Throws std::runtime_error naming the path when the picture is unreadable.
  std::shared_ptr<ImageSheet> newImageSheet(const std::string& path, std::vector<SheetFrame> frames);
  std::shared_ptr<Sprite> newSprite(Group* parent, std::shared_ptr<ImageSheet> sheet, std::vector<SpriteSequence> sequences);
  // A mask sized by its picture file. Throws like newImage.
  std::shared_ptr<Mask> newMask(const std::string& path);

  // A picture by path, loaded once and shared; null when unreadable.
  std::shared_ptr<Picture> picture(const std::string& path);
  std::filesystem::path resolve(const std::string& path) const;

  void setColorHook(ColorHook hook);
  const ColorHook& colorHook() const { return ctx_->colorHook; }
  void setImageHook(ImageHook hook) { imageHook_ = std::move(hook); }

  double contentWidth() const { return stage_.contentWidth(); }
  double contentHeight() const { return stage_.contentHeight(); }
  // Bytes of the pictures that are loaded now (images, sheets and texts).
  std::size_t textureMemoryBytes() const;

  // Advances playing sprites (called by the runtime every frame).
  void update(double nowMs);
  // Some sprite is playing (its frames step with time).
  bool hasPlaying() const;

  bool statusBarHidden() const { return statusBarHidden_; }
  void hideStatusBar() { statusBarHidden_ = true; }

  const std::shared_ptr<DisplayContext>& context() const { return ctx_; }

 private:
  Group& parentOr(Group* parent);
  std::shared_ptr<DisplayContext> ctx_;
  Stage& stage_;
  ImageHook imageHook_;
  bool statusBarHidden_ = false;
};

}  // namespace engine
