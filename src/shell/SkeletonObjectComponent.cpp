/*
 * Shows a skeleton animation as a tree of display objects. createSkeletonObject() loads or reuses
 * the data and checks its pictures; the SkeletonObject then advances its animation state, applies
 * it to the skeleton and copies each slot's pose to an image group. Groups and images are made
 * when a slot first needs them and are kept for reuse. The default scale and the data cache are
 * shared by all skeleton objects through services().
 */
#include "shell/SkeletonObjectComponent.h"

#include <filesystem>
#include <map>
#include <stdexcept>

#include "base/Services.h"
#include "engine/Engine.h"
#include "ui/Device.h"
#include "ui/Globals.h"

namespace tintara {

namespace {

struct Module {
  double defaultScale = 1;
  bool caching = false;
  std::map<std::string, std::shared_ptr<const engine::skeleton::SkeletonData>> cache;
};

Module& module() { return services().get<Module>(); }

// Skeleton data lives here in the resource directory.
constexpr const char* kDataFolder = "skeleton/";

}  // namespace

// One entry per slot, empty until the slot first shows an attachment.
SkeletonObject::SkeletonObject(std::shared_ptr<engine::DisplayContext> ctx,
                               std::shared_ptr<const engine::skeleton::SkeletonData> data, std::optional<double> scale_,
                               bool dontScale)
    : engine::Group(std::move(ctx)),
      skeleton(data),
      state(std::make_shared<engine::skeleton::AnimationStateData>(data)),
      scale(scale_),
      dontScaleWithDefaultValue(dontScale),
      groups_(data->slots.size()) {}

std::shared_ptr<engine::Image> SkeletonObject::newImage(engine::Group& parent,
                                                        const engine::skeleton::RegionAttachment& attachment) {
  // newImage already scales by the device's resourceScale.
  auto image = app().display().newImage(&parent, SkeletonObjectComponent::imagePath(attachment));
  // The object's own scale, 1 if none was given, times the default scale unless that is switched
  // off: 0.5 with a default of 2 gives 1, or 0.5 when switched off.
  double s = scale.value_or(1);
  if (!dontScaleWithDefaultValue) s *= SkeletonObjectComponent::defaultScale();
  image->setScale(image->xScale() * s, image->yScale() * s);
  return image;
}

ImageGroup& SkeletonObject::createImageGroup(std::size_t slot, const engine::skeleton::RegionAttachment& attachment) {
  auto g = std::make_unique<ImageGroup>();
  // Image groups keep the slots' drawing order whatever order they are made in.
  std::size_t index = 0;
  // The position is the number of groups already made for lower slots. With groups for slots 0 and
  // 2, slot 1 goes in at index 1, between them.
  for (std::size_t i = 0; i < slot; ++i)
    if (groups_[i]) ++index;
  g->group = std::make_shared<engine::Group>(context());
  insert(index, g->group);
  g->current = newImage(*g->group, attachment);
  g->currentAttachment = &attachment;
  g->attachments.push_back(&attachment);
  g->images.push_back(g->current);
  groups_[slot] = std::move(g);
  return *groups_[slot];
}

// Attachments are told apart by address, not by name, so the pointers kept in the group must stay
// valid as long as it does. An image made earlier is shown again instead of being loaded anew.
void SkeletonObject::switchImage(ImageGroup& g, const engine::skeleton::RegionAttachment& attachment) {
  std::shared_ptr<engine::Image> shown;
  for (std::size_t i = 0; i < g.attachments.size(); ++i)
    if (g.attachments[i] == &attachment) shown = g.images[i];
  if (!shown) {
    shown = newImage(*g.group, attachment);
    g.attachments.push_back(&attachment);
    g.images.push_back(shown);
  }
  for (const auto& image : g.images) image->setVisible(image == shown);
  g.current = shown;
  g.currentAttachment = &attachment;
}

void SkeletonObject::drawSlots() {
  const auto& slots = skeleton.slots();
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const engine::skeleton::Slot& slot = slots[i];
    ImageGroup* g = groups_[i].get();
    if (!slot.attachment) {
      // Only hidden, so a slot that fills again finds its images ready.
      if (g) g->group->setVisible(false);
      continue;
    }
    if (!g) g = &createImageGroup(i, *slot.attachment);
    else if (g->currentAttachment != slot.attachment)
      switchImage(*g, *slot.attachment);
    const engine::skeleton::DisplayPose pose = engine::skeleton::displayPose(skeleton, slot);
    engine::Group& group = *g->group;
    group.setVisible(true);
    group.setPosition(pose.x, pose.y);
    group.setRotation(pose.rotation);
    group.setScale(pose.xScale, pose.yScale);
    // The group carries the alpha and the image only the tint, with alpha 1; with the slot's alpha
    // in both it would be applied twice.
    group.setAlpha(pose.color.a);
    g->current->setFillColor(engine::Color{pose.color.r, pose.color.g, pose.color.b, 1});
  }
}

