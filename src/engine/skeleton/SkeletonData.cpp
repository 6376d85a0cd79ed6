/*
 * Turns a JSON skeleton document into shared, read-only data and poses a live skeleton from it.
 * Loading goes from file to JSON to Reader, which reads bones, slots, skins and animations in that
 * order, because each section names things from earlier ones and those names become indices. A
 * document that breaks a rule ends in a SkeletonError, so no half-read skeleton is returned. At
 * play time Animation::apply samples its timelines through CurveTimeline::value and writes the
 * results into the Skeleton, using the indices and array shapes settled at load.
 */
#include "engine/skeleton/SkeletonData.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

#include "base/FileReader.h"
#include "engine/skeleton/Skeleton.h"

namespace engine::skeleton {

using nlohmann::json;

// The result points into the skin's own map, so it lives no longer than the skin; null means the
// skin has nothing under that key for that slot.
const RegionAttachment* Skin::find(int slot, const std::string& key) const {
  auto it = attachments.find({slot, key});
  return it == attachments.end() ? nullptr : &it->second;
}

// A linear scan over the bones present so far. The reader calls it while the list is still
// growing, to catch repeated names and to resolve parents.
int SkeletonData::findBone(const std::string& n) const {
  for (std::size_t i = 0; i < bones.size(); ++i)
    if (bones[i].name == n) return static_cast<int>(i);
  return -1;
}

int SkeletonData::findSlot(const std::string& n) const {
  for (std::size_t i = 0; i < slots.size(); ++i)
    if (slots[i].name == n) return static_cast<int>(i);
  return -1;
}

// The pointer goes into the skins vector, so adding a skin afterwards can invalidate it.
const Skin* SkeletonData::findSkin(const std::string& n) const {
  for (const Skin& s : skins)
    if (s.name == n) return &s;
  return nullptr;
}

const Animation* SkeletonData::findAnimation(const std::string& n) const {
  auto it = animations.find(n);
  return it == animations.end() ? nullptr : &it->second;
}

std::optional<Color> parseHexColor(const std::string& text) {
  // These two lengths give either three or four whole pairs of digits, so the loop below can't
  // read past the text.
  if (text.size() != 8 && text.size() != 6) return std::nullopt;
  // Starting at 1 makes a six-digit colour opaque: its loop fills three entries and leaves alpha
  // alone.
  double c[4] = {1, 1, 1, 1};
  for (std::size_t i = 0; i < text.size() / 2; ++i) {
    int v = 0;
    for (std::size_t k = 0; k < 2; ++k) {
      const char ch = text[i * 2 + k];
      int d;
      if (ch >= '0' && ch <= '9') d = ch - '0';
      else if (ch >= 'a' && ch <= 'f') d = ch - 'a' + 10;
      else if (ch >= 'A' && ch <= 'F') d = ch - 'A' + 10;
      else return std::nullopt;
      v = v * 16 + d;
    }
    // Maps 0..255 onto 0..1, so "ff" gives 1 and "80" gives 128 / 255, about 0.502.
    c[i] = v / 255.0;
  }
  return Color{c[0], c[1], c[2], c[3]};
}

namespace {

// Evaluates a cubic Bezier segment from (t0, v0) to (t1, v1) at time t.
double bezierAt(const Curve& c, double t0, double v0, double t1, double v1, double t) {
  // Control times are pulled into the segment, since one outside it could make the curve run
  // backwards in time and have several values at one t. The clamp needs t0 <= t1, which the
  // ordering check in readTimes provides.
  const double x1 = std::clamp(c.cx1, t0, t1), x2 = std::clamp(c.cx2, t0, t1);
  auto at = [](double p0, double p1, double p2, double p3, double s) {
    const double u = 1 - s;
    return u * u * u * p0 + 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s * p3;
  };
  // With its control times inside the segment the time is monotonic in s.
  double lo = 0, hi = 1;
  // Finds the curve parameter s whose time is t by bisection. Forty halvings narrow s to about
  // 1e-12, and the value cubic is then evaluated at that same s.
  for (int i = 0; i < 40; ++i) {
    const double mid = (lo + hi) / 2;
    if (at(t0, x1, x2, t1, mid) < t) lo = mid;
    else hi = mid;
  }
  return at(v0, c.cy1, c.cy2, v1, (lo + hi) / 2);
}

}  // namespace

// Values are stored key by key, so channel c of key i sits at i * n + c. With two channels, the
// second value of key 3 is at index 7. `channel` must be below channels.size().
std::optional<double> CurveTimeline::value(std::size_t channel, double time) const {
  const std::size_t n = channels.size();
  if (times.empty() || time < times.front()) return std::nullopt;
  // From the last key on, its value holds. Returning here also ensures that key i + 1 exists in
  // the code below.
  if (time >= times.back()) return values[(times.size() - 1) * n + channel];
  // The last key at or before `time`.
  const std::size_t i = static_cast<std::size_t>(std::upper_bound(times.begin(), times.end(), time) - times.begin()) - 1;
  const double t0 = times[i], t1 = times[i + 1];
  const double v0 = values[i * n + channel], v1 = values[(i + 1) * n + channel];
  const Curve& c = curves[i * n + channel];
  // Exactly on a key the stored value is returned as it is, without rounding from the bisection.
  if (time == t0) return v0;
  switch (c.kind) {
    case Curve::Kind::Stepped:
      return v0;
    case Curve::Kind::Linear:
      // Between (1 s, 10) and (3 s, 20), time 2 gives 10 + 10 * 1 / 2 = 15.
      return t1 > t0 ? v0 + (v1 - v0) * (time - t0) / (t1 - t0) : v1;
    case Curve::Kind::Bezier:
      return bezierAt(c, t0, v0, t1, v1, time);
  }
  return v0;
}

// Writes just the channels that have a timeline; the rest keep whatever the skeleton held before
// the call. Values are computed from the setup pose and not from the current one, so repeated
// calls don't add up, and if two timelines drive the same channel the later one replaces the
// earlier.
void Animation::apply(Skeleton& skeleton, double time) const {
  auto& bones = skeleton.bones();
  auto& slots = skeleton.slots();
  for (const CurveTimeline& tl : curves) {
    for (std::size_t c = 0; c < tl.channels.size(); ++c) {
      const Channel ch = tl.channels[c];
      const std::optional<double> v = tl.value(c, time);
      // Relies on the order of the Channel enum: R, G, B and A come last and belong to slots,
      // everything before them to bones. A new bone channel must go before R.
      if (ch >= Channel::R) {
        Slot& s = slots[static_cast<std::size_t>(tl.target)];
        const Color& setup = s.data->color;
        double& out = ch == Channel::R ? s.color.r : ch == Channel::G ? s.color.g : ch == Channel::B ? s.color.b : s.color.a;
        const double base = ch == Channel::R ? setup.r : ch == Channel::G ? setup.g : ch == Channel::B ? setup.b : setup.a;
        // Bezier control values may lie outside 0..1 and carry the curve past the range, so the
        // result is clamped.
        out = std::clamp(v.value_or(base), 0.0, 1.0);
        continue;
      }
      Bone& b = bones[static_cast<std::size_t>(tl.target)];
      const BoneData& d = *b.data;
      switch (ch) {
        // The fallbacks are the neutral elements: 0 for sums and 1 for products, so before the
        // first key the setup value comes out unchanged. A setup scale of 2 with a keyed 1.5 gives
        // 3.
        case Channel::Rotate: b.rotation = d.rotation + v.value_or(0); break;
        case Channel::X: b.x = d.x + v.value_or(0); break;
        case Channel::Y: b.y = d.y + v.value_or(0); break;
        case Channel::ScaleX: b.scaleX = d.scaleX * v.value_or(1); break;
        case Channel::ScaleY: b.scaleY = d.scaleY * v.value_or(1); break;
        case Channel::ShearX: b.shearX = d.shearX + v.value_or(0); break;
        case Channel::ShearY: b.shearY = d.shearY + v.value_or(0); break;
        default: break;
      }
    }
  }
  for (const AttachmentTimeline& tl : attachments) {
    const auto slot = static_cast<std::size_t>(tl.slot);
    // Sets the setup attachment again instead of skipping the slot, so that jumping back before
    // the first key undoes what a later key showed.
    if (tl.times.empty() || time < tl.times.front()) {
      skeleton.setAttachment(tl.slot, slots[slot].data->attachment);
      continue;
    }
    // Attachments don't blend: a name holds until the next key. With keys at 0 and 0.5, time 0.4
    // picks index 0 and time 0.5 picks index 1.
    const auto i = static_cast<std::size_t>(std::upper_bound(tl.times.begin(), tl.times.end(), time) - tl.times.begin()) - 1;
    skeleton.setAttachment(tl.slot, tl.names[i]);
  }
}

namespace {

// Describes one kind of bone timeline. The channels and members lists must have equal length and
// matching order, because values are read by member and later looked up by channel position.
struct TimelineKind {
  const char* name;
  std::vector<Channel> channels;
  std::vector<const char*> members;  // key members holding the values, one per channel
  double fallback;                   // a value left out of a key
};

// Returns a reference to one table built on first use. The lookup in readBoneTimelines takes begin
// and end from separate calls, which works because both refer to the same vector.
const std::vector<TimelineKind>& boneTimelineKinds() {
  static const std::vector<TimelineKind> kinds = {
      {"rotate", {Channel::Rotate}, {"value"}, 0},
      {"translate", {Channel::X, Channel::Y}, {"x", "y"}, 0},
      {"translatex", {Channel::X}, {"value"}, 0},
      {"translatey", {Channel::Y}, {"value"}, 0},
      {"scale", {Channel::ScaleX, Channel::ScaleY}, {"x", "y"}, 1},
      {"scalex", {Channel::ScaleX}, {"value"}, 1},
      {"scaley", {Channel::ScaleY}, {"value"}, 1},
      {"shear", {Channel::ShearX, Channel::ShearY}, {"x", "y"}, 0},
      {"shearx", {Channel::ShearX}, {"value"}, 0},
      {"sheary", {Channel::ShearY}, {"value"}, 0},
  };
  return kinds;
}

// Reads one document, checking each part before storing it. The private read methods append to the
// SkeletonData that read() creates and depend on the sections already in it.
class Reader {
 public:
  explicit Reader(std::string name) : name_(std::move(name)) {}

