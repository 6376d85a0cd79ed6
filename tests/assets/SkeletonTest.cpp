// Checks of the logo skeleton: its structure as res/skeleton/README.md describes it, its
// animation's keys, and what the animation shows when its poses are worked out by the
// documented rules (the name "Quillon" written, readable, inside the logo's box).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "assets/LayoutTestSupport.h"
#include "engine/anim/Easing.h"

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

using tintara::assettest::resDir;
using tintara::assettest::sourceDir;

json readSkeleton() {
  std::ifstream in(resDir() / "skeleton" / "logo_quillon_skeleton.json");
  if (!in) {
    ADD_FAILURE() << "no logo skeleton in " << resDir();
    return json::object();
  }
  return json::parse(in);
}

// 2 x 3 affine transform of screen-like coordinates (y down, angles clockwise).
struct Affine {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;  // x' = a x + c y + tx, y' = b x + d y + ty
  static Affine local(double x, double y, double degrees, double sx, double sy) {
    const double r = degrees * M_PI / 180, cs = std::cos(r), sn = std::sin(r);
    return {cs * sx, sn * sx, -sn * sy, cs * sy, x, y};
  }
  Affine operator*(const Affine& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d, a * o.tx + c * o.ty + tx,
            b * o.tx + d * o.ty + ty};
  }
  std::array<double, 2> apply(double x, double y) const { return {a * x + c * y + tx, b * x + d * y + ty}; }
  double scaleX() const { return std::hypot(a, b); }
  double scaleY() const { return std::hypot(c, d); }
};

// The value of a timeline at time t, by the documented rules (curves, holding before the
// first key and after the last).
std::vector<double> sample(const json& keys, double t, const std::vector<std::string>& members) {
  auto valuesOf = [&](const json& k) {
    std::vector<double> v;
    if (members.size() == 1 && members[0] == "color") {
      for (const json& c : k["color"]) v.push_back(c.get<double>());
    } else {
      for (const std::string& m : members) v.push_back(k.value(m, 0.0));
    }
    return v;
  };
  if (t <= keys.front()["time"].get<double>()) return valuesOf(keys.front());
  if (t >= keys.back()["time"].get<double>()) return valuesOf(keys.back());
  size_t i = 0;
  while (keys[i + 1]["time"].get<double>() <= t) ++i;
  const double t0 = keys[i]["time"].get<double>(), t1 = keys[i + 1]["time"].get<double>();
  const std::string curve = keys[i].value("curve", "linear");
  double p = (t - t0) / (t1 - t0);
  p = curve == "stepped" ? 0 : engine::easing::byName(curve)(p);
  std::vector<double> a = valuesOf(keys[i]), b = valuesOf(keys[i + 1]);
  for (size_t j = 0; j < a.size(); ++j) a[j] += (b[j] - a[j]) * p;
  return a;
}

struct SlotPose {
  std::string attachment;  // "" for none
  double alpha = 255;
  std::array<std::array<double, 2>, 4> corners{};  // of the region on screen, when shown
  Affine world;
};

