#include "ui/ZephraUI.h"

#include <gtest/gtest.h>

#include "engine/display/Text.h"
#include "ui/ActionButton.h"
#include "ui/ActionZoomButton.h"
#include "ui/ToggleButton.h"
#include "ui/UiFixture.h"

namespace tintara {
namespace {

using uitest::errorOf;
using uitest::UiEngine;

const LayoutDescriptor kTestScreen{"TestScreen", {"TestScreen_hd", "TestScreen_sd"}};

// The game's profiles and widget classes, then the fixture screen built once.
std::shared_ptr<LayoutGroup> buildTestScreen(UiEngine& ui) {
  ui.chooseProfile();
  ui.loadWidgets();
  return ZephraUI::loadGUI(kTestScreen);
}

TEST(ZephraUITest, ProfileChoiceReadsFilesAndReplacesTheDeviceSizeOnAnExactMatch) {
  struct Case {
    int w, h;
    std::vector<std::string> profiles;
    const char* chosen;
    double profileW, profileH;
    bool smart;
    double deviceW, deviceH;  // as the library uses it from then on
  };
  const Case cases[] = {
      {640, 960, {"iPhone4", "iPhone"}, "iPhone4", 640, 960, false, 640, 960},
      {640, 950, {"iPhone4", "iPhone"}, "iPhone4", 640, 960, false, 640, 960},
      {720, 1280, {"iPhone4", "iPhone"}, "iPhone4", 640, 960, true, 720, 1280},
      {240, 320, {"iPhone4", "iPhone"}, "iPhone", 320, 480, true, 240, 320},
      // Written as landscape, compared (and kept) swapped on a portrait device.
      {640, 960, {"Wide", "iPhone"}, "Wide", 640, 960, false, 640, 960},
      // Only the device's art set is a candidate: a screen over 320 wide draws the
      // large pictures, so it takes the large layouts even when the small size is nearer.
      {480, 720, {"iPhone", "iPhone4"}, "iPhone4", 640, 960, true, 480, 720},
      {360, 640, {"iPhone4", "iPhone"}, "iPhone4", 640, 960, true, 360, 640},
      {375, 667, {"iPhone", "iPhone4"}, "iPhone4", 640, 960, true, 375, 667},
      {320, 568, {"iPhone4", "iPhone"}, "iPhone", 320, 480, true, 320, 568},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " " + c.profiles[0]);
    UiEngine ui(c.w, c.h);
    ui.chooseProfile(c.profiles);
    const ResolutionProfile& p = ZephraUI::currentProfile();
    EXPECT_EQ(p.name, c.chosen);
    EXPECT_DOUBLE_EQ(p.width, c.profileW);
    EXPECT_DOUBLE_EQ(p.height, c.profileH);
    EXPECT_EQ(p.smartLayout, c.smart);
    EXPECT_DOUBLE_EQ(ZephraUI::deviceWidth(), c.deviceW);
    EXPECT_DOUBLE_EQ(ZephraUI::deviceHeight(), c.deviceH);
  }
}

TEST(ZephraUITest, OrientationByWidthAndHeight) {
  EXPECT_EQ(ZephraUI::getOrientation(960, 640), "landscape");
  EXPECT_EQ(ZephraUI::getOrientation(640, 640), "portrait");
  EXPECT_EQ(ZephraUI::changeOrientation(640, 960), std::make_pair(960.0, 640.0));
}

TEST(ZephraUITest, SmartLayoutScalesRectanglesAndAppliesAnchorsAt720x1280) {
  UiEngine ui(720, 1280);
  auto group = buildTestScreen(ui);
  ui.root().insert(group);

  // resourceScale 1.125: X 100, Width 200 anchored left spans 112.5 .. 337.5.
  auto left = group->get<ActionButton>("btnLeft");
  EXPECT_BOX_NEAR(*left, 112.5, 337.5, 337.5, 427.5);
  // X -200, Width 200 anchored right: from 225 px left of the right edge up to it.
  EXPECT_BOX_NEAR(*group->get("btnRight"), 720 - 225, 337.5, 720, 427.5);
  // Y -100, Height 40 anchored bottom: 112.5 above the bottom edge, 45 high.
  EXPECT_BOX_NEAR(*group->get("btnBottom"), 303.75, 1280 - 112.5, 416.25, 1280 - 67.5);
  // Centred on both axes.
  EXPECT_BOX_NEAR(*group->get("btnCenter"), 360 - 33.75, 640 - 33.75, 360 + 33.75, 640 + 33.75);
  // A sprite fills its rectangle whatever its frame size (365 x 249 stretched to 720 x 280.125).
  EXPECT_BOX_NEAR(*group->get("bg_top"), 0, 0, 720, 249 * 1.125);

  auto board = group->rect("pBoard");
  ASSERT_TRUE(board);
  EXPECT_DOUBLE_EQ(board->x, 22.5);
  EXPECT_DOUBLE_EQ(board->y, 562.5);
  EXPECT_DOUBLE_EQ(board->width, 675);
  EXPECT_DOUBLE_EQ(board->height, 225);
  auto score = group->point("pScore");  // the rectangle's centre
  ASSERT_TRUE(score);
  EXPECT_DOUBLE_EQ(score->x, 112.5 + 56.25);
  EXPECT_DOUBLE_EQ(score->y, 45 + 33.75);

  EXPECT_EQ(left->name(), "btnLeft");
  EXPECT_DOUBLE_EQ(*left->zephraScaleX, 1.125);
  EXPECT_DOUBLE_EQ(*left->zephraScaleY, 1.125);
}

TEST(ZephraUITest, ExactMatchAt640x950UsesDesignedPositionsOnA960PixelScreen) {
  UiEngine ui(640, 950);
  auto group = buildTestScreen(ui);

  auto left = group->get<ActionButton>("btnLeft");
  EXPECT_BOX_NEAR(*left, 100, 300, 300, 380);
  EXPECT_DOUBLE_EQ(left->xScale(), 2);  // Width 200 over the 100 px frame
  EXPECT_FALSE(left->zephraScaleX);
  EXPECT_BOX_NEAR(*group->get("btnRight"), 440, 300, 640, 380);
  // Bottom-anchored by the profile's 960, so 10 px lower than the screen's own edge would put it.
  EXPECT_BOX_NEAR(*group->get("btnBottom"), 270, 860, 370, 900);
  EXPECT_EQ(group->rect("pBoard")->y, 500);
}

TEST(ZephraUITest, TwoBuildsOfOneLayoutAreSeparateObjectsAtTheSamePlaces) {
  UiEngine ui(720, 1280);
  ui.chooseProfile();
  ui.loadWidgets();
  auto first = ZephraUI::loadGUI(kTestScreen);
  // The cache is keyed by the layout's name: the files are not consulted again.
  auto second = ZephraUI::loadGUI({"TestScreen", {"Unmatched_hd"}});
  for (const char* name : {"bg_top", "btnLeft", "btnRight", "btnBottom", "btnCenter"}) {
    SCOPED_TRACE(name);
    auto a = first->get(name), b = second->get(name);
    EXPECT_NE(a, b);
    const auto boxA = uitest::boxOf(*a);
    EXPECT_BOX_NEAR(*b, boxA.xMin, boxA.yMin, boxA.xMax, boxA.yMax);
  }
  EXPECT_DOUBLE_EQ(second->rect("pBoard")->x, first->rect("pBoard")->x);
  first->get<ActionButton>("btnRight")->setEnabled(false);
  EXPECT_EQ(second->get<ActionButton>("btnRight")->displayState(), "normal");
}

TEST(ZephraUITest, AnchorsAreAppliedOnceEvenWhenTheLayoutWasPreloaded) {
  UiEngine ui(720, 1280);
  ui.chooseProfile();
  ui.loadWidgets();
  ZephraUI::preloadGUI(kTestScreen);
  ZephraUI::preloadGUI(kTestScreen);
  auto group = ZephraUI::loadGUI(kTestScreen);
  EXPECT_BOX_NEAR(*group->get("btnRight"), 495, 337.5, 720, 427.5);
  auto again = ZephraUI::loadGUI(kTestScreen);
  EXPECT_BOX_NEAR(*again->get("btnRight"), 495, 337.5, 720, 427.5);
}

TEST(ZephraUITest, SmallDeviceTakesTheSdLayoutWithItsAtlas) {
  UiEngine ui(240, 320);
  auto group = buildTestScreen(ui);
  EXPECT_EQ(TextureManager::atlasNames(), std::vector<std::string>{"testTexture_sd"});
  // Designed at 50, 150, 100 x 40 for 320 x 480; resourceScale 0.75.
  EXPECT_BOX_NEAR(*group->get("btnLeft"), 37.5, 112.5, 112.5, 142.5);
  EXPECT_FALSE(group->has("btnRight"));
}

TEST(ZephraUITest, WidgetPropertiesAreConvertedByTheirDefinition) {
  UiEngine ui(640, 960);
  auto group = buildTestScreen(ui);

  // "" for a display object gives none: the state is unknown.
  auto left = group->get<ActionButton>("btnLeft");
  EXPECT_TRUE(left->hasDisplayState("active"));
  EXPECT_FALSE(left->hasDisplayState("disabled"));
  EXPECT_TRUE(group->get<ActionButton>("btnRight")->hasDisplayState("disabled"));

  auto zoom = group->get<ActionZoomButton>("btnBottom");
  ASSERT_TRUE(zoom->text());
  EXPECT_EQ(zoom->text()->text(), "Play");
  EXPECT_DOUBLE_EQ(zoom->text()->fontSize(), 24);  // written as the text "24"
  EXPECT_EQ(zoom->soundFx(), "uiclick");           // assigned after construction
  const ParamValue* tag = zoom->property("tag");   // a type the library does not know
  ASSERT_TRUE(tag);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(*tag));