  // Throws and does not return, so callers go on to use a pointer, an optional or an index right
  // after their check without an else branch.
  [[noreturn]] void fail(const std::string& what) const {
    throw SkeletonError("skeleton \"" + name_ + "\": " + what);
  }

  // A missing member and a null one both give the fallback, while a member of the wrong type is an
  // error and is not replaced.
  double number(const json& obj, const char* key, double fallback, const std::string& where) const {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return fallback;
    if (!it->is_number()) fail(where + ": \"" + key + "\" is not a number");
    const double v = it->get<double>();
    // JSON text can't write NaN or infinity, but a document built in memory can hold them. A NaN
    // would slip through the comparison that keeps key times in order.
    if (!std::isfinite(v)) fail(where + ": \"" + key + "\" is not a finite number");
    return v;
  }

  std::optional<std::string> text(const json& obj, const char* key, const std::string& where) const {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return std::nullopt;
    if (!it->is_string()) fail(where + ": \"" + key + "\" is not a text");
    return it->get<std::string>();
  }

  Color color(const json& obj, const char* key, const std::string& where) const {
    const auto t = text(obj, key, where);
    // A missing colour gives Color's own default, whereas a malformed one is an error.
    if (!t) return {};
    const auto c = parseHexColor(*t);
    if (!c) fail(where + ": colour \"" + *t + "\" is not rrggbbaa hexadecimal");
    return *c;
  }

