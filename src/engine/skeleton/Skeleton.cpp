/*
 * Builds bones and slots in the data's order, so an index into the data also fits here, then turns
 * local bone values into world transforms and those into display poses. A change to a bone's local
 * values or to the root's x and y reaches displayPose() only through updateWorldTransform().
 * Bones, slots and the skin point into the data, which data_ keeps alive.
 */
#include "engine/skeleton/Skeleton.h"

#include <cmath>

namespace engine::skeleton {

namespace {
constexpr double kDegrees = M_PI / 180.0;
}

Affine Bone::localTransform() const {
  // The x axis turns by rotation + shearX, the y axis by rotation + 90 + shearY.
  const double rx = (rotation + shearX) * kDegrees, ry = (rotation + shearY) * kDegrees;
  // The y axis needs no added 90 degrees, since cos(r + 90) is -sin(r) and sin(r + 90) is cos(r).
  // Rotation 90 with scaleX 2 gives an x axis of (0, 2).
  return {std::cos(rx) * scaleX, std::sin(rx) * scaleX, -std::sin(ry) * scaleY, std::cos(ry) * scaleY, x, y};
}

Skeleton::Skeleton(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {
  bones_.reserve(data_->bones.size());
  for (const BoneData& b : data_->bones) {
    Bone bone;
    bone.data = &b;
    bone.parent = b.parent;
    bones_.push_back(bone);
  }
  slots_.reserve(data_->slots.size());
  for (const SlotData& s : data_->slots) {
    Slot slot;
    slot.data = &s;
    slot.bone = s.bone;
    slots_.push_back(slot);
  }
  if (data_->defaultSkin >= 0) skin_ = &data_->skins[static_cast<std::size_t>(data_->defaultSkin)];
  setToSetupPose();
  updateWorldTransform();
}

Bone* Skeleton::findBone(const std::string& name) {
  const int i = data_->findBone(name);
  return i < 0 ? nullptr : &bones_[static_cast<std::size_t>(i)];
}

Slot* Skeleton::findSlot(const std::string& name) {
  const int i = data_->findSlot(name);
  return i < 0 ? nullptr : &slots_[static_cast<std::size_t>(i)];
}

void Skeleton::setToSetupPose() {
  setBonesToSetupPose();
  setSlotsToSetupPose();
}

void Skeleton::setBonesToSetupPose() {
  for (Bone& b : bones_) {
    const BoneData& d = *b.data;
    b.x = d.x, b.y = d.y, b.rotation = d.rotation;
    b.scaleX = d.scaleX, b.scaleY = d.scaleY, b.shearX = d.shearX, b.shearY = d.shearY;
  }
}

void Skeleton::setSlotsToSetupPose() {
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    slots_[i].color = slots_[i].data->color;
    // Looked up by key on each reset, so the picture comes from the skin set at that moment. A
    // slot without a setup key shows nothing.
    const auto& key = slots_[i].data->attachment;
    slots_[i].attachment = key ? getAttachment(static_cast<int>(i), *key) : nullptr;
  }
}

void Skeleton::setSkin(const std::string& name) {
  const Skin* s = data_->findSkin(name);
  // Thrown before skin_ changes, so an unknown name leaves the current skin in place.
  if (!s) throw SkeletonError("skeleton \"" + data_->name + "\" has no skin \"" + name + "\"");
  skin_ = s;
}

const RegionAttachment* Skeleton::getAttachment(int slot, const std::string& key) const {
  if (skin_)
    if (const RegionAttachment* a = skin_->find(slot, key)) return a;
  if (data_->defaultSkin >= 0) return data_->skins[static_cast<std::size_t>(data_->defaultSkin)].find(slot, key);
  return nullptr;
}

void Skeleton::setAttachment(int slot, const std::optional<std::string>& key) {
  // A key the current skin (and the default one) lacks shows nothing, as the format has it.
  slots_.at(static_cast<std::size_t>(slot)).attachment = key ? getAttachment(slot, *key) : nullptr;
}

void Skeleton::updateWorldTransform() {
  const Affine root = Affine::translation(x, y);
  // One pass is enough only if parents stand before their children in the data; a child placed
  // earlier would read its parent's transform from the previous call.
  for (Bone& b : bones_) {
    const Affine local = b.localTransform();
    const Affine& parent = b.parent < 0 ? root : bones_[static_cast<std::size_t>(b.parent)].world;
    if (b.data->inherit == Inherit::OnlyTranslation) {
      // The parent moves the bone but does not turn or scale its axes. Under a parent turned by 90
      // degrees, a bone at x 10 sits 10 above it and keeps its own rotation.
      const Point at = parent.apply(b.x, b.y);
      b.world = {local.a, local.b, local.c, local.d, at.x, at.y};
    } else {
      b.world = parent * local;
    }
  }
}

Affine regionWorld(const Skeleton& skeleton, const Slot& slot) {
  const Bone& bone = skeleton.bones()[static_cast<std::size_t>(slot.bone)];
  if (!slot.attachment) return bone.world;
  const RegionAttachment& r = *slot.attachment;
  // The right-hand factor applies first: the picture is placed in bone space, then carried along
  // by the bone.
  return bone.world * Affine::make(r.x, r.y, r.rotation, r.scaleX, r.scaleY);
}

// Flips y on both the input and the output side, so a turn of 30 becomes -30 and flipping twice
// gives the original back.
Affine flipY(const Affine& m) { return {m.a, -m.b, -m.c, m.d, m.tx, -m.ty}; }

DisplayPose displayPose(const Skeleton& skeleton, const Slot& slot) {
  DisplayPose pose;
  pose.attachment = slot.attachment;
  const Color& a = slot.attachment ? slot.attachment->color : Color{};
  pose.color = {slot.color.r * a.r, slot.color.g * a.g, slot.color.b * a.b, slot.color.a * a.a};
  const Affine m = flipY(regionWorld(skeleton, slot));
  pose.x = m.tx;
  pose.y = m.ty;
  // A length is never negative, so mirroring shows up in yScale through the determinant. With a =
  // -2 and d = 3, xScale is 2, the rotation a half turn and yScale -6 / 2 = -3.
  pose.xScale = std::hypot(m.a, m.b);
  pose.rotation = pose.xScale > 0 ? std::atan2(m.b, m.a) / kDegrees : 0;
  // An x axis of zero length has no angle and cannot be divided by, so yScale falls back to the y
  // axis's length.
  pose.yScale = pose.xScale > 0 ? m.determinant() / pose.xScale : std::hypot(m.c, m.d);
  return pose;
}

}  // namespace engine::skeleton