  auto toggle = group->get<ToggleButton>("btnCenter");
  EXPECT_EQ(toggle->displayState(), "inactive");
  EXPECT_EQ(toggle->states().size(), 2u);

  // The sprite is built unscaled, then stretched.
  EXPECT_DOUBLE_EQ(group->get("bg_top")->xScale(), 640.0 / 365);
}

TEST(ZephraUITest, ErrorsInShippedDataStopWithTheirCulprit) {
  UiEngine ui(720, 1280);
  EXPECT_EQ(errorOf([] { ZephraUI::addSupportedResolutions({"iPhone4", "NoSuchProfile"}); }),
            "ZephraUI: Cannot load resolution profile NoSuchProfile");
  ui.chooseProfile();
  EXPECT_EQ(errorOf([] { ZephraUI::loadWidgetDefinitions({"NoSuchWidget"}); }),
            "ZephraUI: Cannot load widget definition NoSuchWidget");
  ui.loadWidgets();

  // No file for the current profile: logged by preloadGUI, fatal in loadGUI.
  ZephraUI::preloadGUI({"Unmatched", {"Unmatched_hd"}});
  EXPECT_EQ(errorOf([] { ZephraUI::loadGUI({"Unmatched", {"Unmatched_hd"}}); }), "Cannot load Unmatched");
  EXPECT_EQ(errorOf([] { ZephraUI::loadGUI({"Missing", {"Missing_hd", "TestScreen_hd"}}); }),
            "ZephraUI: Cannot load layout file Missing_hd");
  EXPECT_EQ(errorOf([] { ZephraUI::loadGUI({"BadType", {"BadType_hd"}}); }),
            "ZephraUI: No widget definition for type FancyWidget of thing");
}

