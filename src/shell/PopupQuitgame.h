#pragma once
// Confirms leaving the application. Once it has flown out after a tap it
// dispatches "onClose" with `action` "exit" (OK) or "resume" (Cancel). The
// back key hides it with no event.
#include <memory>
#include <string>

#include "ui/LayoutGroup.h"
#include "ui/Popup.h"

namespace tintara {

class PopupQuitgame : public HidablePopup {
 public:
  // Made on the stage, hidden.
  static std::shared_ptr<PopupQuitgame> create();
  PopupQuitgame();

  // The keys' focus starts on Cancel, so a stray Enter keeps the game open.
  void show(Completion done = nullptr) override;
  const std::shared_ptr<LayoutGroup>& gui() const { return gui_; }

 private:
  void wire();
  void close(const std::string& action);
  std::shared_ptr<LayoutGroup> gui_;
};

}  // namespace tintara
