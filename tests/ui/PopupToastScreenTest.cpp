// A screen as the player sees it: a layout, a popup shown over it and a toast
// risen in front of both, drawn headless by the software renderer into
// <build>/popup_toast.png and checked at a few telling points.
#include <SDL.h>
#include <SDL_image.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>

#include "engine/Engine.h"
#include "engine/display/Text.h"
#include "ui/ActionButton.h"
#include "ui/Popup.h"
#include "ui/Toast.h"
#include "ui/UiFixture.h"

namespace tintara {
namespace {

struct Rgb {
  int r, g, b;
};

Rgb pixelAt(SDL_Surface* s, int x, int y) {
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  const auto* p = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
  Rgb out{p[0], p[1], p[2]};
  SDL_FreeSurface(rgba);
  return out;
}

class PopupToastScreenTest : public ::testing::Test {
 protected:
  uitest::UiEngine ui;
};

TEST_F(PopupToastScreenTest, PopupAndToastOverALayout) {
  ui.chooseProfile();
  ui.loadWidgets();
  // A light scene background, so that the dimming and the toast's box show.
  auto backdrop = app().display().newRect(nullptr, 360, 640, 720, 1280);
  backdrop->setFillColor(210, 205, 190);
  auto layout = ZephraUI::loadGUI({"TestScreen", {"TestScreen_hd"}});
  app().stage().root().insert(layout);

  auto ctx = app().display().context();
  auto content = std::make_shared<engine::Group>(ctx);
  content->insert(TextureManager::getSprite("bg_popup.png"));
  engine::TextOptions title;
  title.text = "Paused";
  title.fontSize = 40;
  title.y = -80;
  auto titleText = std::make_shared<engine::Text>(ctx, title);
  titleText->setPosition(0, -80);
  content->insert(titleText);
  WidgetParams buttonParams{{"normal", TextureManager::getSprite("btn_normal.png")},
                            {"active", TextureManager::getSprite("btn_active.png")}};
  auto resume = std::make_shared<ActionButton>(buttonParams);
  resume->setPosition(0, 60);
  content->insert(resume);

  auto popup = Popup::create<Popup>();
  popup->setContent(content);
  popup->show();
  ui.h.advance(300);
  ASSERT_FALSE(popup->locked());
  Toast::show({"Score sent to the leaderboard", Toast::kSuccessColor, {}, {}});
  ui.h.advance(1000);

  const std::filesystem::path file = uitest::outputDir() / "popup_toast.png";
  std::filesystem::remove(file);
  ASSERT_TRUE(ui.h.screenshot(file.string()));
  SDL_Surface* shot = IMG_Load(file.string().c_str());
  ASSERT_NE(shot, nullptr) << IMG_GetError();
  EXPECT_EQ(shot->w, 720);
  EXPECT_EQ(shot->h, 1280);

  // The dialog's panel in the middle of the screen, undimmed (the front
  // blocker has gone once the popup is shown).
  const engine::Bounds panel = content->contentBounds();
  const Rgb middle = pixelAt(shot, static_cast<int>(panel.xMin + 20), static_cast<int>((panel.yMin + panel.yMax) / 2));
  EXPECT_NEAR(middle.r, 70, 3);
  EXPECT_NEAR(middle.g, 90, 3);
  EXPECT_NEAR(middle.b, 160, 3);
  // The layout's top banner shows through the background, dimmed by black at 100/255.
  const Rgb banner = pixelAt(shot, 30, 30);
  EXPECT_NEAR(banner.b, 160 * (1 - 100.0 / 255), 4);
  // Empty scene, dimmed likewise.
  const Rgb empty = pixelAt(shot, 600, 900);
  EXPECT_NEAR(empty.r, 210 * (1 - 100.0 / 255), 4);
  // The toast's panel: near black inside, low on the screen, centred; a rim in
  // the text's green along its sides; rounded, so its corner shows the scene.
  auto toastBounds = app().stage().root().children().back()->contentBounds();
  EXPECT_NEAR((toastBounds.xMin + toastBounds.xMax) / 2, 360, 1);
  const int midY = static_cast<int>((toastBounds.yMin + toastBounds.yMax) / 2);
  const Rgb box = pixelAt(shot, static_cast<int>(toastBounds.xMin + 12), midY);
  EXPECT_LT(box.r + box.g + box.b, 30);
  const Rgb rim = pixelAt(shot, static_cast<int>(toastBounds.xMin + 1), midY);
  EXPECT_GT(rim.g, rim.r + 80);
  const Rgb corner = pixelAt(shot, static_cast<int>(toastBounds.xMin + 1), static_cast<int>(toastBounds.yMin + 1));
  EXPECT_NEAR(corner.r, 210 * (1 - 100.0 / 255), 4) << "a square corner would be dark here";
  SDL_FreeSurface(shot);
}

}  // namespace
}  // namespace tintara
