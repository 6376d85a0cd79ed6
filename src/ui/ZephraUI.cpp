/*
 * Picks a resolution profile for the device, then turns JSON layout records into groups of placed
 * sprites, widgets and placeholders. Profiles, widget definitions and layouts share one State held
 * by services(). The profile must be chosen and the definitions loaded before a layout that needs
 * them, because preloadGUI matches files by profile name and buildWidget looks types up. A layout
 * record is scaled when it enters the cache and anchored at its first build; later builds reuse
 * those changed numbers.
 */
#include "ui/ZephraUI.h"

#include <cctype>
#include <map>
#include <stdexcept>

#include "base/Services.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "ui/Device.h"
#include "ui/Globals.h"
#include "ui/ResourceJson.h"
#include "ui/TextureManager.h"
#include "ui/WidgetRegistry.h"

namespace tintara {

namespace {

struct CachedLayout {
  nlohmann::json record;
  bool alreadyLoaded = false;
  // The anchors change the record itself, so they are applied once.
  bool anchorsApplied = false;
};

struct State {
  bool initialised = false;
  double deviceWidth = 0;
  double deviceHeight = 0;
  ResolutionProfile currentProfile;
  std::map<std::string, nlohmann::json> widgetDefinitions;
  // Keyed by the descriptor's name, not by file name, so two descriptors with one name share the
  // first one's record.
  std::map<std::string, CachedLayout> layouts;
};

// Gives the state without initialising it. init() must use this one, since state() calls init()
// and would recurse.
State& raw() { return services().get<State>(); }

State& state() {
  State& s = raw();
  if (!s.initialised) {
    ScaleModeInfo info;
    info.contentWidth = app().contentWidth();
    info.contentHeight = app().contentHeight();
    ZephraUI::init(info);
  }
  return s;
}

// Reads a number that may be written as text; a missing key, another kind or unreadable text gives
// 0. stod stops at the first character that doesn't fit, so "12px" gives 12.
double num(const nlohmann::json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end()) return 0;
  if (it->is_number()) return it->get<double>();
  if (it->is_string()) {
    try {
      return std::stod(it->get<std::string>());
    } catch (const std::exception&) {
    }
  }
  return 0;
}

std::string text(const nlohmann::json& j, const char* key, const std::string& fallback = "") {
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : fallback;
}

// Scales position and size alike and notes the scale on each object, from where buildWidget hands
// it to the widget. At scale 0.5, X 200 and Width 80 become 100 and 40.
void applySmartLayout(nlohmann::json& layout, double scale) {
  for (auto& object : layout["objects"]) {
    for (const char* key : {"X", "Y", "Width", "Height"}) object[key] = num(object, key) * scale;
    object["zephraScaleX"] = scale;
    object["zephraScaleY"] = scale;
  }
}

// Treats X and Y as offsets from the named edge or the centre. With w 800 and X -100, "right"
// gives 700, "center" gives 300 and "left" stays at -100; an unknown word acts like left or top.
void applyAnchors(nlohmann::json& object, double w, double h) {
  const std::string horizontal = text(object, "AlignHorizontal", "left");
  const std::string vertical = text(object, "AlignVertical", "top");
  double x = num(object, "X"), y = num(object, "Y");
  if (horizontal == "center") x += w / 2;
  else if (horizontal == "right") x += w;
  if (vertical == "center") y += h / 2;
  else if (vertical == "bottom") y += h;
  object["X"] = x;
  object["Y"] = y;
}

// Works in two passes over the definition: properties marked setInConstructor are gathered for the
// registry's constructor, the others are assigned to the finished widget.
DisplayObjectPtr buildWidget(const nlohmann::json& object, const std::string& type) {
  State& s = raw();
  auto def = s.widgetDefinitions.find(type);
  if (def == s.widgetDefinitions.end())
    throw std::runtime_error("ZephraUI: No widget definition for type " + type + " of " + text(object, "Name"));
  const nlohmann::json properties = def->second.value("properties", nlohmann::json::object());
  WidgetParams params;
  for (const auto& [property, definition] : properties.items()) {
    if (!definition.value("setInConstructor", false)) continue;
    ParamValue v = ZephraUI::convertProperty(object, property, definition.value("type", ""));
    // Absent values are left out here, so the constructor sees no entry, whereas the second pass
    // does hand an absent value to assignProperty.
    if (!std::holds_alternative<std::monostate>(v)) params.set(property, std::move(v));
  }
  auto widget = WidgetRegistry::create(type, params);
  for (const auto& [property, definition] : properties.items()) {
    if (definition.value("setInConstructor", false)) continue;
    widget->assignProperty(property, ZephraUI::convertProperty(object, property, definition.value("type", "")));
  }
  // These keys are written by applySmartLayout; without them the widget's optional scales stay
  // empty.
  if (object.contains("zephraScaleX")) widget->zephraScaleX = num(object, "zephraScaleX");
  if (object.contains("zephraScaleY")) widget->zephraScaleY = num(object, "zephraScaleY");
  return widget;
}

}  // namespace

