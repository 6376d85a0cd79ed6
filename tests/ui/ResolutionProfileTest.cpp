/*
 * Checks the arithmetic that matches a device size to a resolution profile, tells portrait from
 * landscape and works a true device size back from scale mode numbers. The tests call free
 * functions on literal values and need no engine. chooseProfile returns an index into the list it
 * was given and may rewrite that list's entries, so results are read back through the same list.
 */
#include "ui/ResolutionProfile.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tintara {
namespace {

std::vector<ResolutionProfile> gameProfiles() {
  return {{"iPhone4", 640, 960, "HD", false}, {"iPhone", 320, 480, "SD", false}};
}

// The distance is the width difference plus the height difference: 720x1280 is 80 + 320 = 400 from
// 640x960 but 400 + 800 = 1200 from 320x480.
TEST(ResolutionProfileTest, ChoosesNearestProfileByWidthPlusHeightDistance) {
  struct Case {
    double w, h;
    const char* expected;
    double distance;
    bool exact;
  };
  const Case cases[] = {
      {640, 960, "iPhone4", 0, true},
      {640, 950, "iPhone4", 10, true},
      {720, 1280, "iPhone4", 400, false},
      {240, 320, "iPhone", 240, false},
      {320, 480, "iPhone", 0, true},
      {640, 978, "iPhone4", 18, false},  // 18 is no longer an exact match
  };
  for (const Case& c : cases) {
    auto profiles = gameProfiles();
    ProfileChoice choice = chooseProfile(profiles, c.w, c.h);
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    EXPECT_EQ(profiles[choice.index].name, c.expected);
    EXPECT_DOUBLE_EQ(choice.distance, c.distance);
    EXPECT_EQ(choice.exactMatch, c.exact);
  }
}

TEST(ResolutionProfileTest, TiesGoToTheEarlierProfile) {
  std::vector<ResolutionProfile> profiles = {{"a", 600, 900, "HD"}, {"b", 700, 1000, "HD"}};
  // 650 x 950 is 100 from both.
  EXPECT_EQ(chooseProfile(profiles, 650, 950).index, 0u);
  // The same sizes in the other order show that list position settles a tie, not name or size.
  std::vector<ResolutionProfile> reversed = {{"b", 700, 1000, "HD"}, {"a", 600, 900, "HD"}};
  EXPECT_EQ(reversed[chooseProfile(reversed, 650, 950).index].name, "b");
}

TEST(ResolutionProfileTest, LandscapeProfileIsComparedSwappedOnPortraitDevice) {
  std::vector<ResolutionProfile> profiles = {{"wide", 960, 640, "HD"}, {"iPhone", 320, 480, "SD"}};
  ProfileChoice choice = chooseProfile(profiles, 640, 960);
  EXPECT_EQ(choice.index, 0u);
  // Unswapped, the wide profile would still be nearer (640 against 800), so the index alone does
  // not prove the swap; the exact match does.
  EXPECT_TRUE(choice.exactMatch);
  EXPECT_DOUBLE_EQ(profiles[0].width, 640);
  EXPECT_DOUBLE_EQ(profiles[0].height, 960);
}

TEST(ResolutionProfileTest, OrientationHelpers) {
  EXPECT_EQ(getOrientation(960, 640), "landscape");
  EXPECT_EQ(getOrientation(640, 960), "portrait");
  EXPECT_EQ(getOrientation(500, 500), "portrait");
  EXPECT_EQ(changeOrientation(1, 2), std::make_pair(2.0, 1.0));
}

TEST(ResolutionProfileTest, TrueDeviceSizeByScaleMode) {
  ScaleModeInfo plain{"unspecified", 720, 1280};
  EXPECT_EQ(trueDeviceSize(plain), std::make_pair(720.0, 1280.0));

  // zoomEven divides the second size pair by the scales: 300 / 0.5 = 600 and 480 / 0.5 = 960.
  ScaleModeInfo zoom{"zoomEven", 320, 480, 300, 480, 0.5, 0.5};
  EXPECT_EQ(trueDeviceSize(zoom), std::make_pair(600.0, 960.0));

  // The letterbox offset comes off both sides before the division: (320 - 2 * 20) / 0.5 = 560.
  ScaleModeInfo boxX{"letterbox", 320, 480, 0, 0, 0.5, 0.5, 20, 0};
  EXPECT_EQ(trueDeviceSize(boxX), std::make_pair(560.0, 960.0));

  ScaleModeInfo boxY{"letterbox", 320, 480, 0, 0, 0.5, 0.5, 0, 40};
  EXPECT_EQ(trueDeviceSize(boxY), std::make_pair(640.0, 800.0));

  ScaleModeInfo boxOne{"letterbox", 320, 480, 0, 0, 1, 1, 0, 0};
  EXPECT_EQ(trueDeviceSize(boxOne), std::make_pair(320.0, 480.0));
}

TEST(ResolutionProfileTest, TrueDeviceSizeErrorsNameTheProblem) {
  // Zero offsets are refused at scale 0.5, though they are accepted at scale 1 above.
  ScaleModeInfo box{"letterbox", 320, 480, 0, 0, 0.5, 0.5, 0, 0};
  try {
    trueDeviceSize(box);
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Cannot determine true resolution");
  }
  ScaleModeInfo odd{"stretch", 320, 480};
  try {
    trueDeviceSize(odd);
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Unsupported scale type:stretch");
  }
}

}  // namespace
}  // namespace tintara
