#pragma once
// Asks for the mode before a game: "classic", "super" or "frozen", each with a
// line on what it adds. A tap on a mode hides the popup; once it has flown out
// it dispatches "onSelected" with the `mode`. The back key, the close button
// and a tap beside the popup hide it with no event.
#include <memory>
#include <string>
#include <vector>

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

  // The keys' focus starts on the first mode, not on the close button above it.
  void show(Completion done = nullptr) override;
  const std::shared_ptr<LayoutGroup>& gui() const { return gui_; }
  // Made in code over the layout's frozenHolder.
  const std::shared_ptr<ActionZoomButton>& frozenButton() const { return frozen_; }
  std::shared_ptr<engine::DisplayObject> modeButton(const std::string& mode) const;

  struct ModeLine {
    const char* mode;
    const char* placeholder;
    const char* text;
  };
  static constexpr double kLineFontSize = 24;
  static const std::vector<ModeLine>& modeLines();

 protected:
  void onTapBeside() override;

 private:
  static constexpr ModeLine kModeLines[] = {
      {"classic", "pClassicLine", "Match three or more, build chains."},
      {"super", "pSuperLine", "Bonus cells and clocks join in."},
      {"frozen", "pFrozenLine", "Ice takes one match per layer."},
  };
  void wire();
  void select(const std::string& mode);
  std::shared_ptr<LayoutGroup> gui_;
  std::shared_ptr<ActionZoomButton> frozen_;
};

}  // namespace tintara