  // Returns a reference into `parent` or to the shared empty object, so a loop over the result
  // needs no copy, but the document must outlive its use.
  const json& objectOrEmpty(const json& parent, const char* key, const std::string& where) const {
    static const json empty = json::object();
    auto it = parent.find(key);
    if (it == parent.end() || it->is_null()) return empty;
    if (!it->is_object()) fail(where + ": \"" + key + "\" is not an object");
    return *it;
  }

  // An empty list or object passes, as it changes nothing in the picture; "ik": [] is accepted and
  // "ik": [{...}] is refused.
  void refuseNonEmpty(const json& parent, const char* key, const std::string& where, const char* what) const {
    auto it = parent.find(key);
    if (it != parent.end() && !it->is_null() && !it->empty())
      fail(where + " has " + what + " (\"" + key + "\"), which this runtime does not draw");
  }

  std::shared_ptr<SkeletonData> read(const json& doc) {
    if (!doc.is_object()) fail("the document is not a JSON object");
    auto data = std::make_shared<SkeletonData>();
    data->name = name_;
    const json& sk = objectOrEmpty(doc, "skeleton", "the document");
    data->x = number(sk, "x", 0, "skeleton");
    data->y = number(sk, "y", 0, "skeleton");
    data->width = number(sk, "width", 0, "skeleton");
    data->height = number(sk, "height", 0, "skeleton");
    for (const char* c : {"ik", "transform", "path", "physics"}) refuseNonEmpty(doc, c, "the document", "constraints");
    // Must be settled before the animations are read, since rotate timelines may consult it.
    oldNotation_ = usesOldNotation(doc);
    readBones(doc, *data);
    readSlots(doc, *data);
    readSkins(doc, *data);
    checkSetupAttachments(*data);
    readAnimations(doc, *data);
    return data;
  }

