// Checks of the logo skeleton: it reads as the editors' JSON skeleton format (the runtime
// refuses anything that hangs loose), and what its animation shows when the runtime
// poses it (the name "Quillon" written, readable, inside the logo's box), and that its
// pictures are documented and drawn at their sizes.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "assets/LayoutTestSupport.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonData.h"

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

using tintara::assettest::resDir;
using tintara::assettest::sourceDir;

fs::path logoFile() { return resDir() / "skeleton" / "logo_quillon_skeleton.json"; }

json readSkeleton() {
  std::ifstream in(logoFile());
  if (!in) {
    ADD_FAILURE() << "no logo skeleton in " << resDir();
    return json::object();
  }
  return json::parse(in);
}

std::shared_ptr<const engine::skeleton::SkeletonData> logoData() {
  static const auto data = engine::skeleton::loadSkeletonData(logoFile().string());
  return data;
}

struct SlotPose {
  std::string attachment;  // "" for none
  double alpha = 1;
  std::array<engine::Point, 4> corners{};  // of the picture on screen (y down), when shown
  double xScale = 1, yScale = 1, rotation = 0;
};

// Every slot's pose at time t of the animation, as the runtime poses it, in screen coordinates.
std::map<std::string, SlotPose> poseAt(double t) {
  engine::skeleton::Skeleton sk(logoData());
  sk.data().findAnimation("animation")->apply(sk, t);
  sk.updateWorldTransform();
  std::map<std::string, SlotPose> poses;
  for (const auto& slot : sk.slots()) {
    SlotPose pose;
    pose.alpha = slot.color.a;
    if (slot.attachment) {
      pose.attachment = slot.attachment->name;
      const engine::Affine m = engine::skeleton::flipY(engine::skeleton::regionWorld(sk, slot));
      const double w = slot.attachment->width / 2, h = slot.attachment->height / 2;
      pose.corners = {m.apply(-w, -h), m.apply(w, -h), m.apply(w, h), m.apply(-w, h)};
      const auto d = engine::skeleton::displayPose(sk, slot);
      pose.xScale = d.xScale, pose.yScale = d.yScale, pose.rotation = d.rotation;
    }
    poses[slot.data->name] = pose;
  }
  return poses;
}

TEST(LogoSkeleton, ReadsAsTheEditorsFormatWithItsDefaultSkinAndAnimation) {
  const json sk = readSkeleton();
  std::shared_ptr<const engine::skeleton::SkeletonData> read;
  ASSERT_NO_THROW(read = logoData());  // the runtime names any bone, slot or attachment that hangs loose
  const auto& data = *read;
  ASSERT_GE(data.defaultSkin, 0);
  EXPECT_TRUE(sk["skins"].is_array()) << "skins in the editors' current list form";
  EXPECT_EQ(data.name, "logo_quillon_skeleton");
  const auto* anim = data.findAnimation("animation");
  ASSERT_NE(anim, nullptr);
  EXPECT_GE(anim->duration, 2.0);
  EXPECT_LE(anim->duration, 3.0);
  // Every slot has pictures in the default skin.
  const auto& skin = data.skins[static_cast<std::size_t>(data.defaultSkin)];
  for (std::size_t i = 0; i < data.slots.size(); ++i) {
    const bool any = std::any_of(skin.attachments.begin(), skin.attachments.end(),
                                 [&](const auto& entry) { return entry.first.first == static_cast<int>(i); });
    EXPECT_TRUE(any) << data.slots[i].name << " has no attachments";
  }
  // The animation uses every kind of timeline the loading screen plays.
  std::set<std::string> kinds;
  for (const char* section : {"bones", "slots"})
    for (const auto& [owner, timelines] : sk["animations"]["animation"][section].items())
      for (const auto& [kind, keys] : timelines.items()) kinds.insert(kind);
  EXPECT_EQ(kinds, (std::set<std::string>{"attachment", "rgba", "rotate", "scale", "translate"}));
}

