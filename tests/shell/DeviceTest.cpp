/*
 * Checks how a Device record turns a screen's width and height into an art class, a base size and
 * two scales, and that device() hands every caller the same record.
 */
#include "ui/Device.h"

#include <gtest/gtest.h>

namespace tintara {
namespace {

TEST(Device, ClassifiesByWidthAlone) {
  struct Case {
    double width, height;
    const char* type;
    double resourceScale, deviceScale, baseWidth, baseHeight;
  };
  // For "sd" the expected resourceScale is width / 320 and deviceScale is width / 640: 240 gives
  // 0.75 and 0.375. For "hd" both are width / 640, so 720 gives 1.125. The first two rows pin the
  // border between 320 and 321.
  const Case cases[] = {
      {320, 480, "sd", 1.0, 0.5, 320, 480},
      {321, 480, "hd", 321.0 / 640, 321.0 / 640, 640, 960},
      {240, 320, "sd", 0.75, 0.375, 320, 480},
      {720, 1280, "hd", 1.125, 1.125, 640, 960},
      {768, 1024, "hd", 1.2, 1.2, 640, 960},
      {320, 2000, "sd", 1.0, 0.5, 320, 480},  // a tall screen is still "sd"
  };
  for (const auto& c : cases) {
    Device d;
    d.getInfo(c.width, c.height, "Linux");
    EXPECT_EQ(d.resolutionType, c.type) << c.width;
    EXPECT_DOUBLE_EQ(d.resourceScale, c.resourceScale) << c.width;
    EXPECT_DOUBLE_EQ(d.deviceScale, c.deviceScale) << c.width;
    EXPECT_DOUBLE_EQ(d.baseWidth, c.baseWidth) << c.width;
    EXPECT_DOUBLE_EQ(d.baseHeight, c.baseHeight) << c.width;
    EXPECT_DOUBLE_EQ(d.nativeWidth, c.width);
    EXPECT_DOUBLE_EQ(d.nativeHeight, c.height);
    EXPECT_EQ(d.platformName, "Linux");
  }
}

TEST(Device, EveryReaderSharesOneRecord) {
  device().getInfo(720, 1280, "Linux");
  EXPECT_EQ(&device(), &device());
  EXPECT_DOUBLE_EQ(device().resourceScale, 1.125);
}

}  // namespace
}  // namespace tintara
