#pragma once
// A skeleton: the posable instance of skeleton data. Bones carry their local
// values and, after updateWorldTransform, their world transform; slots carry
// the colour and attachment shown. All in the data's own space (y up,
// counter-clockwise); displayPose converts a slot for the display tree.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Color.h"
#include "engine/Geometry.h"
#include "engine/skeleton/SkeletonData.h"

namespace engine::skeleton {

struct Bone {
  const BoneData* data = nullptr;
  int parent = -1;
  double x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
  Affine world;  // bone space -> skeleton space
  // The transform of the local values alone (translate, rotate with shear, scale).
  Affine localTransform() const;
};

struct Slot {
  const SlotData* data = nullptr;
  int bone = 0;
  Color color;
  const RegionAttachment* attachment = nullptr;  // null: nothing shown
};

class Skeleton {
 public:
  explicit Skeleton(std::shared_ptr<const SkeletonData> data);

  const SkeletonData& data() const { return *data_; }
  const std::shared_ptr<const SkeletonData>& dataPtr() const { return data_; }
  std::vector<Bone>& bones() { return bones_; }
  const std::vector<Bone>& bones() const { return bones_; }
  std::vector<Slot>& slots() { return slots_; }
  const std::vector<Slot>& slots() const { return slots_; }
  Bone* findBone(const std::string& name);
  Slot* findSlot(const std::string& name);

  void setToSetupPose();
  void setBonesToSetupPose();
  void setSlotsToSetupPose();
  // Throws SkeletonError for a skin the data does not have. The shown
  // attachments are not changed (setToSetupPose shows the new skin's).
  void setSkin(const std::string& name);
  const Skin* skin() const { return skin_; }
  // The slot's attachment by key: in the current skin, else in the default skin.
  const RegionAttachment* getAttachment(int slot, const std::string& key) const;
  // nullopt, or a key neither the current nor the default skin has, hides the slot's attachment.
  void setAttachment(int slot, const std::optional<std::string>& key);

  // Where the root sits in the skeleton's space.
  double x = 0, y = 0;
  // Computes every bone's world transform from the local values, parents first.
  void updateWorldTransform();

 private:
  std::shared_ptr<const SkeletonData> data_;
  std::vector<Bone> bones_;
  std::vector<Slot> slots_;
  const Skin* skin_ = nullptr;
};

// A slot's picture as the display tree wants it: y down, angles clockwise.
struct DisplayPose {
  const RegionAttachment* attachment = nullptr;  // null: hide it
  double x = 0, y = 0;
  double rotation = 0;  // degrees, clockwise on screen
  double xScale = 1, yScale = 1;
  Color color;  // the slot's colour times the attachment's
};

// The y-up transform of a region's picture centre, in skeleton space.
Affine regionWorld(const Skeleton& skeleton, const Slot& slot);
// The same flipped to y down and split into position, clockwise rotation and
// scale (a shear that leaves the picture's axes askew cannot be drawn and is
// dropped: the x axis and the area are kept).
DisplayPose displayPose(const Skeleton& skeleton, const Slot& slot);
// y up <-> y down: the same transform seen with the y axis flipped.
Affine flipY(const Affine& m);

}  // namespace engine::skeleton