// Every slot's pose at time t of the animation.
std::map<std::string, SlotPose> poseAt(const json& sk, double t) {
  const json& anim = sk["animations"]["animation"];
  std::map<std::string, Affine> world;
  for (const json& bone : sk["bones"]) {
    const std::string name = bone["name"].get<std::string>();
    double x = bone.value("x", 0.0), y = bone.value("y", 0.0), rot = bone.value("rotation", 0.0);
    double sx = bone.value("scaleX", 1.0), sy = bone.value("scaleY", 1.0);
    if (anim.contains("bones") && anim["bones"].contains(name)) {
      const json& tl = anim["bones"][name];
      if (tl.contains("translate")) {
        const auto v = sample(tl["translate"], t, {"x", "y"});
        x = v[0], y = v[1];
      }
      if (tl.contains("rotate")) rot = sample(tl["rotate"], t, {"angle"})[0];
      if (tl.contains("scale")) {
        const auto v = sample(tl["scale"], t, {"x", "y"});
        sx = v[0], sy = v[1];
      }
    }
    const Affine local = Affine::local(x, y, rot, sx, sy);
    world[name] = bone.contains("parent") ? world[bone["parent"].get<std::string>()] * local : local;
  }
  std::map<std::string, SlotPose> poses;
  for (const json& slot : sk["slots"]) {
    const std::string name = slot["name"].get<std::string>();
    SlotPose pose;
    pose.attachment = slot.value("attachment", "");
    if (slot.contains("color")) pose.alpha = slot["color"][3].get<double>();
    if (anim.contains("slots") && anim["slots"].contains(name)) {
      const json& tl = anim["slots"][name];
      if (tl.contains("color")) pose.alpha = sample(tl["color"], t, {"color"})[3];
      if (tl.contains("attachment"))
        for (const json& k : tl["attachment"])
          if (k["time"].get<double>() <= t) pose.attachment = k["name"].is_null() ? "" : k["name"].get<std::string>();
    }
    pose.world = world[slot["bone"].get<std::string>()];
    if (!pose.attachment.empty()) {
      const json& r = sk["skins"]["default"][name][pose.attachment];
      const Affine m = pose.world * Affine::local(r.value("x", 0.0), r.value("y", 0.0), r.value("rotation", 0.0),
                                                  r.value("scaleX", 1.0), r.value("scaleY", 1.0));
      const double w = r["width"].get<double>() / 2, h = r["height"].get<double>() / 2;
      pose.corners = {m.apply(-w, -h), m.apply(w, -h), m.apply(w, h), m.apply(-w, h)};
    }
    poses[name] = pose;
  }
  return poses;
}

TEST(LogoSkeleton, BonesSlotsAndRegionsHangTogether) {
  const json sk = readSkeleton();
  ASSERT_TRUE(sk.contains("skeleton") && sk.contains("bones") && sk.contains("slots") && sk.contains("skins"));
  EXPECT_EQ(sk["skeleton"].value("name", ""), "logo_quillon_skeleton");
  std::set<std::string> bones;
  for (const json& bone : sk["bones"]) {
    const std::string name = bone.value("name", "");
    SCOPED_TRACE(name);
    if (bones.empty()) {
      EXPECT_FALSE(bone.contains("parent")) << "the first bone is the root";
    } else {
      ASSERT_TRUE(bone.contains("parent")) << "only the root has no parent";
      EXPECT_EQ(bones.count(bone["parent"].get<std::string>()), 1u) << "a parent comes before its children";
    }
    EXPECT_TRUE(bones.insert(name).second) << "bone named twice";
  }
  ASSERT_TRUE(sk["skins"].contains("default"));
  const json& skin = sk["skins"]["default"];
  std::set<std::string> slots;
  for (const json& slot : sk["slots"]) {
    const std::string name = slot.value("name", "");
    SCOPED_TRACE(name);
    EXPECT_TRUE(slots.insert(name).second) << "slot named twice";
    EXPECT_EQ(bones.count(slot.value("bone", "")), 1u);
    ASSERT_TRUE(skin.contains(name)) << "a slot without attachments";
    if (slot.contains("attachment")) {
      EXPECT_TRUE(skin[name].contains(slot["attachment"].get<std::string>()));
    }
    if (slot.contains("color")) {
      ASSERT_EQ(slot["color"].size(), 4u);
      for (const json& c : slot["color"]) EXPECT_TRUE(c.get<double>() >= 0 && c.get<double>() <= 255);
    }
  }
  for (const auto& [slot, regions] : skin.items()) {
    EXPECT_EQ(slots.count(slot), 1u) << "skin entry for no slot: " << slot;
    for (const auto& [name, region] : regions.items()) {
      EXPECT_GT(region.value("width", 0.0), 0) << name;
      EXPECT_GT(region.value("height", 0.0), 0) << name;
    }
  }
}

