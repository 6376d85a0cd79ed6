// The bonus help card: its pictures per colour, closing it, and the toggle
// that hides a colour's help for good.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "IngameUiFixture.h"
#include "ingame/PopupBonus.h"
#include "persistence/SettingManager.h"

namespace tintara {
namespace {

// Opens help cards one colour at a time and checks their pictures, their closing and the choice to
// hide them. shownHelp() creates a card, counts its callbacks in closes and shows, and waits until
// it is unlocked. The toggle by itself changes only the button; closing the card passes its state
// to the settings held in memory, and a separate save writes them to the file.
class PopupBonusTest : public ::testing::Test {
 protected:
  std::shared_ptr<PopupBonus> shownHelp(const std::string& color) {
    auto popup = Popup::create<PopupBonus>(color);
    // The listener is added before show(), so no close can be missed.
    popup->addEventListener("onClose", [this](const engine::Event&) { ++closes; });
    popup->show([this] { ++shows; });
    ui.advance(350);
    EXPECT_FALSE(popup->locked());
    return popup;
  }
  ingametest::ShippedUi ui;
  int closes = 0;
  int shows = 0;
};

TEST_F(PopupBonusTest, EveryColourShowsItsOwnPicturesInTheirPlaces) {
  for (const char* color : {"r", "b", "g", "o", "p"}) {
    SCOPED_TRACE(color);
    auto popup = shownHelp(color);
    const auto& help = PopupBonus::helpOf(color);
    EXPECT_TRUE(ingametest::showsPicture(*popup->icon(), help.icon));
    EXPECT_TRUE(ingametest::showsPicture(*popup->label(), help.label));
    EXPECT_TRUE(ingametest::showsPicture(*popup->text(), help.content));
    auto plain = TextureManager::getSprite(help.icon);
    // The icon is drawn at 0.66 of its sprite's size: a sprite 100 wide would appear 66 wide.
    EXPECT_NEAR(popup->icon()->contentBounds().width(), 0.66 * plain->contentBounds().width(), 1e-6);
    const engine::Bounds card = popup->gui()->get("bg")->contentBounds();
    EXPECT_NEAR((card.xMin + card.xMax) / 2, 360, 1);
    EXPECT_NEAR((card.yMin + card.yMax) / 2, 640, 1);
    for (const auto& picture : {popup->icon(), popup->label(), popup->text()}) {
      const engine::Bounds b = picture->contentBounds();
      EXPECT_TRUE(card.contains(b.xMin, b.yMin) && card.contains(b.xMax, b.yMax));
    }
    EXPECT_FALSE(popup->btnHide()->isActive());
    // Each card is closed before the next colour opens, so two cards never overlap in this loop.
    popup->close();
    ui.advance(300);
  }
  // An unknown colour throws and does not fall back to another colour's help.
  EXPECT_THROW(PopupBonus::helpOf("x"), std::invalid_argument);
}

TEST_F(PopupBonusTest, ClosingRemovesTheCardAfterOnClose) {
  auto popup = shownHelp("r");
  EXPECT_EQ(shows, 1);
  ASSERT_EQ(topHidablePopup().get(), static_cast<BackKeyHandler*>(popup.get()));
  ASSERT_TRUE(ui.tapOn(*popup->btnClose()));
  EXPECT_FALSE(topHidablePopup());
  ui.advance(300);
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(popup->isDestroyed());
  EXPECT_FALSE(PopupBonus::isHidden("r")) << "the toggle was off";

  // The back key: ignored while zooming in, closes once shown.
  auto next = Popup::create<PopupBonus>("g");
  next->addEventListener("onClose", [this](const engine::Event&) { ++closes; });
  next->show();
  ui.advance(100);
  ui.h.pressBack();
  // 400 ms after show() the card is fully shown. The early key went to the scene and was not kept
  // for later.
  ui.advance(300);
  EXPECT_EQ(ui.sceneBackKeys, 1);
  EXPECT_FALSE(next->isDestroyed());
  ui.h.pressBack();
  ui.advance(300);
  EXPECT_EQ(closes, 2);
  EXPECT_TRUE(next->isDestroyed());
}

TEST_F(PopupBonusTest, TheToggleHidesOnlyThatColourInMemoryUntilSaved) {
  auto popup = shownHelp("o");
  ASSERT_TRUE(ui.tapOn(*popup->btnHide()));
  EXPECT_TRUE(popup->btnHide()->isActive());
  EXPECT_FALSE(PopupBonus::isHidden("o")) << "only closing takes the choice";
  ui.tapOn(*popup->btnClose());
  ui.advance(300);
  // The choice can be read from memory before any file exists.
  EXPECT_TRUE(PopupBonus::isHidden("o"));
  EXPECT_FALSE(PopupBonus::isHidden("p"));
  EXPECT_FALSE(std::filesystem::exists(ui.documents / SettingManager::kSettingFile))
      << "written when the scene is left, not now";
  SettingManager::instance().save();
  auto stored = utils::loadData(SettingManager::kSettingFile);
  ASSERT_TRUE(stored.value);
  // The key ends in the colour's letter, so every colour has its own entry.
  EXPECT_EQ((*stored.value)["hideBonusHelp_o"], true);
}

TEST_F(PopupBonusTest, TogglingBackOffBeforeClosingKeepsTheHelp) {
  auto popup = shownHelp("b");
  ui.tapOn(*popup->btnHide());
  ui.tapOn(*popup->btnHide());
  // Closing by the back key takes the toggle's state too. After two taps it is off, so nothing is
  // hidden.
  ui.h.pressBack();
  ui.advance(300);
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(PopupBonus::isHidden("b"));
}

}  // namespace
}  // namespace tintara
