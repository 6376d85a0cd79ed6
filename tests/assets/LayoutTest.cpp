// Checks of the shipped layouts, resolution profiles and widget definitions: the file
// format, the sprites they name, the halved "sd" set, the in-game board they frame, and a
// build of every layout with the real layout library at its profile's size.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "assets/LayoutTestSupport.h"
#include "assets/NamesTable.h"
#include "ui/LayoutGroup.h"

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

using tintara::assettest::readJson;
using tintara::assettest::resDir;

fs::path guiDir() { return resDir() / "ZephraGUI"; }

// The layouts of the game, each made as "_hd" for "iPhone4" and "_sd" for "iPhone".
std::vector<std::string> layoutFiles() {
  std::vector<std::string> names;
  for (const auto& l : tintara::assettest::layoutNames()) names.push_back(l.name);
  return names;
}
const std::vector<std::string> kLayouts = layoutFiles();
const std::set<std::string> kAtlases = {"imageTexture", "ingameTexture", "ingameNoelTexture", "mainmenuTexture"};
const std::set<std::string> kWidgets = {"ActionButton", "ActionZoomButton", "ToggleButton"};
const std::set<std::string> kGeometry = {"X", "Y", "Width", "Height"};

struct Set {
  const char* suffix;
  const char* profile;
  int width, height;
};
const Set kSets[] = {{"_hd", "iPhone4", 640, 960}, {"_sd", "iPhone", 320, 480}};

struct Rect {
  double x, y, w, h;
  double right() const { return x + w; }
  double bottom() const { return y + h; }
};

// An object's rectangle on a screen of the given size, scaled by the smart layout's scale
// (1 on the profile's own size) and its anchors applied.
Rect placed(const json& o, double screenW, double screenH, double scale = 1) {
  Rect r{o["X"].get<double>() * scale, o["Y"].get<double>() * scale, o["Width"].get<double>() * scale,
         o["Height"].get<double>() * scale};
  const std::string h = o.value("AlignHorizontal", "left"), v = o.value("AlignVertical", "top");
  if (h == "center") r.x += screenW / 2;
  if (h == "right") r.x += screenW;
  if (v == "center") r.y += screenH / 2;
  if (v == "bottom") r.y += screenH;
  return r;
}

const json* objectNamed(const json& layout, const std::string& name) {
  for (const json& o : layout["objects"])
    if (o.value("Name", "") == name) return &o;
  return nullptr;
}

TEST(LayoutFiles, ProfilesAreTheTwoDesignSizes) {
  struct Case {
    const char* name;
    int w, h;
    const char* type;
  };
  for (const Case& c : {Case{"iPhone4", 640, 960, "HD"}, Case{"iPhone", 320, 480, "SD"}}) {
    SCOPED_TRACE(c.name);
    const json p = readJson(guiDir() / (std::string(c.name) + ".resolution"));
    EXPECT_EQ(p.value("width", 0), c.w);
    EXPECT_EQ(p.value("height", 0), c.h);
    EXPECT_EQ(p.value("type", ""), c.type);
  }
}