TEST(LogoSkeleton, AnimationKeysAreOrderedAndUseEveryKindOfTimeline) {
  const json sk = readSkeleton();
  ASSERT_TRUE(sk.contains("animations") && sk["animations"].contains("animation"));
  const json& anim = sk["animations"]["animation"];
  const double duration = anim.value("duration", 0.0);
  EXPECT_GE(duration, 2.0);
  EXPECT_LE(duration, 3.0);
  std::set<std::string> bones, slots, kinds;
  for (const json& b : sk["bones"]) bones.insert(b["name"].get<std::string>());
  for (const json& s : sk["slots"]) slots.insert(s["name"].get<std::string>());
  auto checkKeys = [&](const std::string& owner, const std::string& kind, const json& keys) {
    SCOPED_TRACE(owner + " " + kind);
    ASSERT_TRUE(keys.is_array() && !keys.empty());
    kinds.insert(kind);
    double last = -1;
    for (const json& k : keys) {
      const double t = k.value("time", -1.0);
      EXPECT_GT(t, last) << "keys out of order";
      EXPECT_GE(t, 0);
      EXPECT_LE(t, duration);
      last = t;
      const std::string curve = k.value("curve", "linear");
      EXPECT_TRUE(curve == "stepped" || engine::easing::has(curve)) << curve;
    }
  };
  const std::map<std::string, std::vector<std::string>> memberOf = {
      {"rotate", {"angle"}}, {"translate", {"x", "y"}}, {"scale", {"x", "y"}}};
  for (const auto& [bone, timelines] : anim["bones"].items()) {
    EXPECT_EQ(bones.count(bone), 1u) << bone;
    for (const auto& [kind, keys] : timelines.items()) {
      ASSERT_EQ(memberOf.count(kind), 1u) << "unknown bone timeline " << kind;
      checkKeys(bone, kind, keys);
      for (const json& k : keys)
        for (const std::string& m : memberOf.at(kind)) EXPECT_TRUE(k.contains(m) && k[m].is_number()) << bone << " " << m;
    }
  }
  for (const auto& [slot, timelines] : anim["slots"].items()) {
    ASSERT_EQ(slots.count(slot), 1u) << slot;
    for (const auto& [kind, keys] : timelines.items()) {
      ASSERT_TRUE(kind == "color" || kind == "attachment") << "unknown slot timeline " << kind;
      checkKeys(slot, kind, keys);
      for (const json& k : keys) {
        if (kind == "color") {
          EXPECT_TRUE(k.contains("color") && k["color"].size() == 4) << slot;
        } else {
          ASSERT_TRUE(k.contains("name")) << slot;
          EXPECT_TRUE(k["name"].is_null() || sk["skins"]["default"][slot].contains(k["name"].get<std::string>()))
              << slot << " switches to an attachment it does not have";
        }
      }
    }
  }
  EXPECT_EQ(kinds, (std::set<std::string>{"attachment", "color", "rotate", "scale", "translate"}));
}