TEST(ZephraUITest, UseOriginalSizeLeavesTheLayoutUnscaledUnderSmartLayout) {
  UiEngine ui(720, 1280);
  ui.chooseProfile();
  ui.loadWidgets();
  auto group = ZephraUI::loadGUI({"TestScreenOriginal", {"TestScreen_hd"}, true});
  auto left = group->get<ActionButton>("btnLeft");
  EXPECT_BOX_NEAR(*left, 100, 300, 300, 380);
  EXPECT_FALSE(left->zephraScaleX);
  // Anchors still use the true device size.
  EXPECT_BOX_NEAR(*group->get("btnRight"), 520, 300, 720, 380);
}

TEST(ZephraUITest, LayoutGroupLetsTouchesThrough) {
  UiEngine ui(640, 960);
  ui.chooseProfile();
  ui.loadWidgets();
  int beneath = 0;
  auto floor = ui.e().display().newRect(&ui.root(), 0, 0, 2000, 2000);
  auto id = floor->addTouchListener([&](const engine::TouchEvent&) { return ++beneath, true; });
  (void)id;
  ui.root().insert(ZephraUI::loadGUI(kTestScreen));
  ui.h.tap(320, 800);  // on no button
  EXPECT_EQ(beneath, 2);
  ui.h.tap(200, 340);  // on btnLeft, which consumes it
  EXPECT_EQ(beneath, 2);
}

}  // namespace
}  // namespace tintara