 private:
  // The format's older generation writes rotate keys as "angle", slot colours as
  // "color" timelines and curves as normalised numbers; it also takes rotations
  // between keys the short way round.
  static bool usesOldNotation(const json& doc) {
    auto anims = doc.find("animations");
    if (anims == doc.end() || !anims->is_object()) return false;
    for (const auto& [_, anim] : anims->items()) {
      // Malformed parts are passed over here, because the animation readers meet them later and
      // report them with their names.
      if (!anim.is_object()) continue;
      if (auto s = anim.find("slots"); s != anim.end() && s->is_object())
        for (const auto& [__, tls] : s->items())
          if (tls.is_object() && tls.contains("color")) return true;
      if (auto b = anim.find("bones"); b != anim.end() && b->is_object())
        for (const auto& [__, tls] : b->items()) {
          if (!tls.is_object()) continue;
          for (const auto& [kind, keys] : tls.items()) {
            if (!keys.is_array()) continue;
            for (const json& k : keys) {
              if (!k.is_object()) continue;
              // One such key anywhere marks the whole document. The contains() test has to come
              // before k["curve"], as indexing a const object by a missing key is undefined.
              if ((kind == "rotate" && k.contains("angle")) || k.contains("c2") || (k.contains("curve") && k["curve"].is_number()))
                return true;
            }
          }
        }
    }
    return false;
  }

  // Appends bones in document order, so a bone's index is its position in the list. At least one
  // bone is required.
  void readBones(const json& doc, SkeletonData& data) {
    auto it = doc.find("bones");
    if (it == doc.end() || !it->is_array() || it->empty()) fail("there are no bones");
    for (const json& b : *it) {
      if (!b.is_object()) fail("a bone is not an object");
      const auto name = text(b, "name", "a bone");
      if (!name || name->empty()) fail("a bone has no name");
      const std::string where = "bone \"" + *name + "\"";
      if (data.findBone(*name) >= 0) fail(where + " is named twice");
      BoneData bone;
      bone.name = *name;
      if (const auto parent = text(b, "parent", where)) {
        // The current bone has not been added yet, so a bone that names itself or a later one as
        // parent gets -1 and fails. This keeps parents before children and rules out cycles.
        bone.parent = data.findBone(*parent);
        if (bone.parent < 0) fail(where + " names the parent \"" + *parent + "\", which no bone before it has");
      } else if (!data.bones.empty()) {
        fail(where + " has no parent; only the first bone (the root) may have none");
      }
      bone.length = number(b, "length", 0, where);
      bone.x = number(b, "x", 0, where);
      bone.y = number(b, "y", 0, where);
      bone.rotation = number(b, "rotation", 0, where);
      bone.scaleX = number(b, "scaleX", 1, where);
      bone.scaleY = number(b, "scaleY", 1, where);
      bone.shearX = number(b, "shearX", 0, where);
      bone.shearY = number(b, "shearY", 0, where);
      std::string inherit = "normal";
      // Both member names are accepted for the inheritance mode; when a bone has both, "inherit"
      // wins because it is read second.
      if (auto t = text(b, "transform", where)) inherit = *t;
      if (auto t = text(b, "inherit", where)) inherit = *t;
      if (inherit == "normal") bone.inherit = Inherit::Normal;
      else if (inherit == "onlyTranslation") bone.inherit = Inherit::OnlyTranslation;
      else fail(where + " inherits \"" + inherit + "\"; only \"normal\" and \"onlyTranslation\" are drawn");
      data.bones.push_back(std::move(bone));
    }
  }

