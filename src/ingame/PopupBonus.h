#pragma once
// The help card of one bonus colour: title, icon and explanation, a close
// button and a "do not show again" toggle. Closing (button, or the back key
// once fully shown) hides it, sends "onClose" and removes the popup; with the
// toggle on, the setting "hideBonusHelp_" + colour becomes true in memory.
#include <memory>
#include <string>

#include "engine/display/Sprite.h"
#include "ingame/PopupLayout.h"
#include "ui/ActionButton.h"
#include "ui/Popup.h"
#include "ui/ToggleButton.h"

namespace tintara {

class PopupBonus : public HidablePopup {
 public:
  static constexpr double kIconScale = 0.66;

  struct Help {
    const char* label;
    const char* content;
    const char* icon;
  };
  // The pictures of a bonus colour's help; any letter but "r", "b", "g", "o", "p" throws.
  static const Help& helpOf(const std::string& color);
  // The setting that hides the colour's help for good.
  static std::string settingKey(const std::string& color) { return "hideBonusHelp_" + color; }
  // Whether the player asked never to see the colour's help again.
  static bool isHidden(const std::string& color);

  // Make it with Popup::create<PopupBonus>(color): it starts hidden on the stage.
  explicit PopupBonus(std::string color);

  std::string className() const override { return "PopupBonus"; }
  // Registers for the back key once shown, then runs `done`.
  void show(Completion done = nullptr) override;
  void hide(Completion done = nullptr) override;
  bool onKeyEvent() override;
  // What the close button does.
  void close();

  const std::string& color() const { return color_; }
  const std::shared_ptr<LayoutGroup>& gui() const { return layout_.gui; }
  std::shared_ptr<ActionButton> btnClose() const { return layout_.gui->get<ActionButton>("btnClose"); }
  std::shared_ptr<ToggleButton> btnHide() const { return layout_.gui->get<ToggleButton>("btnHide"); }
  const std::shared_ptr<engine::Sprite>& label() const { return label_; }
  const std::shared_ptr<engine::Sprite>& text() const { return text_; }
  const std::shared_ptr<engine::Sprite>& icon() const { return icon_; }

 private:
  void wire();
  std::string color_;
  PopupLayout layout_;
  std::shared_ptr<engine::Sprite> label_;
  std::shared_ptr<engine::Sprite> text_;
  std::shared_ptr<engine::Sprite> icon_;
  bool wired_ = false;
};

}  // namespace tintara