// The order matters: the state sets the bones' local pose, the world transform is worked out from
// it, and drawSlots() reads the result. The second isDestroyed() test stops the drawing when a
// callback in state.update() has destroyed the object.
void SkeletonObject::updateSkeleton(double seconds) {
  if (isDestroyed()) return;
  auto keep = shared_from_this();  // a completion may remove the object
  state.update(seconds);
  if (isDestroyed()) return;
  state.apply(skeleton);
  skeleton.updateWorldTransform();
  drawSlots();
}

bool SkeletonObject::update(double seconds) {
  // Returns false when the skeleton was not advanced. A hidden or culled object gets no time, so
  // its animation stands still and later goes on from the same place.
  if (!isVisible() || isDestroyed()) return false;
  const engine::Point origin = localToContent(0, 0);
  // Only the object's origin is tested, not the extent of its pictures; the margin of
  // cullingBounds() allows for parts that reach back onto the screen.
  if (!SkeletonObjectComponent::cullingBounds().contains(origin.x, origin.y)) return false;
  updateSkeleton(seconds);
  return true;
}

std::shared_ptr<engine::skeleton::TrackEntry> SkeletonObject::play(bool once, const std::string& animation) {
  auto entry = state.setAnimation(0, animation, !once);
  // Zero seconds: the first pose is drawn at once, without waiting for the next update() and even
  // where that would skip the object.
  updateSkeleton(0);
  return entry;
}

void SkeletonObject::setSkin(const std::string& name) {
  skeleton.setSkin(name);
  // Slots take their attachments from the new skin here; the transforms must follow before
  // drawing, as the pose has been reset.
  skeleton.setToSetupPose();
  skeleton.updateWorldTransform();
  drawSlots();
}

// Null for an unknown slot name and also for a slot that has not shown an attachment yet.
const ImageGroup* SkeletonObject::imageGroup(const std::string& slot) const {
  const int i = skeleton.data().findSlot(slot);
  return i < 0 ? nullptr : groups_[static_cast<std::size_t>(i)].get();
}

std::string SkeletonObjectComponent::imagePath(const engine::skeleton::RegionAttachment& attachment) {
  return "gfx/image/" + device().resolutionType + "/" + attachment.path + ".png";
}

std::shared_ptr<SkeletonObject> SkeletonObjectComponent::createSkeletonObject(const std::string& name,
                                                                             std::optional<double> scale,
                                                                             bool dontScaleWithDefaultValue) {
  Module& m = module();
  std::shared_ptr<const engine::skeleton::SkeletonData> data;
  // With caching on, objects of the same name share one copy of the data; with it off, each call
  // reads the file.
  if (m.caching) {
    if (auto it = m.cache.find(name); it != m.cache.end()) data = it->second;
  }
  auto& display = app().display();
  if (!data) {
    data = engine::skeleton::loadSkeletonData(display.resolve(kDataFolder + name + ".json").string());
    if (m.caching) m.cache[name] = data;
  }
  // A missing picture is an error in the shipped data: found now, not when the slot first shows it.
  for (const auto& skin : data->skins) {
    for (const auto& [key, region] : skin.attachments) {
      const std::string path = imagePath(region);
      std::error_code ec;
      // The error_code form does not throw, so a path that cannot be examined is reported with the
      // slot and attachment like a missing picture.
      if (!std::filesystem::is_regular_file(display.resolve(path), ec))
        throw engine::skeleton::SkeletonError("skeleton \"" + name + "\": slot \"" +
                                              data->slots[static_cast<std::size_t>(key.first)].name +
                                              "\", attachment \"" + key.second + "\": no image " + path);
    }
  }
  auto object = std::make_shared<SkeletonObject>(display.context(), data, scale, dontScaleWithDefaultValue);
  return object;
}

void SkeletonObjectComponent::startCacheJson() {
  module().cache.clear();
  module().caching = true;
}

// Drops only the cache's own shares of the data; whoever else holds a shared_ptr to it keeps it.
void SkeletonObjectComponent::stopAndClearCacheJson() {
  module().cache.clear();
  module().caching = false;
}

// Read when an image is made: existing images keep their size, while images that living objects
// make later use the new value.
void SkeletonObjectComponent::setDefaultScale(double scale) { module().defaultScale = scale; }
double SkeletonObjectComponent::defaultScale() { return module().defaultScale; }

engine::Bounds SkeletonObjectComponent::cullingBounds() {
  // The content area is the screen, so the screen's origin is 0.
  const double w = app().contentWidth(), h = app().contentHeight();
  // A fifth of the screen is added on each side: a width of 320 gives x from -64 to 384.
  return {-0.2 * w, -0.2 * h, 1.2 * w, 1.2 * h};
}

}  // namespace tintara
