// The focus ring as a player sees it, drawn by the software renderer into
// <build>/screens/ by script lines that press keys: on the main menu, on the
// settings popup, and around a highlighted bonus cell of the board, at both
// design sizes. Checked where a wrong ring would show: around its button or
// cell, inside the screen.
#include <gtest/gtest.h>

#include <filesystem>

#include "TestOutput.h"
#include "core/ColorCell.h"
#include "shell/ControlsFixture.h"
#include "shell/MainmenuScene.h"

namespace tintara {
namespace {

using controlstest::ControlsGame;

std::shared_ptr<engine::DisplayObject> named(const engine::Group& group, const std::string& name) {
  for (const auto& child : group.children()) {
    if (child->name() == name) return child;
    if (child->isGroup())
      if (auto found = named(static_cast<const engine::Group&>(*child), name)) return found;
  }
  return nullptr;
}

bool surrounds(const engine::Bounds& outer, const engine::Bounds& inner) {
  return outer.xMin < inner.xMin && outer.yMin < inner.yMin && outer.xMax > inner.xMax && outer.yMax > inner.yMax;
}

TEST(ControlsScreens, TheRingOnTheMenuTheSettingsAndAHighlightedBonus) {
  struct Size {
    int w, h;
  };
  for (const Size size : {Size{720, 1280}, Size{320, 480}}) {
    const std::string suffix = "_" + std::to_string(size.w) + "x" + std::to_string(size.h) + ".png";
    SCOPED_TRACE(suffix);
    const auto dir = test::outputRoot() / "screens";
    std::filesystem::create_directories(dir);
    auto file = [&](const std::string& what) { return (dir / ("controls_" + what + suffix)).string(); };

    ControlsGame game("", size.w, size.h);
    game.enterMenu();
    ASSERT_EQ(game.runScript("key down\nscreenshot " + file("menu") + "\n"), "");
    auto& stage = game.h()->stage();
    auto ring = named(stage.topLayer(), "focusRing");
    ASSERT_TRUE(ring && ring->isVisible());
    auto& menu = static_cast<MainmenuScene&>(*game.h()->composer().getScene("MainmenuScene"));
    EXPECT_TRUE(surrounds(ring->contentBounds(), menu.gui()->get("btnHelp")->contentBounds()));

    ASSERT_EQ(game.runScript("key up\nkey up\nkey enter\nwait 600\nkey down\nscreenshot " +
                             file("settings") + "\n"),
              "");
    EXPECT_EQ(game.dump()["popups"], engine::Json::array({"PopupSettings"}));
    EXPECT_EQ(game.focus(), "btnSoundDown");
    EXPECT_TRUE(surrounds(ring->contentBounds(), menu.popupSettings()->gui()->get("btnSoundDown")->contentBounds()));
    ASSERT_EQ(game.runScript("key escape\nwait 700\n"), "");

    game.saveGame("super", {"rgbopgx", "boPgr.o", "g...b.."});
    auto s = game.play("super");
    ASSERT_TRUE(s && s->playing);
    ASSERT_EQ(game.runScript("key b\nkey b\nkey right\nscreenshot " + file("bonus") + "\n"), "");
    EXPECT_EQ(game.dump()["highlight"], engine::Json({{"row", 2}, {"column", 3}}));
    auto highlight = named(s->view(), "highlightRing");
    ASSERT_TRUE(highlight && highlight->isVisible());
    const auto cell = ColorCell::of(*s->gameBoard->grid().get(2, 3));
    EXPECT_TRUE(surrounds(highlight->contentBounds(), cell->contentBounds()));
    EXPECT_FALSE(ring->isVisible()) << "in play the menu's ring is gone";
  }
}

}  // namespace
}  // namespace tintara
