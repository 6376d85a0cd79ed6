// A screen made of the shipped art as a player would see it: the in-game layout
// at 720 x 1280 (smart layout), a notice popup built from its own layout over it,
// and a toast in front of both, drawn by the software renderer into
// <build>/screens/ingame_notice_toast.png for a look, and checked at telling points.
#include <SDL.h>
#include <SDL_image.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "TestOutput.h"
#include "LayoutTestSupport.h"
#include "ui/Popup.h"
#include "ui/Toast.h"

namespace tintara {
namespace {

TEST(ShippedScreen, NoticePopupAndToastOverTheInGameLayout) {
  assettest::ResEngine e(720, 1280);
  installColorConvention(e.engine());
  e.loadLibrary();
  for (const char* atlas : {"imageTexture", "ingameTexture", "mainmenuTexture", "ingameNoelTexture"})
    TextureManager::loadAtlas(atlas, true);

  auto screen = ZephraUI::loadGUI({"IngameScene", {"IngameScene_hd", "IngameScene_sd"}});
  e.root().insert(screen);
  // A popup's content has its origin at its visual centre, so the layout is held centred.
  auto notice = e.engine().display().newGroup(nullptr);
  auto layout = ZephraUI::loadGUI({"PopupNotification", {"PopupNotification_hd", "PopupNotification_sd"}});
  notice->insert(layout);
  const auto size = layout->contentBounds();
  layout->setPosition(-size.width() / 2, -size.height() / 2);
  auto popup = Popup::create<Popup>();
  popup->setContent(notice);
  popup->show();
  e.advance(600);
  ASSERT_FALSE(popup->locked());
  Toast::failure("Can not connect to the leaderboard");
  e.advance(1200);

  const auto dir = test::outputRoot() / "screens";
  std::filesystem::create_directories(dir);
  const auto file = dir / "ingame_notice_toast.png";
  ASSERT_TRUE(e.engine().screenshot(file.string()));
  SDL_Surface* shot = IMG_Load(file.string().c_str());
  ASSERT_NE(shot, nullptr) << IMG_GetError();
  EXPECT_EQ(shot->w, 720);
  EXPECT_EQ(shot->h, 1280);
  SDL_FreeSurface(shot);

  // The notice sits in the middle, in front of the layout, and the toast in front of it.
  const auto panel = notice->contentBounds();
  EXPECT_NEAR((panel.xMin + panel.xMax) / 2, 360, 2);
  EXPECT_NEAR((panel.yMin + panel.yMax) / 2, 640, 2);
  EXPECT_EQ(e.root().children().back()->contentBounds().xMin < panel.xMax, true);
}

}  // namespace
}  // namespace tintara