TEST(LayoutFiles, WidgetDefinitionsDeclareTheButtonStatesForTheConstructor) {
  struct Case {
    const char* widget;
    std::vector<std::string> states;
  };
  const Case cases[] = {{"ActionButton", {"normal", "active", "disabled"}},
                        {"ActionZoomButton", {"normal", "disabled"}},
                        {"ToggleButton", {"active", "inactive", "disabled"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.widget);
    const json def = readJson(guiDir() / (std::string(c.widget) + ".widgetdef"));
    ASSERT_TRUE(def.contains("properties") && def["properties"].is_object());
    for (const std::string& state : c.states) {
      ASSERT_TRUE(def["properties"].contains(state)) << state;
      EXPECT_EQ(def["properties"][state].value("type", ""), "DisplayObject") << state;
      EXPECT_TRUE(def["properties"][state].value("setInConstructor", false)) << state;
    }
    for (const auto& [name, definition] : def["properties"].items()) {
      const std::string type = definition.value("type", "");
      EXPECT_TRUE(type == "DisplayObject" || type == "number" || type == "string") << name << ": " << type;
      EXPECT_TRUE(definition.contains("setInConstructor") && definition["setInConstructor"].is_boolean()) << name;
    }
  }
  // Every construction parameter of a toggle becomes a display state: nothing else may go in.
  const json toggle = readJson(guiDir() / "ToggleButton.widgetdef");
  for (const auto& [name, definition] : toggle["properties"].items())
    if (definition.value("setInConstructor", false)) {
      EXPECT_EQ(definition.value("type", ""), "DisplayObject") << name;
    }
}

TEST(LayoutFiles, EveryLayoutFollowsTheFormatForItsProfile) {
  std::map<std::string, json> defs;
  for (const std::string& w : kWidgets) defs[w] = readJson(guiDir() / (w + ".widgetdef"))["properties"];
  for (const std::string& name : kLayouts) {
    for (const Set& set : kSets) {
      const std::string file = name + set.suffix;
      SCOPED_TRACE(file);
      const json layout = readJson(guiDir() / (file + ".gui"));
      ASSERT_TRUE(layout.is_object());
      EXPECT_EQ(layout.value("resolution", ""), set.profile);
      ASSERT_TRUE(layout.contains("atlases") && layout["atlases"].is_array() && !layout["atlases"].empty());
      for (const json& a : layout["atlases"]) {
        const std::string atlas = a.get<std::string>();
        ASSERT_GT(atlas.size(), 3u);
        EXPECT_EQ(atlas.substr(atlas.size() - 3), set.suffix) << atlas;
        EXPECT_EQ(kAtlases.count(atlas.substr(0, atlas.size() - 3)), 1u) << atlas;
      }
      ASSERT_TRUE(layout.contains("objects") && layout["objects"].is_array() && !layout["objects"].empty());
      std::set<std::string> names;
      for (const json& o : layout["objects"]) {
        const std::string objectName = o.value("Name", "");
        SCOPED_TRACE(objectName);
        EXPECT_FALSE(objectName.empty());
        EXPECT_TRUE(names.insert(objectName).second) << "Name used twice";
        for (const std::string& g : kGeometry) ASSERT_TRUE(o.contains(g) && o[g].is_number()) << g;
        EXPECT_GE(o["Width"].get<double>(), 0);
        EXPECT_GE(o["Height"].get<double>(), 0);
        const std::string h = o.value("AlignHorizontal", "left"), v = o.value("AlignVertical", "top");
        EXPECT_TRUE(h == "left" || h == "center" || h == "right") << h;
        EXPECT_TRUE(v == "top" || v == "center" || v == "bottom") << v;
        const std::string type = o.value("type", "");
        std::set<std::string> allowed = {"Name", "type", "X", "Y", "Width", "Height", "AlignHorizontal", "AlignVertical"};
        if (type == "Sprite") {
          EXPECT_FALSE(o.value("source", "").empty());
          allowed.insert("source");
        } else if (kWidgets.count(type)) {
          for (const auto& [property, spec] : defs[type].items()) {
            allowed.insert(property);
            if (o.contains(property) && spec.value("type", "") == "DisplayObject") {
              EXPECT_TRUE(o[property].is_string()) << property;
            }
          }
          const std::string first = type == "ToggleButton" ? "active" : "normal";
          EXPECT_FALSE(o.value(first, "").empty()) << "a " << type << " needs its " << first << " picture";
          if (type == "ToggleButton") {
            EXPECT_FALSE(o.value("inactive", "").empty());
          }
        } else {
          EXPECT_TRUE(type == "PointPlaceholder" || type == "RectanglePlaceholder") << "unknown type " << type;
        }
        if (type == "Sprite" || kWidgets.count(type)) {
          EXPECT_GT(o["Width"].get<double>(), 0);
          EXPECT_GT(o["Height"].get<double>(), 0);
          // On a screen of the profile's size every picture lies on the screen.
          const Rect r = placed(o, set.width, set.height);
          EXPECT_GE(r.x, 0);
          EXPECT_GE(r.y, 0);
          EXPECT_LE(r.right(), set.width);
          EXPECT_LE(r.bottom(), set.height);
        }
        for (const auto& [member, value] : o.items()) EXPECT_EQ(allowed.count(member), 1u) << "stray member " << member;
      }
    }
  }
}

// make_sd.py writes the "sd" layouts from the "hd" ones; an edit of one set alone is caught here.
TEST(LayoutFiles, SdLayoutsAreTheHdLayoutsHalved) {
  for (const std::string& name : kLayouts) {
    SCOPED_TRACE(name);
    const json hd = readJson(guiDir() / (name + "_hd.gui"));
    const json sd = readJson(guiDir() / (name + "_sd.gui"));
    ASSERT_EQ(hd["atlases"].size(), sd["atlases"].size());
    for (size_t i = 0; i < hd["atlases"].size(); ++i) {
      std::string atlas = hd["atlases"][i].get<std::string>();
      EXPECT_EQ(atlas.replace(atlas.size() - 3, 3, "_sd"), sd["atlases"][i].get<std::string>());
    }
    ASSERT_EQ(hd["objects"].size(), sd["objects"].size());
    for (size_t i = 0; i < hd["objects"].size(); ++i) {
      const json& h = hd["objects"][i];
      const json& s = sd["objects"][i];
      SCOPED_TRACE(h.value("Name", ""));
      for (const auto& [member, value] : h.items()) {
        ASSERT_TRUE(s.contains(member)) << member;
        if (kGeometry.count(member))
          EXPECT_DOUBLE_EQ(s[member].get<double>(), value.get<double>() / 2) << member;
        else
          EXPECT_EQ(s[member], value) << member;
      }
      EXPECT_EQ(s.size(), h.size());
    }
  }
}

// Each sprite a layout names is a frame of exactly one of the atlases that layout lists.
TEST(LayoutFiles, EverySpriteIsInOneOfTheLayoutsAtlases) {
  for (const std::string& name : kLayouts) {
    for (const Set& set : kSets) {
      const std::string file = name + set.suffix;
      SCOPED_TRACE(file);
      const json layout = readJson(guiDir() / (file + ".gui"));
      std::map<std::string, std::vector<std::string>> holders;  // sprite -> atlases holding it
      std::map<std::string, json> sizes;                        // sprite -> its spriteSourceSize
      for (const json& a : layout["atlases"]) {
        const json sheet = readJson(resDir() / "gfx" / (a.get<std::string>() + ".json"));
        if (!sheet.contains("frames")) continue;
        for (const json& f : sheet["frames"]) {
          holders[f.value("name", "")].push_back(a.get<std::string>());
          sizes[f.value("name", "")] = f.value("spriteSourceSize", json::object());
        }
      }
      std::vector<std::string> missing;
      for (const json& o : layout["objects"]) {
        std::vector<std::string> sprites;
        if (o.value("type", "") == "Sprite") sprites.push_back(o.value("source", ""));
        for (const char* p : {"normal", "active", "disabled", "inactive", "label", "activeLabel"})
          if (kWidgets.count(o.value("type", "")) && o.contains(p) && !o[p].get<std::string>().empty())
            sprites.push_back(o[p].get<std::string>());
        for (const std::string& s : sprites) {
          if (holders[s].empty()) missing.push_back(s + " (" + o.value("Name", "") + ")");
          EXPECT_LE(holders[s].size(), 1u) << s;
        }
      }
      // A zoom button returns from its press to the layout library's scale, not to the
      // stretch: it must be laid out at its picture's size (an sd picture is rounded up).
      for (const json& o : layout["objects"]) {
        if (o.value("type", "") != "ActionZoomButton" || !sizes.count(o.value("normal", ""))) continue;
        const json& size = sizes[o.value("normal", "")];
        EXPECT_NEAR(o["Width"].get<double>(), size.value("width", 0.0), 0.5) << o.value("Name", "");
        EXPECT_NEAR(o["Height"].get<double>(), size.value("height", 0.0), 0.5) << o.value("Name", "");
      }
      std::string list;
      for (const std::string& m : missing) list += "\n  " + m;
      EXPECT_TRUE(missing.empty()) << "sprites missing from the layout's atlases:" << list;
    }
  }
}

// The in-game frame gives the board 7 columns of 86 x deviceScale and, on the design
// sizes, 9 or 10 rows, by the scene's rule: 11 x deviceScale inside the top and bottom
// pieces, between the side pieces. On a taller screen (smart layout) the frame still
// reaches the bottom edge, so the board gains rows instead of leaving the foot empty.
TEST(LayoutFiles, InGameFrameHoldsABoardOfSevenColumns) {
  struct Case {
    const char* suffix;
    double w, h, resourceScale;
    int minRows, maxRows;
  };
  const Case cases[] = {{"_hd", 640, 960, 1, 9, 10},    {"_sd", 320, 480, 1, 9, 10},
                        {"_hd", 720, 1280, 1.125, 11, 11}, {"_hd", 1080, 1920, 1.6875, 11, 11},
                        {"_sd", 240, 320, 0.75, 8, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.suffix) + " on " + std::to_string(int(c.w)) + "x" + std::to_string(int(c.h)));
    const json layout = readJson(guiDir() / (std::string("IngameScene") + c.suffix + ".gui"));
    const double deviceScale = c.w / 640.0;
    auto rectOf = [&](const char* n) {
      const json* o = objectNamed(layout, n);
      EXPECT_TRUE(o) << n;
      return o ? placed(*o, c.w, c.h, c.resourceScale) : Rect{0, 0, 0, 0};
    };
    const double top = rectOf("bg_top").bottom() - 11 * deviceScale;
    const double bottom = rectOf("bg_bottom").y + 11 * deviceScale;
    const double left = rectOf("bg_left").right();
    const double right = rectOf("bg_right").x;
    const double cell = 86 * deviceScale;
    EXPECT_EQ(std::floor((right - left) / cell + 0.5), 7);
    const double rows = std::floor((bottom - top) / cell);
    EXPECT_GE(rows, c.minRows);
    EXPECT_LE(rows, c.maxRows);
    EXPECT_NEAR(rectOf("bg_bottom").bottom(), c.h, 1e-9) << "the frame stops short of the bottom edge";
    // The board's top-left corner is where the frame leaves it room.
    const Rect board = rectOf("pBoard");
    EXPECT_NEAR(board.x, left, 1e-9);
    EXPECT_NEAR(board.y, top, 1e-9);
    // The level display's anchor (next_bg's right edge) lies left of the score's right edge.
    EXPECT_LT(rectOf("next_bg").right(), rectOf("pScore").x);
    // On the design sizes the side pieces, stretched to the board's height plus
    // 10 x deviceScale, keep their drawn proportions.
    if (c.resourceScale == 1) {
      EXPECT_NEAR((bottom - top + 10 * deviceScale) / rectOf("bg_left").h, 1.0, 0.02);
    }
  }
}