  // The list is optional, but each slot in it needs a unique name and an existing bone. Its order
  // is kept, as slot indices are used by skins and timelines.
  void readSlots(const json& doc, SkeletonData& data) {
    auto it = doc.find("slots");
    if (it == doc.end() || it->is_null()) return;
    if (!it->is_array()) fail("\"slots\" is not a list");
    for (const json& s : *it) {
      if (!s.is_object()) fail("a slot is not an object");
      const auto name = text(s, "name", "a slot");
      if (!name || name->empty()) fail("a slot has no name");
      const std::string where = "slot \"" + *name + "\"";
      if (data.findSlot(*name) >= 0) fail(where + " is named twice");
      SlotData slot;
      slot.name = *name;
      const auto bone = text(s, "bone", where);
      if (!bone) fail(where + " names no bone");
      slot.bone = data.findBone(*bone);
      if (slot.bone < 0) fail(where + " names the bone \"" + *bone + "\", which does not exist");
      slot.color = color(s, "color", where);
      if (s.contains("dark")) fail(where + " has a dark colour (two-colour tint), which this runtime does not draw");
      if (const auto blend = text(s, "blend", where); blend && *blend != "normal")
        fail(where + " blends \"" + *blend + "\"; only \"normal\" is drawn");
      // Whether this attachment exists can't be checked yet, because the skins are read
      // afterwards; checkSetupAttachments does it.
      slot.attachment = text(s, "attachment", where);
      data.slots.push_back(std::move(slot));
    }
  }

  // Serves both forms of the skins section: `slots` maps slot names to objects of attachments. A
  // skin with no entries is still added.
  void readSkin(const std::string& skinName, const json& slots, SkeletonData& data) {
    const std::string where = "skin \"" + skinName + "\"";
    if (data.findSkin(skinName)) fail(where + " is named twice");
    if (!slots.is_object()) fail(where + " is not an object of slots");
    Skin skin;
    skin.name = skinName;
    for (const auto& [slotName, attachments] : slots.items()) {
      const int slot = data.findSlot(slotName);
      if (slot < 0) fail(where + " names the slot \"" + slotName + "\", which does not exist");
      if (!attachments.is_object()) fail(where + ", slot \"" + slotName + "\": not an object of attachments");
      for (const auto& [key, a] : attachments.items()) {
        const std::string at = where + ", slot \"" + slotName + "\", attachment \"" + key + "\"";
        if (!a.is_object()) fail(at + ": not an object");
        const std::string type = text(a, "type", at).value_or("region");
        if (type != "region") fail(at + " is of type \"" + type + "\"; only region attachments are drawn");
        RegionAttachment r;
        // The name has to be set before the path, which falls back to it. Key "arm" with name
        // "arm2" and no path gives the path "arm2"; with neither member both are "arm".
        r.name = text(a, "name", at).value_or(key);
        r.path = text(a, "path", at).value_or(r.name);
        r.x = number(a, "x", 0, at);
        r.y = number(a, "y", 0, at);
        r.rotation = number(a, "rotation", 0, at);
        r.scaleX = number(a, "scaleX", 1, at);
        r.scaleY = number(a, "scaleY", 1, at);
        r.width = number(a, "width", 32, at);
        r.height = number(a, "height", 32, at);
        r.color = color(a, "color", at);
        // Stored under the key and not under r.name, since slots and attachment timelines refer to
        // attachments by key.
        skin.attachments.emplace(std::make_pair(slot, key), std::move(r));
      }
    }
    data.skins.push_back(std::move(skin));
  }

  void readSkins(const json& doc, SkeletonData& data) {
    auto it = doc.find("skins");
    if (it == doc.end() || it->is_null()) return;
    if (it->is_object()) {
      for (const auto& [skinName, slots] : it->items()) readSkin(skinName, slots, data);
    } else if (it->is_array()) {
      for (const json& s : *it) {
        if (!s.is_object()) fail("a skin is not an object");
        const auto skinName = text(s, "name", "a skin");
        if (!skinName) fail("a skin has no name");
        // Just the list form can be checked for constraints here: in the object form a skin's
        // members are slot names.
        for (const char* c : {"ik", "transform", "path", "physics"})
          refuseNonEmpty(s, c, "skin \"" + *skinName + "\"", "constraints");
        readSkin(*skinName, objectOrEmpty(s, "attachments", "skin \"" + *skinName + "\""), data);
      }
    } else {
      fail("\"skins\" is neither an object nor a list");
    }
    // Looked up once all skins are in place, so "default" need not come first; defaultSkin stays
    // -1 when no skin has that name.
    for (std::size_t i = 0; i < data.skins.size(); ++i)
      if (data.skins[i].name == "default") data.defaultSkin = static_cast<int>(i);
  }

