#pragma once
// The player's best score of each mode, from the high-score store: what the
// main menu's high-score button shows where the store's leaderboards cannot be
// reached. Closed by its button, the back key or a tap beside it.
#include <memory>
#include <string>

#include "ui/BitmapText.h"
#include "ui/LayoutGroup.h"
#include "ui/Popup.h"

namespace tintara {

class PopupRecords : public HidablePopup {
 public:
  static inline const char* const kLayout = "PopupRecords";

  PopupRecords();

  // Opens the one popup of the run (made on first use) with the current bests.
  static void showRecords();
  // Where the opening screen's title ends: the popup comes to rest below it
  // when it fits there (the menu sets it; none by default).
  static void setClearLine(double y);
  // The popup showRecords made, if it is still on the stage.
  static std::shared_ptr<PopupRecords> current();

  // Reads the bests from ScoreManager into the texts.
  void refresh();
  // The text showing the mode's best (tests).
  std::shared_ptr<BitmapText> scoreText(const std::string& mode) const;
  const std::shared_ptr<LayoutGroup>& layout() const { return layout_; }
  bool isOpen() const { return open_; }

  void show(Completion done = nullptr) override;
  void hide(Completion done = nullptr) override;

 protected:
  void onTapBeside() override { hide(); }

 private:
  std::shared_ptr<LayoutGroup> layout_;
  std::shared_ptr<BitmapText> scores_[3];
  bool open_ = false;
};

}  // namespace tintara
