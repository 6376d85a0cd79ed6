#pragma once
// Skeleton data: the stateless description of a skeleton (bones, slots, skins
// of region attachments, animations), read from the JSON skeleton format that
// the common 2D skeletal-animation editors export. Coordinates are the
// editors' own: y up, angles in degrees counter-clockwise.
//
// What is read: bones (parent, x, y, rotation, scale, shear, the "normal" and
// "onlyTranslation" inheritance), slots (bone, colour, setup attachment),
// skins in both the object form ({"default": {...}}) and the array form
// ([{"name": "default", "attachments": {...}}]), region attachments, and
// animations with rotate, translate, scale and shear timelines (also split
// into x and y), attachment timelines and slot colour timelines ("color",
// "rgba", "rgb", "alpha"), with linear, stepped and Bezier curves in either of
// the format's two curve notations. Anything else that would change the
// picture (meshes, constraints, draw-order keys) is refused with an error
// naming it, so a logo never silently draws wrong.
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Color.h"

namespace engine::skeleton {

// An error in skeleton data; the message names the skeleton and the culprit.
struct SkeletonError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

enum class Inherit { Normal, OnlyTranslation };

struct BoneData {
  std::string name;
  int parent = -1;  // index into SkeletonData::bones, -1 for the root
  double length = 0;
  double x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
  Inherit inherit = Inherit::Normal;
};

struct SlotData {
  std::string name;
  int bone = 0;
  Color color;
  std::optional<std::string> attachment;  // shown in the setup pose
};

struct RegionAttachment {
  std::string name;  // the attachment's name (the skin key unless it names itself)
  std::string path;  // the image it shows: its path, else its name
  double x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, width = 0, height = 0;
  Color color;
};

struct Skin {
  std::string name;
  // By slot index and the key the slot's attachment names use.
  std::map<std::pair<int, std::string>, RegionAttachment> attachments;
  const RegionAttachment* find(int slot, const std::string& key) const;
};

// One animated value of a bone or a slot.
enum class Channel { Rotate, X, Y, ScaleX, ScaleY, ShearX, ShearY, R, G, B, A };

// How a value goes from one key to the next. Bezier control points are in
// (seconds, value) space, between the two keys' own points.
struct Curve {
  enum class Kind { Linear, Stepped, Bezier };
  Kind kind = Kind::Linear;
  double cx1 = 0, cy1 = 0, cx2 = 0, cy2 = 0;
};

// Keys of one or more channels of one bone or slot.
struct CurveTimeline {
  int target = 0;  // bone index, or slot index for the colour channels
  std::vector<Channel> channels;
  std::vector<double> times;
  std::vector<double> values;  // times.size() x channels.size()
  std::vector<Curve> curves;   // the same shape: the curve from key i to key i + 1
  // The channel's value at `time`; nullopt before the first key.
  std::optional<double> value(std::size_t channel, double time) const;
};

struct AttachmentTimeline {
  int slot = 0;
  std::vector<double> times;
  std::vector<std::optional<std::string>> names;  // nullopt: no attachment
};

class Skeleton;

struct Animation {
  std::string name;
  double duration = 0;  // the time of its last key
  std::vector<CurveTimeline> curves;
  std::vector<AttachmentTimeline> attachments;
  // Poses the skeleton's bones and slots at `time` (keyed values only): bone
  // values are relative to the setup pose (rotation and translation added,
  // scale multiplied, shear added), colours and attachments absolute; before a
  // timeline's first key the setup value holds.
  void apply(Skeleton& skeleton, double time) const;
};

struct SkeletonData {
  std::string name;
  double x = 0, y = 0, width = 0, height = 0;  // bounds of the skeleton in every pose, if given
  std::vector<BoneData> bones;                 // parents before children
  std::vector<SlotData> slots;                 // in drawing order
  std::vector<Skin> skins;
  int defaultSkin = -1;  // index of "default", -1 when there is none
  std::map<std::string, Animation> animations;

  int findBone(const std::string& name) const;
  int findSlot(const std::string& name) const;
  const Skin* findSkin(const std::string& name) const;
  const Animation* findAnimation(const std::string& name) const;
};

// Reads a document; `name` stands for the skeleton in error messages.
// Throws SkeletonError naming the skeleton and the bone, slot, skin,
// attachment or timeline at fault.
std::shared_ptr<const SkeletonData> readSkeletonData(const nlohmann::json& document, const std::string& name);
// Reads a file (the skeleton takes the file's name without ".json").
std::shared_ptr<const SkeletonData> loadSkeletonData(const std::string& path);

// "rrggbbaa" or "rrggbb" to a colour; nullopt for anything else.
std::optional<Color> parseHexColor(const std::string& text);

}  // namespace engine::skeleton