// On the design sizes the objects stand where the files put them; on other screens the
// library scales them by resourceScale and anchors them to the edges they name.
TEST(LayoutBuild, EveryLayoutBuildsWithObjectsInTheirRectangles) {
  struct Device {
    Set set;
    int width, height;
    double resourceScale;
  };
  const Device devices[] = {{kSets[0], 640, 960, 1},
                            {kSets[1], 320, 480, 1},
                            {kSets[0], 720, 1280, 1.125},
                            {kSets[1], 240, 320, 0.75}};
  for (const Device& device : devices) {
    const Set& set = device.set;
    SCOPED_TRACE(std::to_string(device.width) + "x" + std::to_string(device.height));
    tintara::assettest::ResEngine e(device.width, device.height);
    e.loadLibrary();
    ASSERT_EQ(tintara::ZephraUI::currentProfile().name, set.profile);
    EXPECT_EQ(tintara::ZephraUI::currentProfile().smartLayout, device.resourceScale != 1);
    for (const std::string& name : kLayouts) {
      SCOPED_TRACE(name);
      const json layout = readJson(guiDir() / (name + set.suffix + ".gui"));
      std::shared_ptr<tintara::LayoutGroup> group;
      try {
        group = tintara::ZephraUI::loadGUI({name, {name + "_hd", name + "_sd"}});
      } catch (const std::exception& ex) {
        ADD_FAILURE() << "loadGUI: " << ex.what();
        continue;
      }
      ASSERT_TRUE(group);
      e.root().insert(group);
      for (const json& o : layout["objects"]) {
        const std::string objectName = o["Name"].get<std::string>();
        SCOPED_TRACE(objectName);
        const std::string type = o["type"].get<std::string>();
        const Rect r = placed(o, device.width, device.height, device.resourceScale);
        if (type == "PointPlaceholder") {
          const auto p = group->point(objectName);
          ASSERT_TRUE(p);
          EXPECT_NEAR(p->x, r.x + r.w / 2, 1e-9);
          EXPECT_NEAR(p->y, r.y + r.h / 2, 1e-9);
        } else if (type == "RectanglePlaceholder") {
          const auto p = group->rect(objectName);
          ASSERT_TRUE(p);
          EXPECT_NEAR(p->x, r.x, 1e-9);
          EXPECT_NEAR(p->y, r.y, 1e-9);
          EXPECT_NEAR(p->width, r.w, 1e-9);
          EXPECT_NEAR(p->height, r.h, 1e-9);
        } else {
          const auto object = group->find(objectName);
          ASSERT_TRUE(object);
          EXPECT_EQ(object->name(), objectName);
          const engine::Bounds b = object->contentBounds();
          EXPECT_NEAR(b.xMin, r.x, 1e-6);
          EXPECT_NEAR(b.yMin, r.y, 1e-6);
          EXPECT_NEAR(b.xMax, r.right(), 1e-6);
          EXPECT_NEAR(b.yMax, r.bottom(), 1e-6);
        }
      }
      group->removeSelf();
    }
  }
}

}  // namespace
