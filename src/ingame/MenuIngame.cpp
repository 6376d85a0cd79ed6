/*
 * Builds the pause panel and turns a button press or the back key into an event for the owner. The
 * first show attaches the button listeners; both ways out then go through leave, which hides the
 * menu before the event is sent.
 */
#include "ingame/MenuIngame.h"

#include "engine/Engine.h"
#include "ui/Globals.h"
#include "ui/TextureManager.h"

namespace tintara {

namespace {
std::shared_ptr<ActionZoomButton> zoomButton(const std::string& picture) {
  return std::make_shared<ActionZoomButton>(WidgetParams{{"normal", TextureManager::getSprite(picture)}});
}
}  // namespace

MenuIngame::MenuIngame() : HidablePopup(PopupParams{}) {
  auto content = app().display().newGroup(nullptr);
  panel_ = TextureManager::getSprite("bg_popup.png");
  panel_->setScale(panel_->xScale() * kPanelScale, panel_->yScale() * kPanelScale);
  content->insert(panel_);
  panel_->setPosition(0, 0);

  resume_ = zoomButton("resume_normal.png");
  mainmenu_ = zoomButton("mainmenu_normal.png");
  // Named like layout buttons, so that a listing of the screen tells them apart.
  resume_->setName("btnResume");
  mainmenu_->setName("btnMainmenu");
  content->insert(resume_);
  content->insert(mainmenu_);
  const double h = resume_->contentBounds().height();
  // With h = 80 the buttons sit at y -60 and 60, 1.5 heights apart.
  resume_->setPosition(0, -kButtonOffset * h);
  mainmenu_->setPosition(0, kButtonOffset * h);
  setContent(content);
}

// Runs from show because shared_from_this cannot work in the constructor. The flag keeps a second
// show from adding the listeners again.
void MenuIngame::wire() {
  if (wired_) return;
  wired_ = true;
  std::weak_ptr<MenuIngame> weak = std::static_pointer_cast<MenuIngame>(shared_from_this());
  resume_->addEventListener("performAction", [weak](const engine::Event&) {
    if (auto self = weak.lock()) self->resume();
  });
  mainmenu_->addEventListener("performAction", [weak](const engine::Event&) {
    if (auto self = weak.lock()) self->quit();
  });
}

void MenuIngame::show(Completion done) {
  wire();
  HidablePopup::show(std::move(done));
}

bool MenuIngame::onKeyEvent() {
  if (!locked()) resume();
  return true;
}

// Does nothing while the menu is locked. The event waits for the hide to complete, and is dropped
// if the menu is destroyed by then.
void MenuIngame::leave(const std::string& event) {
  if (locked()) return;
  std::weak_ptr<MenuIngame> weak = std::static_pointer_cast<MenuIngame>(shared_from_this());
  hide([weak, event] {
    auto self = weak.lock();
    if (self && !self->isDestroyed()) self->dispatchEvent(widgetEvent(event, self.get()));
  });
}

}  // namespace tintara
