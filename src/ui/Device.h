#pragma once
// The device profile: one record for the whole run, filled once at start-up.
// Every module that sizes something by hand reads deviceScale; every picture
// is scaled by resourceScale.
#include <string>

namespace tintara {

struct Device {
  double nativeWidth = 640;
  double nativeHeight = 960;
  double deviceScale = 1;   // nativeWidth / 640
  double baseWidth = 640;   // design size of the chosen art set
  double baseHeight = 960;
  std::string platformName;
  std::string resolutionType = "hd";  // "hd" or "sd"
  double resourceScale = 1;           // nativeWidth / art width

  // Classifies the content area by its width alone.
  void getInfo(double contentWidth, double contentHeight, std::string platform);
};

// The one profile every reader shares.
Device& device();

}  // namespace tintara