  // One skin with the key is enough, so an attachment that passes may still be absent from a
  // particular skin.
  bool anySkinHas(const SkeletonData& data, int slot, const std::string& key) const {
    return std::any_of(data.skins.begin(), data.skins.end(), [&](const Skin& s) { return s.find(slot, key) != nullptr; });
  }

  // Rejects a setup attachment that no skin could supply; a slot without one passes.
  void checkSetupAttachments(const SkeletonData& data) const {
    for (std::size_t i = 0; i < data.slots.size(); ++i) {
      const SlotData& s = data.slots[i];
      if (s.attachment && !anySkinHas(data, static_cast<int>(i), *s.attachment))
        fail("slot \"" + s.name + "\" shows the attachment \"" + *s.attachment + "\", which no skin has for it");
    }
  }

  // Also establishes that `keys` is a list of objects, which the callers' loops rely on, so it
  // must run before them.
  std::vector<double> readTimes(const json& keys, const std::string& where) const {
    if (!keys.is_array()) fail(where + " is not a list of keys");
    std::vector<double> times;
    for (const json& k : keys) {
      if (!k.is_object()) fail(where + ": a key is not an object");
      // A key without a time counts as 0. That suits a first key, but after a key at 0.5 it fails
      // as going backwards.
      const double t = number(k, "time", 0, where);
      // Equal times are allowed and make a jump in value. The order itself is required by the
      // binary searches at play time and by the clamp in bezierAt.
      if (!times.empty() && t < times.back()) fail(where + ": key times go backwards at " + std::to_string(t));
      times.push_back(t);
    }
    return times;
  }

  // The curves from each key to the next, per channel.
  void readCurves(const json& keys, CurveTimeline& tl, bool normalised, const std::string& where) const {
    // The timeline's channels, times and values must be filled in already, because normalised
    // curves are scaled by the values at both ends.
    const std::size_t n = tl.channels.size();
    // Each entry starts as linear, so a key with no curve needs no more work, and `curves` keeps
    // the same indexing as `values`.
    tl.curves.assign(tl.times.size() * n, Curve{});
    // The last key has no segment after it, so a curve given there is not read. Writing i + 1 on
    // the left avoids the wrap-around of size() - 1 on an empty list.
    for (std::size_t i = 0; i + 1 < tl.times.size(); ++i) {
      const json& k = keys[i];
      auto it = k.find("curve");
      if (it == k.end() || it->is_null()) continue;
      const std::string at = where + ", key " + std::to_string(i + 1);
      const double t0 = tl.times[i], t1 = tl.times[i + 1];
      // Turns fractions of the segment into seconds and values, with the same fractions for each
      // channel. From (1 s, 10) to (3 s, 20), the point (0.25, 0.5) becomes (1.5 s, 15).
      auto setNormalised = [&](double x1, double y1, double x2, double y2) {
        for (std::size_t c = 0; c < n; ++c) {
          const double v0 = tl.values[i * n + c], v1 = tl.values[(i + 1) * n + c];
          tl.curves[i * n + c] = {Curve::Kind::Bezier, t0 + x1 * (t1 - t0), v0 + y1 * (v1 - v0), t0 + x2 * (t1 - t0),
                                  v0 + y2 * (v1 - v0)};
        }
      };
      if (it->is_string()) {
        const std::string s = it->get<std::string>();
        if (s == "stepped") {
          for (std::size_t c = 0; c < n; ++c) tl.curves[i * n + c].kind = Curve::Kind::Stepped;
        } else if (s != "linear") {
          fail(at + ": unknown curve \"" + s + "\"");
        }
      } else if (it->is_number()) {
        // In this notation the first number is the curve member itself and the other three are its
        // siblings c2 to c4, with (1, 1) as the default second point.
        setNormalised(it->get<double>(), number(k, "c2", 0, at), number(k, "c3", 1, at), number(k, "c4", 1, at));
      } else if (it->is_array()) {
        for (const json& v : *it)
          if (!v.is_number()) fail(at + ": a curve holds something that is not a number");
        // The elements are checked first so that a bad one is reported as a SkeletonError and not
        // as the JSON library's own exception.
        const std::vector<double> p = it->get<std::vector<double>>();
        // Four numbers are ambiguous for a single channel, where they may be fractions or one
        // absolute curve, so `normalised` decides. With two channels, four numbers are shared
        // fractions and eight are absolute points, four per channel.
        if (p.size() == 4 && (n > 1 || normalised)) {
          setNormalised(p[0], p[1], p[2], p[3]);
        } else if (p.size() == 4 * n) {
          for (std::size_t c = 0; c < n; ++c)
            tl.curves[i * n + c] = {Curve::Kind::Bezier, p[4 * c], p[4 * c + 1], p[4 * c + 2], p[4 * c + 3]};
        } else {
          fail(at + ": a curve of " + std::to_string(p.size()) + " numbers for " + std::to_string(n) + " values");
        }
      } else {
        fail(at + ": a curve is neither \"stepped\", a number nor a list");
      }
    }
  }

