#pragma once
// Makes a skeleton (engine/skeleton) into a display object built from loose image
// files: a display group with one image group per slot that has shown something,
// each holding the images of the attachments that slot has shown (each loaded once,
// exactly one visible).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display/Group.h"
#include "engine/display/Image.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/Skeleton.h"

namespace tintara {

// What the image hooks make for one slot.
struct ImageGroup {
  std::shared_ptr<engine::Group> group;
  std::vector<const engine::skeleton::RegionAttachment*> attachments;  // shown so far, in order
  std::vector<std::shared_ptr<engine::Image>> images;                  // the same order
  std::shared_ptr<engine::Image> current;
  const engine::skeleton::RegionAttachment* currentAttachment = nullptr;
};

// The skeleton display object: the skeleton's display group.
class SkeletonObject : public engine::Group {
 public:
  SkeletonObject(std::shared_ptr<engine::DisplayContext> ctx, std::shared_ptr<const engine::skeleton::SkeletonData> data,
                 std::optional<double> scale, bool dontScaleWithDefaultValue);

  engine::skeleton::Skeleton skeleton;
  engine::skeleton::AnimationState state;
  const std::optional<double> scale;  // the image scale
  const bool dontScaleWithDefaultValue;

  // Advances the animation state, poses the skeleton and updates its world
  // transform, then moves, turns, scales, colours and shows or hides the images.
  void updateSkeleton(double seconds);
  // Nothing (false) while invisible or with the origin outside the culling
  // bounds; otherwise updateSkeleton (true).
  bool update(double seconds);
  // Sets the named animation on track 0, looping unless `once`, and applies it at once.
  std::shared_ptr<engine::skeleton::TrackEntry> play(bool once = false, const std::string& animation = "animation");
  // Switches the skin and returns the skeleton to its setup pose.
  void setSkin(const std::string& name);

  // The image group of a slot, null until the slot has shown an attachment.
  const ImageGroup* imageGroup(const std::string& slot) const;

 private:
  void drawSlots();
  ImageGroup& createImageGroup(std::size_t slot, const engine::skeleton::RegionAttachment& attachment);
  void switchImage(ImageGroup& group, const engine::skeleton::RegionAttachment& attachment);
  std::shared_ptr<engine::Image> newImage(engine::Group& parent, const engine::skeleton::RegionAttachment& attachment);
  std::vector<std::unique_ptr<ImageGroup>> groups_;  // by slot
};

class SkeletonObjectComponent {
 public:
  // Reads "skeleton/" + name + ".json" (from the cache while caching is on) and
  // builds its display object, not inserted anywhere. Throws, naming the
  // culprit, for broken data or an attachment without its image.
  static std::shared_ptr<SkeletonObject> createSkeletonObject(const std::string& name, std::optional<double> scale = {},
                                                              bool dontScaleWithDefaultValue = false);
  static void startCacheJson();
  static void stopAndClearCacheJson();
  // The image scale the hooks apply unless an object is made with dontScaleWithDefaultValue.
  static void setDefaultScale(double scale);
  static double defaultScale();
  // x from -0.2 x content width to 1.2 x content width, y likewise with the height.
  static engine::Bounds cullingBounds();
  // The image of an attachment: "gfx/image/" + resolution type + "/" + its name + ".png".
  static std::string imagePath(const engine::skeleton::RegionAttachment& attachment);
};

}  // namespace tintara