TEST(LogoSkeleton, AnimationWritesTheMakersNameInsideTheLogoBox) {
  const json sk = readSkeleton();
  const double duration = sk["animations"]["animation"].value("duration", 0.0);
  ASSERT_GT(duration, 0);
  std::vector<std::string> letterSlots;
  for (const json& s : sk["slots"])
    if (s["name"].get<std::string>().rfind("letter", 0) == 0) letterSlots.push_back(s["name"].get<std::string>());

  // At the start nothing of the name shows yet.
  const auto first = poseAt(sk, 0);
  for (const std::string& s : letterSlots) EXPECT_EQ(first.at(s).alpha, 0) << s;

  // At the end the letters, read left to right, spell the name, upright and at full size.
  const auto last = poseAt(sk, duration);
  std::vector<std::pair<double, std::string>> row;
  for (const std::string& s : letterSlots) {
    const SlotPose& p = last.at(s);
    SCOPED_TRACE(s);
    EXPECT_EQ(p.alpha, 255);
    EXPECT_NEAR(p.world.scaleX(), 1, 1e-9);
    EXPECT_NEAR(p.world.scaleY(), 1, 1e-9);
    EXPECT_NEAR(p.corners[0][1], p.corners[1][1], 1e-9) << "a letter is tilted";
    row.emplace_back(p.corners[0][0], p.attachment);
  }
  std::sort(row.begin(), row.end());
  std::string spelled;
  for (size_t i = 0; i < row.size(); ++i) {
    spelled += row[i].second.substr(std::string("logo_quillon_").size());
    if (i > 0) {
      EXPECT_GE(row[i].first, row[i - 1].first + 20) << "letters overlap";
    }
  }
  EXPECT_EQ(spelled, "quillon");
  // The ink drop has become the dot of the "i", right above it.
  ASSERT_EQ(last.at("ink").attachment, "logo_quillon_ink_dot");
  const SlotPose& i = last.at("letter3");
  const double dotX = (last.at("ink").corners[0][0] + last.at("ink").corners[2][0]) / 2;
  EXPECT_NEAR(dotX, (i.corners[0][0] + i.corners[2][0]) / 2, 1);
  EXPECT_LT(last.at("ink").corners[2][1], i.corners[0][1] + 40) << "the dot is not at the top of the i";

  // Every picture that shows, at every frame of the run, lies inside the logo's box.
  const double halfW = sk["skeleton"].value("width", 0.0) / 2, halfH = sk["skeleton"].value("height", 0.0) / 2;
  double reachX = 0, reachY = 0;
  std::string widest, tallest;
  for (int frame = 0; frame <= static_cast<int>(duration * 60); ++frame) {
    const double t = frame / 60.0;
    for (const auto& [slot, p] : poseAt(sk, t)) {
      if (p.attachment.empty() || p.alpha <= 0) continue;
      for (const auto& c : p.corners) {
        if (std::fabs(c[0]) > reachX) reachX = std::fabs(c[0]), widest = slot + " at " + std::to_string(t) + " s";
        if (std::fabs(c[1]) > reachY) reachY = std::fabs(c[1]), tallest = slot + " at " + std::to_string(t) + " s";
      }
    }
  }
  EXPECT_LE(reachX, halfW) << widest;
  EXPECT_LE(reachY, halfH) << tallest;
}

// hd size of a PNG from its header.
std::optional<std::array<std::uint32_t, 2>> pngSize(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  unsigned char h[24];
  if (!in.read(reinterpret_cast<char*>(h), 24)) return std::nullopt;
  auto be = [&](int at) { return std::uint32_t(h[at]) << 24 | std::uint32_t(h[at + 1]) << 16 | std::uint32_t(h[at + 2]) << 8 | h[at + 3]; };
  return std::array<std::uint32_t, 2>{be(16), be(20)};
}

// The README's table of images and the pictures in gfx/image/hd agree with the regions.
TEST(LogoSkeleton, EveryAttachmentImageIsDocumentedAndDrawnAtItsSize) {
  const json sk = readSkeleton();
  std::ifstream readme(sourceDir() / "res" / "skeleton" / "README.md");
  ASSERT_TRUE(readme);
  std::map<std::string, std::string> documented;  // image -> "W x H"
  for (std::string line; std::getline(readme, line);) {
    if (line.rfind("| `logo_", 0) != 0) continue;
    const size_t close = line.find('`', 3);
    const size_t bar = line.find('|', close);
    const size_t next = line.find('|', bar + 1);
    std::string size = line.substr(bar + 1, next - bar - 1);
    size.erase(0, size.find_first_not_of(' '));
    size.erase(size.find_last_not_of(' ') + 1);
    documented[line.substr(3, close - 3)] = size;
  }
  std::set<std::string> used;
  for (const auto& [slot, regions] : sk["skins"]["default"].items()) {
    for (const auto& [name, region] : regions.items()) {
      SCOPED_TRACE(name);
      used.insert(name);
      const int w = region["width"].get<int>(), h = region["height"].get<int>();
      ASSERT_EQ(documented.count(name), 1u) << "not in the README's table of images";
      EXPECT_EQ(documented[name], std::to_string(w) + " x " + std::to_string(h));
      const auto size = pngSize(resDir() / "gfx" / "image" / "hd" / (name + ".png"));
      ASSERT_TRUE(size) << "no picture gfx/image/hd/" << name << ".png";
      EXPECT_EQ((*size)[0], static_cast<std::uint32_t>(w));
      EXPECT_EQ((*size)[1], static_cast<std::uint32_t>(h));
    }
  }
  for (const auto& [name, size] : documented) EXPECT_EQ(used.count(name), 1u) << name << " is documented but unused";
}

}  // namespace