void ZephraUI::init(const ScaleModeInfo& info) {
  State& s = raw();
  std::tie(s.deviceWidth, s.deviceHeight) = trueDeviceSize(info);
  s.initialised = true;
  engine::log("ZephraUI: Device size " + numberText(s.deviceWidth) + " x " + numberText(s.deviceHeight) + ", " +
              getOrientation(s.deviceWidth, s.deviceHeight));
}

void ZephraUI::addSupportedResolutions(const std::vector<std::string>& profileNames) {
  State& s = state();
  std::vector<ResolutionProfile> profiles;
  for (const auto& name : profileNames) {
    auto file = readResourceJson("ZephraGUI/" + name + ".resolution");
    if (!file || !file->is_object()) throw std::runtime_error("ZephraUI: Cannot load resolution profile " + name);
    ResolutionProfile p;
    p.name = name;
    p.width = num(*file, "width");
    p.height = num(*file, "height");
    p.type = text(*file, "type");
    profiles.push_back(std::move(p));
  }
  // Only profiles of the device's art set are candidates: the nearest size alone
  // would give a 360 x 640 screen the small layouts and atlases while its pictures
  // are scaled for the large set, and draw the game at half size.
  std::vector<ResolutionProfile> candidates;
  for (const auto& p : profiles) {
    std::string type = p.type;
    // The cast to unsigned char is needed because tolower is undefined for negative char values.
    for (char& c : type) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (type == device().resolutionType) candidates.push_back(p);
  }
  // With no profile of the device's type, the choice falls back to all of them.
  if (candidates.empty()) candidates = profiles;
  ProfileChoice choice = chooseProfile(candidates, s.deviceWidth, s.deviceHeight);
  s.currentProfile = candidates[choice.index];
  s.currentProfile.smartLayout = !choice.exactMatch;
  // On an exact match the profile's size replaces the measured one, so anchors count from the
  // edges the layout was designed for.
  if (choice.exactMatch) {
    s.deviceWidth = s.currentProfile.width;
    s.deviceHeight = s.currentProfile.height;
  }
  engine::log("ZephraUI: Using resolution profile: " + s.currentProfile.name +
              (choice.exactMatch ? " (exact match)" : " (smart layout)"));
}

void ZephraUI::loadWidgetDefinitions(const std::vector<std::string>& classNames) {
  State& s = state();
  for (const auto& name : classNames) {
    auto def = readResourceJson("ZephraGUI/" + name + ".widgetdef");
    if (!def || !def->is_object()) throw std::runtime_error("ZephraUI: Cannot load widget definition " + name);
    // The class must be registered before its definition is loaded, so a missing one is reported
    // here rather than when a layout is built.
    if (!WidgetRegistry::has(name)) throw std::runtime_error("ZephraUI: Unknown widget class " + name);
    s.widgetDefinitions[name] = std::move(*def);
  }
}

void ZephraUI::preloadGUI(const LayoutDescriptor& descriptor) {
  State& s = state();
  if (auto it = s.layouts.find(descriptor.name); it != s.layouts.end()) {
    it->second.alreadyLoaded = true;
    return;
  }
  for (const auto& file : descriptor.layouts) {
    auto layout = readResourceJson("ZephraGUI/" + file + ".gui");
    // Every file a screen names is shipped, so one that cannot be read is an error in the data.
    if (!layout || !layout->is_object()) throw std::runtime_error("ZephraUI: Cannot load layout file " + file);
    // A file for another profile is passed over; the first match is cached and ends the search.
    if (text(*layout, "resolution") != s.currentProfile.name) continue;
    if (!(*layout)["objects"].is_array()) (*layout)["objects"] = nlohmann::json::array();
    // Scaling happens before anchoring, so the offset shrinks but the screen edge does not: at
    // scale 0.5 on a 1000 wide device, X -200 with "right" becomes -100, then 900.
    if (s.currentProfile.smartLayout && !descriptor.useOriginalSize) applySmartLayout(*layout, device().resourceScale);
    s.layouts[descriptor.name] = CachedLayout{std::move(*layout)};
    return;
  }
  // A preload without a match just logs and caches nothing; loadGUI finds no entry and throws.
  engine::log("Cannot find a matching layout");
}

