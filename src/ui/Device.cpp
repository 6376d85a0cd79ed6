/*
 * Fills the shared device profile, choosing the art set and both scales from the content width,
 * and hands that profile out.
 */
#include "ui/Device.h"

#include <utility>

#include "base/Services.h"

namespace tintara {

void Device::getInfo(double contentWidth, double contentHeight, std::string platform) {
  nativeWidth = contentWidth;
  nativeHeight = contentHeight;
  deviceScale = nativeWidth / 640;
  baseWidth = 640;
  baseHeight = 960;
  platformName = std::move(platform);
  // A width of 768 gives 1.2 for both scales; 320 gives a deviceScale of 0.5 but a resourceScale
  // of 1.
  if (nativeWidth <= 320) {
    resolutionType = "sd";
    resourceScale = nativeWidth / 320;
    baseWidth = 320;
    baseHeight = 480;
  } else {
    resolutionType = "hd";
    resourceScale = nativeWidth / 640;
  }
}

Device& device() { return services().get<Device>(); }

}  // namespace tintara
