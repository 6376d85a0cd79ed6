#pragma once
// Resolution profiles and the arithmetic that picks one for the device. Kept
// free of the engine so the choice can be checked on its own.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace tintara {

struct ResolutionProfile {
  std::string name;
  double width = 0;
  double height = 0;
  std::string type;  // "SD", "HD", "SemiHD" or "HDL"
  bool smartLayout = false;
};

// "landscape" when height < width, else "portrait".
std::string getOrientation(double width, double height);
// (height, width).
std::pair<double, double> changeOrientation(double width, double height);

// How the engine maps the design area onto the screen.
struct ScaleModeInfo {
  std::string scaleMode = "unspecified";
  double contentWidth = 0;
  double contentHeight = 0;
  double viewableContentWidth = 0;
  double viewableContentHeight = 0;
  double xContentScale = 1;
  double yContentScale = 1;
  double screenOriginX = 0;
  double screenOriginY = 0;
};

// The true device size in pixels. Throws std::runtime_error with
// "Cannot determine true resolution" or "Unsupported scale type:" + mode.
std::pair<double, double> trueDeviceSize(const ScaleModeInfo& info);

// The result of picking a profile.
struct ProfileChoice {
  std::size_t index = 0;
  double distance = 0;
  bool exactMatch = false;
};

// Swaps each profile's width and height when its orientation differs from the
// device's, then picks the nearest by |dw| + |dh|; ties go to the earlier one.
// A distance below 18 is an exact match. Throws std::runtime_error on an empty list.
ProfileChoice chooseProfile(std::vector<ResolutionProfile>& profiles, double deviceWidth,
                            double deviceHeight);

}  // namespace tintara
