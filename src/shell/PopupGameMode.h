#pragma once
// Asks for the mode before a game: "classic", "super" or "frozen". A tap on a
// mode hides the popup; once it has flown out it dispatches "onSelected" with
// the `mode`. The back key hides it with no event.
#include <memory>
#include <string>

#include "ui/ActionButton.h"
#include "ui/ActionZoomButton.h"
#include "ui/LayoutGroup.h"
#include "ui/Popup.h"

namespace tintara {

class PopupGameMode : public HidablePopup {
 public:
  // Made on the stage, hidden.
  static std::shared_ptr<PopupGameMode> create();
  PopupGameMode();

  const std::shared_ptr<LayoutGroup>& gui() const { return gui_; }
  // Made in code over the layout's frozenHolder.
  const std::shared_ptr<ActionZoomButton>& frozenButton() const { return frozen_; }
  std::shared_ptr<engine::DisplayObject> modeButton(const std::string& mode) const;

 private:
  void wire();
  void select(const std::string& mode);
  std::shared_ptr<LayoutGroup> gui_;
  std::shared_ptr<ActionZoomButton> frozen_;
};

}  // namespace tintara
