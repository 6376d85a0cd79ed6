// Checks that what a player reads stays readable and in place: baked labels are tall enough on
// the small screen, every button of the game has one label size, layouts show their pictures at
// the size they were drawn for, nothing lands on a title, and the help screen's exit button keeps
// clear of the corner it is pinned to.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "assets/ArtPixels.h"

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

using tintara::assettest::FramePixels;
using tintara::assettest::framePixels;
using tintara::assettest::readJson;
using tintara::assettest::resDir;
using tintara::assettest::sheetFrames;

const std::vector<std::string> kAtlases = {"imageTexture", "ingameNoelTexture", "ingameTexture", "mainmenuTexture"};

// A frame of whichever atlas holds it, or a loose picture of that name.
FramePixels picture(const std::string& set, const std::string& name) {
  for (const auto& atlas : kAtlases) {
    FramePixels f = framePixels(atlas, set, name);
    if (f.w) return f;
  }
  FramePixels f;
  auto s = tintara::assettest::loadPicture(resDir() / "gfx/image" / set / name);
  if (!s) return f;
  f.w = s->w;
  f.h = s->h;
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x) f.px.push_back(tintara::assettest::pixelAt(s.get(), x, y));
  return f;
}

SDL_Color hex(const char* h) {
  auto v = std::stoul(h + 1, nullptr, 16);
  return {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), 255};
}

