/*
 * Works out the device's size in pixels from the engine's scaling figures and picks the resolution
 * profile closest to a given size. trueDeviceSize undoes the content scale in the way each scale
 * mode needs, and chooseProfile compares sizes only after bringing them to one orientation. No
 * state is kept between calls, but chooseProfile rewrites the profiles in the caller's list.
 */
#include "ui/ResolutionProfile.h"

#include <cmath>
#include <stdexcept>
#include <tuple>

namespace tintara {

std::string getOrientation(double width, double height) {
  // A square counts as portrait, because the test is strict.
  return height < width ? "landscape" : "portrait";
}

std::pair<double, double> changeOrientation(double width, double height) { return {height, width}; }

std::pair<double, double> trueDeviceSize(const ScaleModeInfo& info) {
  const std::string& mode = info.scaleMode;
  if (mode == "unspecified") return {info.contentWidth, info.contentHeight};
  if (mode == "zoomEven") {
    return {info.viewableContentWidth / info.xContentScale,
            info.viewableContentHeight / info.yContentScale};
  }
  if (mode == "letterbox") {
    // A negative origin widens the content by that amount on both sides: width 320, origin -20 and
    // scale 0.5 give (320 + 40) / 0.5 = 720 pixels.
    if (info.screenOriginX != 0) {
      return {(info.contentWidth - 2 * info.screenOriginX) / info.xContentScale,
              info.contentHeight / info.yContentScale};
    }
    if (info.screenOriginY != 0) {
      return {info.contentWidth / info.xContentScale,
              (info.contentHeight - 2 * info.screenOriginY) / info.yContentScale};
    }
    if (info.xContentScale == 1 && info.yContentScale == 1) {
      return {info.contentWidth, info.contentHeight};
    }
    throw std::runtime_error("Cannot determine true resolution");
  }
  throw std::runtime_error("Unsupported scale type:" + mode);
}

ProfileChoice chooseProfile(std::vector<ResolutionProfile>& profiles, double deviceWidth,
                            double deviceHeight) {
  if (profiles.empty()) throw std::runtime_error("ZephraUI: no resolution profile given");
  const std::string deviceOrientation = getOrientation(deviceWidth, deviceHeight);
  for (auto& profile : profiles) {
    // Without this turn a 1920x1080 profile would be 1680 away from a 1080x1920 device instead of
    // 0.
    if (getOrientation(profile.width, profile.height) != deviceOrientation) {
      std::tie(profile.width, profile.height) = changeOrientation(profile.width, profile.height);
    }
  }
  auto distanceOf = [&](const ResolutionProfile& p) {
    return std::abs(p.width - deviceWidth) + std::abs(p.height - deviceHeight);
  };
  ProfileChoice choice;
  choice.distance = distanceOf(profiles[0]);
  for (std::size_t i = 1; i < profiles.size(); ++i) {
    double d = distanceOf(profiles[i]);
    if (d < choice.distance) {
      choice.index = i;
      choice.distance = d;
    }
  }
  // The two differences count together: 8 off in width and 8 in height make 16, still exact, while
  // 9 and 9 make 18 and are not.
  choice.exactMatch = choice.distance < 18;
  return choice;
}

}  // namespace tintara