  // Converts the timelines of one bone. Within each, times come first, then values, then curves,
  // as each step uses the one before.
  void readBoneTimelines(const std::string& boneName, const json& tls, int bone, Animation& anim) {
    const std::string where = "animation \"" + anim.name + "\", bone \"" + boneName + "\"";
    if (!tls.is_object()) fail(where + " is not an object of timelines");
    for (const auto& [kindName, keys] : tls.items()) {
      const std::string at = where + ", timeline \"" + kindName + "\"";
      // The init-capture gives the lambda its own name for kindName, because C++17 does not let a
      // lambda capture a structured binding directly.
      auto kind = std::find_if(boneTimelineKinds().begin(), boneTimelineKinds().end(),
                               [&name = kindName](const TimelineKind& k) { return name == k.name; });
      if (kind == boneTimelineKinds().end()) fail(at + " is of a kind this runtime does not play");
      CurveTimeline tl;
      tl.target = bone;
      tl.channels = kind->channels;
      tl.times = readTimes(keys, at);
      bool normalised = false;
      const bool rotate = kind->channels.front() == Channel::Rotate;
      if (rotate) {
        // "angle" keys are the older notation; without either member the document's notation decides.
        bool hasAngle = false, hasValue = false;
        // The whole list is scanned before deciding, because a key at rotation 0 may leave its
        // value out and so show neither notation by itself.
        for (const json& k : keys) hasAngle |= k.contains("angle"), hasValue |= k.contains("value");
        normalised = hasAngle || (!hasValue && oldNotation_);
      }
      // Keys on the outside and members on the inside give the key-by-key layout that value() and
      // readCurves index into.
      for (const json& k : keys)
        for (const char* m : kind->members)
          tl.values.push_back(number(k, rotate && k.contains("angle") ? "angle" : m, kind->fallback, at));
      // Each key builds on the already adjusted one before it: 350, 10, 20 becomes 350, 370, 380,
      // since remainder(-340, 360) is 20 and remainder(-350, 360) is 10. This must precede
      // readCurves, or the curves would be scaled to the long way round.
      if (rotate && normalised) {
        // The older notation turns the short way from one key to the next.
        for (std::size_t i = 1; i < tl.values.size(); ++i)
          tl.values[i] = tl.values[i - 1] + std::remainder(tl.values[i] - tl.values[i - 1], 360.0);
      }
      readCurves(keys, tl, normalised, at);
      // The duration is the latest key over all timelines of the animation. An empty list of keys
      // is accepted; it adds no time and leaves its channels at the setup value.
      if (!tl.times.empty()) anim.duration = std::max(anim.duration, tl.times.back());
      anim.curves.push_back(std::move(tl));
    }
  }

