/*
 * Shows the help pictures as a scrolling column inside a board, with a row of dots for the current
 * page. onCreate sizes the board to the room the exit button leaves, then places title, list, mask
 * and dots from the board's bounds. Scrolling calls showPage, which recolours the dots when the
 * nearest row changes. locked_ gates leaving: it holds from creation until the scene is fully
 * shown, and again once onBack has started the fade to the menu.
 */
#include "shell/HelpScene.h"

#include <algorithm>

#include "engine/Engine.h"
#include "ui/Device.h"
#include "ui/Globals.h"
#include "ui/ListItem.h"
#include "ui/TextureManager.h"

namespace tintara {
namespace {
constexpr double kFadeMs = 200;
// Order here is page order, and the array's size also sets the number of dots, so a name added
// here gets both a row and a dot.
constexpr const char* kPages[] = {"helpContent_1.png", "helpContent_2.png", "helpContent_3.png",
                                  "helpContent_6.png", "helpContent_keys.png"};

std::string loosePicture(const std::string& name) { return "gfx/image/" + device().resolutionType + "/" + name; }
}  // namespace

void HelpScene::onCreate(const engine::SceneEvent&) {
  locked_ = true;
  const double W = app().contentWidth(), H = app().contentHeight();
  const Device& d = device();
  engine::Display& display = app().display();

  // Pictures are sized here, so each one's own scale replaces the resolution scale.
  auto bg = display.newImage(&view(), loosePicture("main_bg.jpg"));
  // The larger ratio makes the picture cover the screen both ways: ratios of 1.2 and 1.5 give 1.5,
  // and the excess width falls outside.
  bg->setScale(std::max(W / d.baseWidth, H / d.baseHeight));
  bg->setPosition(W / 2, H / 2);

  WidgetParams params{{"normal", DisplayObjectPtr(TextureManager::getSprite("exit_active.png"))},
                      {"active", DisplayObjectPtr(TextureManager::getSprite("exit_normal.png"))}};
  exit_ = std::make_shared<ActionButton>(params);
  exit_->setName("btnExit");
  const engine::Bounds exitSize = exit_->contentBounds();

  board_ = display.newImage(&view(), loosePicture("help_board.png"));
  const double boardW = board_->width(), boardH = board_->height();
  // The smaller ratio keeps the whole board in the room left. On a 640 x 960 screen with an 80 x
  // 80 button, a 700 x 900 board gets min(560 / 700, 800 / 900) = 0.8.
  boardScale_ = std::min((W - exitSize.width()) / boardW, (H - 2 * exitSize.height()) / boardH);
  board_->setScale(boardScale_);
  board_->setPosition(W / 2, H / 2);
  // Measured only after scaling and placing, since the title, list, mask and dots below are all
  // laid out from it.
  const engine::Bounds onScreen = board_->contentBounds();

  auto title = TextureManager::getSprite("howto.png");
  view().insert(title);
  title->setPosition(W / 2, onScreen.yMin / 2);

  NewListOptions options;
  options.top = onScreen.yMin;
  options.bottom = onScreen.yMax;
  options.disableShift = true;
  options.renderAll = true;
  // A swipe comes to rest on a page, its title at the board's top.
  options.snapToRows = true;
  listView_ = std::make_shared<NewList>(options);
  view().insert(listView_);
  listView_->setX(W / 2);
  const double pageScale = boardScale_ * kPageScale;
  for (const char* page : kPages) {
    listView_->addItem([page, pageScale]() -> DisplayObjectPtr {
      auto row = std::make_shared<ListItem>();
      auto picture = app().display().newImage(row.get(), loosePicture(page));
      picture->setScale(pageScale);
      picture->setPosition(0, 0);
      return row;
    });
  }
  listView_->initRender();
  const double margin = 2 * kMaskMargin * d.deviceScale;
  setMask(*listView_, newMask(), std::nullopt, H / 2, onScreen.width() - margin, onScreen.height() - margin);

  // Which page is shown: a dot for each, the current one lit, under the board.
  const double dotY = onScreen.yMax + (H - onScreen.yMax) / 2;
  const double step = kDotStep * d.deviceScale;
  const auto pages = static_cast<double>(std::size(kPages));
  for (std::size_t i = 0; i < std::size(kPages); ++i) {
    // Centres the row on the screen: with five pages the offsets run from -2 to 2 steps, so -56 to
    // 56 at a deviceScale of 1.
    auto dot = display.newCircle(&view(), W / 2 + (static_cast<double>(i) - (pages - 1) / 2) * step, dotY,
                                 kDotRadius * d.deviceScale);
    dot->setName("pageDot" + std::to_string(i + 1));
    dots_.push_back(dot);
  }
  // Held weakly because the scene owns the list that keeps this callback; a strong pointer would
  // keep both alive after the scene is removed.
  std::weak_ptr<engine::Scene> weakScene = app().composer().getScene(sceneName());
  listView_->setOnScroll([weakScene] {
    if (auto self = std::static_pointer_cast<HelpScene>(weakScene.lock())) self->showPage();
  });
  showPage();

  view().insert(exit_);
  Widget::align(*exit_, [&] {
    Edges e;
    e.left = 0;
    e.bottom = H;
    return e;
  }());
  std::weak_ptr<engine::Scene> weak = app().composer().getScene(sceneName());
  exit_->addEventListener("performAction", [weak](const engine::Event&) {
    if (auto self = std::static_pointer_cast<HelpScene>(weak.lock()); self && !self->locked_) self->onBack();
  });
}

void HelpScene::onShow(const engine::SceneEvent& event) {
  if (event.phase != engine::ScenePhase::Did) return;
  locked_ = false;
  enableTouch(true);
}

void HelpScene::onHide(const engine::SceneEvent& event) {
  if (event.phase == engine::ScenePhase::Will) {
    listView_->stop();
    return;
  }
  // Discarded once left; the next visit builds it anew.
  app().composer().removeScene(sceneName());
}

std::optional<bool> HelpScene::onKeyEvent() {
  if (!locked_) onBack();
  return true;
}

// Does not test the lock itself; the key handler and the button's listener do so before calling.
void HelpScene::onBack() {
  locked_ = true;
  app().composer().gotoScene("MainmenuScene", {.effect = "fade", .time = kFadeMs});
}

void HelpScene::showPage() {
  const int now = listView_ ? listView_->nearestRow() : 0;
  // dotsFresh_ lets the first call through: page_ already starts at 0, so without it the dots
  // would stay uncoloured until the page changed.
  if (now == page_ && !dotsFresh_) return;
  page_ = now;
  dotsFresh_ = false;
  for (std::size_t i = 0; i < dots_.size(); ++i) {
    const bool lit = static_cast<int>(i) == page_;
    if (lit) dots_[i]->setFillColor(255, 194, 58);
    else dots_[i]->setFillColor(90, 104, 150);
  }
}

engine::Json HelpScene::dumpState() const {
  engine::Json out = {{"locked", locked_}, {"page", page_ + 1}, {"pages", dots_.size()}};
  if (listView_) out["pagesOffset"] = listView_->listItems().y();
  return out;
}

}  // namespace tintara
