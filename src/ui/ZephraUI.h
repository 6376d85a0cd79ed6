#pragma once
// The layout library. At start-up it picks the resolution profile nearest to
// the device; layouts made for that profile are then built at their designed
// positions (exact match) or scaled by the device's resourceScale and anchored
// to the screen edge they name (smart layout). Files live in "ZephraGUI/":
// <profile>.resolution, <layout>.gui and <widget class>.widgetdef.
//
// Errors in these files stop the program (std::runtime_error naming the culprit):
// a profile, definition or layout file that cannot be read, a layout with no
// file for the chosen profile, an object type without a loaded definition.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ui/LayoutGroup.h"
#include "ui/ResolutionProfile.h"
#include "ui/WidgetParams.h"

namespace tintara {

struct LayoutDescriptor {
  std::string name;                  // the key of the layout cache
  std::vector<std::string> layouts;  // files to try, in order
  bool useOriginalSize = false;      // smart layout leaves this layout unscaled
};

class ZephraUI {
 public:
  // Reads the true device size from the engine; done on first use otherwise.
  static void init(const ScaleModeInfo& info);
  static void addSupportedResolutions(const std::vector<std::string>& profileNames);
  static void loadWidgetDefinitions(const std::vector<std::string>& classNames);
  static void preloadGUI(const LayoutDescriptor& descriptor);
  static std::shared_ptr<LayoutGroup> loadGUI(const LayoutDescriptor& descriptor);
  static std::shared_ptr<LayoutGroup> createScreenCoordinateGroup();
  // "landscape" when height < width, else "portrait"; and (height, width).
  static std::string getOrientation(double width, double height) { return tintara::getOrientation(width, height); }
  static std::pair<double, double> changeOrientation(double width, double height) {
    return tintara::changeOrientation(width, height);
  }

  // An empty record until addSupportedResolutions has run.
  static const ResolutionProfile& currentProfile();
  static double deviceWidth();
  static double deviceHeight();
  // The property of a widget definition converted as a layout gives it.
  static ParamValue convertProperty(const nlohmann::json& object, const std::string& property,
                                    const std::string& type);
};

}  // namespace tintara