std::shared_ptr<LayoutGroup> ZephraUI::createScreenCoordinateGroup() {
  auto group = std::make_shared<LayoutGroup>();
  group->setPosition(0, 0);
  group->setScale(1, 1);
  return group;
}

std::shared_ptr<LayoutGroup> ZephraUI::loadGUI(const LayoutDescriptor& descriptor) {
  preloadGUI(descriptor);
  // raw() is enough, because preloadGUI has already gone through state().
  State& s = raw();
  auto cached = s.layouts.find(descriptor.name);
  if (cached == s.layouts.end()) throw std::runtime_error("Cannot load " + descriptor.name);
  CachedLayout& layout = cached->second;

  // Atlases come before the objects, whose sprites are requested in the loop below.
  for (const auto& atlas : layout.record.value("atlases", nlohmann::json::array()))
    if (atlas.is_string()) TextureManager::loadAtlas(atlas.get<std::string>());

  auto group = createScreenCoordinateGroup();
  // The flag is read before it is set, so this call anchors every object and later calls none.
  // Anchoring twice would shift a "right" object by the screen width again.
  const bool applyAnchorsNow = !layout.anchorsApplied;
  layout.anchorsApplied = true;
  for (auto& object : layout.record["objects"]) {
    if (applyAnchorsNow) applyAnchors(object, s.deviceWidth, s.deviceHeight);
    const std::string name = text(object, "Name");
    const std::string type = text(object, "type");
    const double x = num(object, "X"), y = num(object, "Y");
    const double w = num(object, "Width"), h = num(object, "Height");
    // Placeholders publish coordinates under their name and add no display object. A point is the
    // centre of its box: X 10 with Width 40 gives 30.
    if (type == "PointPlaceholder") {
      group->publish(name, PlaceholderPoint{x + w / 2, y + h / 2});
      continue;
    }
    if (type == "RectanglePlaceholder") {
      group->publish(name, PlaceholderRect{x, y, w, h});
      continue;
    }
    DisplayObjectPtr built =
        type == "Sprite" ? DisplayObjectPtr(TextureManager::getSprite(text(object, "source"), true)) : buildWidget(object, type);
    group->insert(built);
    built->setName(name);
    // Stretches the object to its layout size, so a 50 wide picture with Width 100 gets scale 2.
    // The check avoids dividing by zero for an object without extent.
    if (built->width() > 0) built->setXScale(w / built->width());
    if (built->height() > 0) built->setYScale(h / built->height());
    // align works in content coordinates, so the layout position is converted first; topLeft takes
    // y before x. It follows the scaling because that changes the bounds being aligned.
    const engine::Point at = group->localToContent(x, y);
    Widget::align(*built, Edges::topLeft(at.y, at.x));
    group->publish(name, built);
  }
  return group;
}

// Doesn't trigger init(), unlike the two size getters, which measure the device on first use.
const ResolutionProfile& ZephraUI::currentProfile() { return raw().currentProfile; }
double ZephraUI::deviceWidth() { return state().deviceWidth; }
double ZephraUI::deviceHeight() { return state().deviceHeight; }

// A missing or null property, an unknown type and most mismatched values give an absent value.
ParamValue ZephraUI::convertProperty(const nlohmann::json& object, const std::string& property,
                                     const std::string& type) {
  auto it = object.find(property);
  if (it == object.end() || it->is_null()) return std::monostate{};
  const nlohmann::json& v = *it;
  if (type == "DisplayObject") {
    // An empty source name means no picture, not an error.
    if (!v.is_string() || v.get<std::string>().empty()) return std::monostate{};
    return DisplayObjectPtr(TextureManager::getSprite(v.get<std::string>(), true));
  }
  if (type == "number") {
    if (v.is_number()) return v.get<double>();
    if (v.is_string()) {
      try {
        return std::stod(v.get<std::string>());
      } catch (const std::exception&) {
        // Stricter than num(): text that can't be read as a number stops the build and names the
        // property.
        throw std::runtime_error("ZephraUI: property " + property + " is not a number: " + v.get<std::string>());
      }
    }
    return std::monostate{};
  }
  if (type == "string") {
    if (v.is_string()) return v.get<std::string>();
    // A number given for a text property is written out, so 3.0 becomes "3".
    if (v.is_number()) return numberText(v.get<double>());
    return std::monostate{};
  }
  return std::monostate{};
}

}  // namespace tintara