TEST(LogoSkeleton, AnimationWritesTheMakersNameInsideTheLogoBox) {
  const auto& data = *logoData();
  const double duration = data.findAnimation("animation")->duration;
  std::vector<std::string> letterSlots;
  for (const auto& s : data.slots)
    if (s.name.rfind("letter", 0) == 0) letterSlots.push_back(s.name);
  ASSERT_EQ(letterSlots.size(), 7u);

  // At the start nothing of the name shows yet, and the quill comes in from the left.
  const auto first = poseAt(0);
  for (const std::string& s : letterSlots) EXPECT_EQ(first.at(s).alpha, 0) << s;
  EXPECT_LT(first.at("quill").corners[0].x, -200);

  // At the end the letters, read left to right, spell the name, upright and at full size.
  const auto last = poseAt(duration);
  std::vector<std::pair<double, std::string>> row;
  for (const std::string& s : letterSlots) {
    const SlotPose& p = last.at(s);
    SCOPED_TRACE(s);
    EXPECT_EQ(p.alpha, 1);
    EXPECT_NEAR(p.xScale, 1, 1e-9);
    EXPECT_NEAR(p.yScale, 1, 1e-9);
    EXPECT_NEAR(p.rotation, 0, 1e-9);
    EXPECT_LT(p.corners[0].y, p.corners[2].y) << "a letter stands on its head";
    row.emplace_back(p.corners[0].x, p.attachment);
  }
  std::sort(row.begin(), row.end());
  std::string spelled;
  for (std::size_t i = 0; i < row.size(); ++i) {
    spelled += row[i].second.substr(std::string("logo_quillon_").size());
    if (i > 0) {
      EXPECT_GE(row[i].first, row[i - 1].first + 20) << "letters overlap";
    }
  }
  EXPECT_EQ(spelled, "quillon");
  // The ink drop has become the dot of the "i", right above it; the underline lies below the name.
  ASSERT_EQ(last.at("ink").attachment, "logo_quillon_ink_dot");
  const SlotPose& i = last.at("letter3");
  const double dotX = (last.at("ink").corners[0].x + last.at("ink").corners[2].x) / 2;
  EXPECT_NEAR(dotX, (i.corners[0].x + i.corners[2].x) / 2, 1);
  EXPECT_LT(last.at("ink").corners[2].y, i.corners[0].y + 40) << "the dot is not at the top of the i";
  EXPECT_GT(last.at("underline").corners[0].y, i.corners[0].y + 60) << "the underline is not under the name";

  // Every picture that shows, at every frame of the run, lies inside the logo's box,
  // which is centred on the origin.
  const double halfW = data.width / 2, halfH = data.height / 2;
  EXPECT_EQ(data.x, -halfW);
  EXPECT_EQ(data.y, -halfH);
  double reachX = 0, reachY = 0;
  std::string widest, tallest;
  for (int frame = 0; frame <= static_cast<int>(duration * 60); ++frame) {
    const double t = frame / 60.0;
    for (const auto& [slot, p] : poseAt(t)) {
      if (p.attachment.empty() || p.alpha <= 0) continue;
      for (const auto& c : p.corners) {
        if (std::fabs(c.x) > reachX) reachX = std::fabs(c.x), widest = slot + " at " + std::to_string(t) + " s";
        if (std::fabs(c.y) > reachY) reachY = std::fabs(c.y), tallest = slot + " at " + std::to_string(t) + " s";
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
  const auto& data = *logoData();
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
  for (const auto& skin : data.skins) {
    for (const auto& [key, region] : skin.attachments) {
      SCOPED_TRACE(region.path);
      used.insert(region.path);
      const int w = static_cast<int>(region.width), h = static_cast<int>(region.height);
      ASSERT_EQ(documented.count(region.path), 1u) << "not in the README's table of images";
      EXPECT_EQ(documented[region.path], std::to_string(w) + " x " + std::to_string(h));
      const auto size = pngSize(resDir() / "gfx" / "image" / "hd" / (region.path + ".png"));
      ASSERT_TRUE(size) << "no picture gfx/image/hd/" << region.path << ".png";
      EXPECT_EQ((*size)[0], static_cast<std::uint32_t>(w));
      EXPECT_EQ((*size)[1], static_cast<std::uint32_t>(h));
    }
  }
  for (const auto& [name, size] : documented) EXPECT_EQ(used.count(name), 1u) << name << " is documented but unused";
}

}  // namespace