  // Handles attachment and colour timelines of one slot. It needs the finished skins in `data` to
  // check attachment names.
  void readSlotTimelines(const SkeletonData& data, const std::string& slotName, const json& tls, int slot, Animation& anim) {
    const std::string where = "animation \"" + anim.name + "\", slot \"" + slotName + "\"";
    if (!tls.is_object()) fail(where + " is not an object of timelines");
    for (const auto& [kindName, keys] : tls.items()) {
      const std::string at = where + ", timeline \"" + kindName + "\"";
      const std::vector<double> times = readTimes(keys, at);
      if (!times.empty()) anim.duration = std::max(anim.duration, times.back());
      if (kindName == "attachment") {
        AttachmentTimeline tl;
        tl.slot = slot;
        tl.times = times;
        for (const json& k : keys) {
          // A missing or null name is kept as nullopt and marks a key that shows nothing.
          auto key = text(k, "name", at);
          if (key && !anySkinHas(data, slot, *key))
            fail(at + " shows the attachment \"" + *key + "\", which no skin has for the slot");
          // Added for nullopt too, so that names[i] keeps belonging to times[i].
          tl.names.push_back(std::move(key));
        }
        anim.attachments.push_back(std::move(tl));
        continue;
      }
      CurveTimeline tl;
      tl.target = slot;
      tl.times = times;
      if (kindName == "color" || kindName == "rgba" || kindName == "rgb") {
        tl.channels = {Channel::R, Channel::G, Channel::B};
        if (kindName != "rgb") tl.channels.push_back(Channel::A);
        for (const json& k : keys) {
          const Color c = color(k, "color", at);
          // Pushes a full colour and then drops alpha for "rgb", so the row length matches the
          // three or four channels set above.
          for (double v : {c.r, c.g, c.b, c.a}) tl.values.push_back(v);
          if (kindName == "rgb") tl.values.pop_back();
        }
      } else if (kindName == "alpha") {
        tl.channels = {Channel::A};
        for (const json& k : keys) tl.values.push_back(number(k, "value", 1, at));
      } else {
        fail(at + " is of a kind this runtime does not play");
      }
      // The flag matters for single-channel timelines, so a four-number curve on "alpha" is read
      // as seconds and values. With three or four channels, four numbers are taken as fractions
      // whatever the flag says.
      readCurves(keys, tl, kindName == "color", at);
      anim.curves.push_back(std::move(tl));
    }
  }

  // The section is optional. An animation without any keys is still stored, with a duration of 0.
  void readAnimations(const json& doc, SkeletonData& data) {
    const json& anims = objectOrEmpty(doc, "animations", "the document");
    for (const auto& [animName, a] : anims.items()) {
      const std::string where = "animation \"" + animName + "\"";
      if (!a.is_object()) fail(where + " is not an object");
      Animation anim;
      anim.name = animName;
      // These sections would alter the picture in ways the timelines here can't express, so keys
      // in them are an error, while empty sections pass.
      for (const char* section : {"drawOrder", "draworder", "deform", "attachments", "ik", "transform", "path", "physics"})
        refuseNonEmpty(a, section, where, "keys");
      // The names are resolved to indices here, once, so that playing an animation needs no search
      // by name.
      for (const auto& [boneName, tls] : objectOrEmpty(a, "bones", where).items()) {
        const int bone = data.findBone(boneName);
        if (bone < 0) fail(where + " animates the bone \"" + boneName + "\", which does not exist");
        readBoneTimelines(boneName, tls, bone, anim);
      }
      for (const auto& [slotName, tls] : objectOrEmpty(a, "slots", where).items()) {
        const int slot = data.findSlot(slotName);
        if (slot < 0) fail(where + " animates the slot \"" + slotName + "\", which does not exist");
        readSlotTimelines(data, slotName, tls, slot, anim);
      }
      data.animations.emplace(animName, std::move(anim));
    }
  }

  std::string name_;
  // Consulted just for rotate timelines whose keys hold neither "angle" nor "value".
  bool oldNotation_ = false;
};

}  // namespace

// The result holds its own copies of names and numbers, so the document may be dropped afterwards.
std::shared_ptr<const SkeletonData> readSkeletonData(const json& document, const std::string& name) {
  return Reader(name).read(document);
}

std::shared_ptr<const SkeletonData> loadSkeletonData(const std::string& path) {
  // stem() drops the folder and the last extension: "ui/logo.json" gives "logo".
  const std::string name = std::filesystem::path(path).stem().string();
  const FileRead file = readFile(path, FileKind::Resource);
  if (!file.ok()) throw SkeletonError("skeleton \"" + name + "\": can not read " + file.error);
  // The last argument turns off parse exceptions; bad text gives a discarded value instead, which
  // is then reported as a SkeletonError like the other failures.
  json doc = json::parse(file.bytes, nullptr, false);
  if (doc.is_discarded()) throw SkeletonError("skeleton \"" + name + "\": " + path + " is not valid JSON");
  return readSkeletonData(doc, name);
}

}  // namespace engine::skeleton
