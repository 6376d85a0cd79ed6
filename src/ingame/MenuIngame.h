#pragma once
// The pause menu: a panel with a resume and a main-menu button. Each button
// hides the menu, then sends "onResume" or "onQuit". Once fully shown it
// answers the back key like the resume button; while it flies it ignores it.
#include <memory>
#include <string>

#include "engine/display/Sprite.h"
#include "ui/ActionZoomButton.h"
#include "ui/Popup.h"

namespace tintara {

class MenuIngame : public HidablePopup {
 public:
  static constexpr double kPanelScale = 1.25;
  static constexpr double kButtonOffset = 0.75;  // of a button's height, from the centre

  // Make it with Popup::create<MenuIngame>(): it starts hidden on the stage.
  MenuIngame();

  std::string className() const override { return "MenuIngame"; }
  void show(Completion done = nullptr) override;
  bool onKeyEvent() override;

  void resume() { leave("onResume"); }
  void quit() { leave("onQuit"); }

  const std::shared_ptr<ActionZoomButton>& btnResume() const { return resume_; }
  const std::shared_ptr<ActionZoomButton>& btnMainmenu() const { return mainmenu_; }
  const std::shared_ptr<engine::Sprite>& panel() const { return panel_; }

 private:
  void wire();
  void leave(const std::string& event);
  std::shared_ptr<engine::Sprite> panel_;
  std::shared_ptr<ActionZoomButton> resume_;
  std::shared_ptr<ActionZoomButton> mainmenu_;
  bool wired_ = false;
};

}  // namespace tintara