int distance(SDL_Color a, SDL_Color b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

// The height in pixels of the text drawn in `ink`: the rows holding pixels of that colour. With
// `afterIcon`, the first group of columns (an icon drawn in the same colour, left of the text and
// apart from it by more than the letters are apart) is left out.
int textHeight(const FramePixels& f, SDL_Color ink, bool afterIcon) {
  const int near = 40;
  std::vector<int> columns;
  for (int x = 0; x < f.w; ++x)
    for (int y = 0; y < f.h; ++y)
      if (f.at(x, y).a > 200 && distance(f.at(x, y), ink) <= near) {
        columns.push_back(x);
        break;
      }
  if (columns.empty()) return 0;
  int from = columns.front();
  if (afterIcon) {
    const int gap = std::max(4, f.h / 9);
    for (size_t i = 1; i < columns.size(); ++i)
      if (columns[i] - columns[i - 1] > gap) {
        from = columns[i];
        break;
      }
  }
  int top = f.h, bottom = -1;
  for (int x = from; x < f.w; ++x)
    for (int y = 0; y < f.h; ++y)
      if (f.at(x, y).a > 200 && distance(f.at(x, y), ink) <= near) top = std::min(top, y), bottom = std::max(bottom, y);
  return bottom < top ? 0 : bottom - top + 1;
}

struct Label {
  std::string name;
  const char* ink;
  bool afterIcon;
};

// Every baked label and button, with the colour of its letters.
const std::vector<Label>& labels() {
  static const std::vector<Label> list = {
      {"level.png", "#ffffff", false},          {"score.png", "#ffffff", false},
      {"slowtime.png", "#9fe3ff", true},        {"yourscore.png", "#ffffff", false},
      {"best.png", "#ffe066", false},           {"rank.png", "#ffffff", false},
      {"record_label.png", "#ffffff", false},   {"share_label.png", "#9cc4ff", false},
      {"gameover_text.png", "#ffc23a", false},  {"mode_label.png", "#ffc23a", false},
      {"quit_label.png", "#ffc23a", false},     {"howto.png", "#ffc23a", false},
      {"label_cross.png", "#ffc23a", false},    {"label_x5.png", "#ffc23a", false},
      {"studio_name.png", "#e9eef8", false},    {"checkbox1.png", "#e9eef8", false},
      {"combo_label.png", "#ff9c5a", false},    {"level_up.png", "#ffe066", true},
  };
  return list;
}

struct Button {
  std::string name;
  const char* ink;
};

// The buttons with a label; they are one class to the player, so their letters share one size.
const std::vector<Button>& buttons() {
  static const std::vector<Button> list = {
      {"play_normal.png", "#ffffff"},       {"play_active.png", "#ffffff"},     {"help_normal.png", "#ffffff"},
      {"highscores_normal.png", "#ffffff"}, {"moregame_normal.png", "#ffffff"}, {"classic_normal.png", "#ffffff"},
      {"super_normal.png", "#ffffff"},      {"frozen_mode_btn_normal.png", "#ffffff"},
      {"resume_normal.png", "#ffffff"},     {"retry_normal.png", "#ffffff"},    {"mainmenu_normal.png", "#ffffff"},
      {"facebook_normal.png", "#ffffff"},   {"ok_normal.png", "#ffffff"},       {"cancel_normal.png", "#2b3445"},
  };
  return list;
}

// On the 320 x 480 screen the "sd" pictures are shown at their own size.
TEST(Readability, TextIsAtLeastNinePixelsHighOnTheSmallScreen) {
  for (const Label& l : labels()) {
    const FramePixels f = picture("sd", l.name);
    ASSERT_GT(f.w, 0) << l.name;
    EXPECT_GE(textHeight(f, hex(l.ink), l.afterIcon), 9) << l.name;
  }
  for (const Button& b : buttons()) {
    const FramePixels f = picture("sd", b.name);
    ASSERT_GT(f.w, 0) << b.name;
    EXPECT_GE(textHeight(f, hex(b.ink), true), 9) << b.name;
  }
}

TEST(Readability, EveryButtonLabelHasOneSize) {
  std::map<int, std::vector<std::string>> byHeight;
  for (const Button& b : buttons()) {
    const FramePixels f = picture("hd", b.name);
    ASSERT_GT(f.w, 0) << b.name;
    byHeight[textHeight(f, hex(b.ink), true)].push_back(b.name);
  }
  ASSERT_FALSE(byHeight.empty());
  std::string sizes;
  for (const auto& [h, names] : byHeight) sizes += " " + std::to_string(h) + " px: " + names.front() + (names.size() > 1 ? "..." : "");
  // Caps only, so one font size gives one height; a pixel of rounding is allowed.
  EXPECT_LE(byHeight.rbegin()->first - byHeight.begin()->first, 1) << sizes;
}

// The result rows read as one table: the same letter height and the same left edge.
TEST(Readability, ResultRowLabelsShareTheirSizeAndLeftEdge) {
  const json layout = readJson(tintara::assettest::resDir() / "ZephraGUI" / "PopupResult_hd.gui");
  std::map<std::string, double> left;
  for (const auto& o : layout["objects"]) left[o["Name"]] = o.value("X", 0.0);
  EXPECT_EQ(left["labelScore"], left["labelBest"]);
  EXPECT_EQ(left["labelScore"], left["labelRank"]);
  std::vector<int> heights, inkLeft;
  for (const auto& [name, ink] : std::vector<std::pair<std::string, const char*>>{
           {"yourscore.png", "#ffffff"}, {"best.png", "#ffe066"}, {"rank.png", "#ffffff"}}) {
    const FramePixels f = picture("hd", name);
    ASSERT_GT(f.w, 0) << name;
    heights.push_back(textHeight(f, hex(ink), false));
    int x0 = f.w;
    for (int y = 0; y < f.h; ++y)
      for (int x = 0; x < f.w; ++x)
        if (f.at(x, y).a > 128) x0 = std::min(x0, x);
    inkLeft.push_back(x0);
  }
  EXPECT_LE(*std::max_element(heights.begin(), heights.end()) - *std::min_element(heights.begin(), heights.end()), 1);
  EXPECT_LE(*std::max_element(inkLeft.begin(), inkLeft.end()) - *std::min_element(inkLeft.begin(), inkLeft.end()), 2);
}

// A stretched picture blurs on the small screen and its corners swell: each picture of a layout is
// given at its own size. The side pieces of the in-game frame are the exception: the scene
// stretches them to the board's height, so they are drawn to stretch vertically.
TEST(Readability, LayoutsShowEveryPictureAtItsOwnSize) {
  std::map<std::string, std::map<std::string, std::pair<int, int>>> sizes;  // set -> name -> size
  for (const std::string set : {"hd", "sd"})
    for (const auto& atlas : kAtlases)
      for (const auto& f : sheetFrames(atlas, set)) sizes[set][f.name] = {f.rect.w, f.rect.h};
  int checked = 0;
  for (const auto& e : fs::directory_iterator(resDir() / "ZephraGUI")) {
    if (e.path().extension() != ".gui") continue;
    const json layout = readJson(e.path());
    const std::string set = layout["resolution"] == "iPhone" ? "sd" : "hd";
    for (const auto& o : layout["objects"]) {
      const std::string name = o["Name"];
      std::string sprite = o.value("source", "");
      if (sprite.empty() && o.contains("normal")) sprite = o["normal"];
      if (sprite.empty() && o.contains("active")) sprite = o["active"];
      if (sprite.empty()) continue;
      SCOPED_TRACE(e.path().filename().string() + " " + name + " (" + sprite + ")");
      auto it = sizes[set].find(sprite);
      ASSERT_NE(it, sizes[set].end());
      ++checked;
      // "sd" layouts are the "hd" ones halved, so an odd "hd" size may show half a pixel smaller.
      const double slack = set == "sd" ? 0.5 : 0;
      EXPECT_NEAR(o["Width"].get<double>(), it->second.first, slack);
      if (name != "bg_left" && name != "bg_right") {
        EXPECT_NEAR(o["Height"].get<double>(), it->second.second, slack);
      }
    }
  }
  EXPECT_GT(checked, 0);
}

// The "new record" stamp lands on the result panel at pRecord; it may cover neither the title's
// letters nor the panel's caption.
TEST(Readability, RecordStampLandsClearOfTheTitleAndCaption) {
  const json layout = readJson(resDir() / "ZephraGUI" / "PopupResult_hd.gui");
  std::map<std::string, json> objects;
  for (const auto& o : layout["objects"]) objects[o["Name"]] = o;
  struct Box {
    double x0, y0, x1, y1;
  };
  const json& p = objects["pRecord"];
  const double cx = p["X"].get<double>() + p["Width"].get<double>() / 2, cy = p["Y"].get<double>() + p["Height"].get<double>() / 2;
  // The stamp is its two pictures centred on each other; its ink is what covers.
  Box stamp{1e9, 1e9, -1e9, -1e9};
  for (const std::string part : {"new_1.png", "new_2.png"}) {
    const FramePixels f = picture("hd", part);
    ASSERT_GT(f.w, 0) << part;
    for (int y = 0; y < f.h; ++y)
      for (int x = 0; x < f.w; ++x)
        if (f.at(x, y).a > 60) {
          stamp.x0 = std::min(stamp.x0, cx - f.w / 2.0 + x), stamp.x1 = std::max(stamp.x1, cx - f.w / 2.0 + x);
          stamp.y0 = std::min(stamp.y0, cy - f.h / 2.0 + y), stamp.y1 = std::max(stamp.y1, cy - f.h / 2.0 + y);
        }
  }
  for (const std::string name : {"tittle", "record_label"}) {
    const json& o = objects[name];
    const FramePixels f = picture("hd", o["source"]);
    ASSERT_GT(f.w, 0) << name;
    int covered = 0;
    for (int y = 0; y < f.h; ++y)
      for (int x = 0; x < f.w; ++x) {
        const double sx = o["X"].get<double>() + x, sy = o["Y"].get<double>() + y;
        // The stamp's ink box is a generous stand-in for its rotated band.
        if (f.at(x, y).a > 128 && sx >= stamp.x0 && sx <= stamp.x1 && sy >= stamp.y0 && sy <= stamp.y1) ++covered;
      }
    EXPECT_EQ(covered, 0) << "the stamp covers " << covered << " pixels of " << name;
  }
}

// Every popup's title sits in the middle of its panel, as the player reads them one after another.
TEST(Readability, PopupTitlesAreCentredOnTheirPanels) {
  const struct {
    const char* layout;
    const char* panel;
    const char* title;
  } popups[] = {{"PopupGameMode", "bg", "label"},         {"PopupQuitgame", "bg", "label"},
                {"PopupRecords", "bg", "label"},          {"PopupReplays", "bg", "label"},
                {"PopupBonus", "bg", "pLabel"},
                {"PopupNotification", "bg_popup", "pTittle"}, {"PopupResult", "rect_bg", "tittle"}};
  for (const auto& p : popups)
    for (const std::string set : {"_hd", "_sd"}) {
      SCOPED_TRACE(p.layout + set);
      const json layout = readJson(resDir() / "ZephraGUI" / (p.layout + set + ".gui"));
      std::map<std::string, json> objects;
      for (const auto& o : layout["objects"]) objects[o["Name"]] = o;
      ASSERT_TRUE(objects.count(p.panel) && objects.count(p.title));
      const auto centre = [](const json& o) { return o["X"].get<double>() + o["Width"].get<double>() / 2; };
      EXPECT_DOUBLE_EQ(centre(objects[p.title]), centre(objects[p.panel]));
    }
}

// The help screen pins its exit button to the bottom-left corner, so the picture leaves a margin.
TEST(Readability, ExitButtonKeepsClearOfTheScreenCorner) {
  for (const std::string set : {"hd", "sd"})
    for (const std::string name : {"exit_active.png", "exit_normal.png"}) {
      const FramePixels f = picture(set, name);
      ASSERT_GT(f.w, 0) << name;
      int left = f.w, bottom = -1;
      for (int y = 0; y < f.h; ++y)
        for (int x = 0; x < f.w; ++x)
          if (f.at(x, y).a > 40) left = std::min(left, x), bottom = std::max(bottom, y);
      const int margin = set == "hd" ? 10 : 5;
      EXPECT_GE(left, margin) << set << " " << name;
      EXPECT_LE(bottom, f.h - 1 - margin) << set << " " << name;
    }
}

}  // namespace
