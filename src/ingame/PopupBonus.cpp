/*
 * Builds a zooming card from a shared layout plus three pictures chosen by colour, and ties its
 * closing to a stored setting. The constructor only assembles the content; listeners wait for
 * show(), when the popup has a shared owner. The close button and the key handler both go through
 * close(), which calls hide(), where the setting is written, and then reports and removes the
 * card.
 */
#include "ingame/PopupBonus.h"

#include <map>
#include <stdexcept>

#include "persistence/SettingManager.h"
#include "ui/TextureManager.h"

namespace tintara {

namespace {
PopupParams zoomParams() {
  PopupParams p;
  p.type = "zoom";
  return p;
}

std::shared_ptr<engine::Sprite> placed(engine::Group& content, const std::string& picture, engine::Point at) {
  auto sprite = TextureManager::getSprite(picture);
  content.insert(sprite);
  sprite->setPosition(at.x, at.y);
  return sprite;
}
}  // namespace

// The table is built once and lives as long as the program, so the returned reference stays valid.
const PopupBonus::Help& PopupBonus::helpOf(const std::string& color) {
  static const std::map<std::string, Help> helps = {
      {"r", {"label_cross.png", "content_cross.png", "red_bonus.png"}},
      {"b", {"label_spiral.png", "content_spiral.png", "blue_bonus.png"}},
      {"g", {"label_bubble.png", "content_bubble.png", "green_bonus.png"}},
      {"o", {"label_ammo.png", "content_ammo.png", "orange_bonus.png"}},
      {"p", {"label_x5.png", "content_x5.png", "purple_bonus.png"}},
  };
  auto it = helps.find(color);
  if (it == helps.end()) throw std::invalid_argument("PopupBonus: no help for the colour " + color);
  return it->second;
}

bool PopupBonus::isHidden(const std::string& color) {
  // A colour with no stored setting counts as not hidden.
  return SettingManager::instance().getFlag(settingKey(color), false);
}

PopupBonus::PopupBonus(std::string color)
    : HidablePopup(zoomParams()), color_(std::move(color)), layout_(PopupLayout::load("PopupBonus", "bg")) {
  // Reads color_, because the parameter has already been moved from.
  const Help& help = helpOf(color_);
  engine::Group& content = *layout_.content;
  label_ = placed(content, help.label, layout_.point("pLabel"));
  text_ = placed(content, help.content, layout_.point("pContent"));
  icon_ = placed(content, help.icon, layout_.point("pIcon"));
  // The factor multiplies the sprite's own scale: 0.5 becomes 0.33.
  icon_->setScale(icon_->xScale() * kIconScale, icon_->yScale() * kIconScale);
  btnHide()->setState(false);
  setContent(layout_.content);
}

void PopupBonus::wire() {
  // Showing the card again must not add a second listener.
  if (wired_) return;
  wired_ = true;
  std::weak_ptr<PopupBonus> weak = std::static_pointer_cast<PopupBonus>(shared_from_this());
  btnClose()->addEventListener("performAction", [weak](const engine::Event&) {
    if (auto self = weak.lock()) self->close();
  });
}

void PopupBonus::show(Completion done) {
  wire();
  HidablePopup::show(std::move(done));
}

void PopupBonus::hide(Completion done) {
  // Written only when the toggle is on, so closing with it off leaves an earlier choice alone.
  if (btnHide()->isActive()) SettingManager::instance().set(settingKey(color_), true);
  HidablePopup::hide(std::move(done));
}

bool PopupBonus::onKeyEvent() {
  close();
  // True even when close() ignored the key because the popup was locked.
  return true;
}

void PopupBonus::close() {
  if (locked()) return;
  std::weak_ptr<PopupBonus> weak = std::static_pointer_cast<PopupBonus>(shared_from_this());
  hide([weak] {
    auto self = weak.lock();
    if (!self || self->isDestroyed()) return;
    // The event goes out while the popup still exists. A listener may destroy it, hence the second
    // check before removal.
    self->dispatchEvent(widgetEvent("onClose", self.get()));
    if (!self->isDestroyed()) self->removeSelf();
  });
}

}  // namespace tintara
