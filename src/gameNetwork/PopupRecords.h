#pragma once
// The player's own records: the best score of each mode from the high-score
// store, the statistics of one mode at a time (a tab per mode), and the way to
// the kept replays. What the main menu's high-score button shows where the
// store's leaderboards cannot be reached. Closed by its button, the back key
// or a tap beside it.
#include <memory>
#include <string>
#include <vector>

#include "engine/display/RoundedRect.h"
#include "engine/display/Text.h"
#include "persistence/Statistics.h"
#include "ui/ActionButton.h"
#include "ui/BitmapText.h"
#include "ui/LayoutGroup.h"
#include "gameNetwork/PanelParts.h"

namespace tintara {

class PopupRecords : public PanelPopup {
 public:
  static inline const char* const kLayout = "PopupRecords";

  PopupRecords();

  // Opens the one popup of the run (made on first use) with the current bests.
  static void showRecords();
  // Where the opening screen's title ends: the popup comes to rest below it
  // when it fits there (the menu sets it; none by default).
  static void setClearLine(double y);
  // The popup's own place for the same line: `popup` comes to rest where this one does.
  static void keepClear(Popup& popup);
  // The popup showRecords made, if it is still on the stage.
  static std::shared_ptr<PopupRecords> current();

  // Reads the bests from ScoreManager and the statistics from their file.
  void refresh();
  // Shows the statistics of the mode ("classic", "super", "frozen").
  void selectStatistics(const std::string& mode);
  const std::string& statisticsMode() const { return statsMode_; }
  // The text showing the mode's best (tests).
  std::shared_ptr<BitmapText> scoreText(const std::string& mode) const;
  // The statistics as shown, row by row: {label, value}.
  std::vector<std::pair<std::string, std::string>> statisticsShown() const;
  const std::shared_ptr<LayoutGroup>& layout() const { return layout_; }

 private:
  struct Row {
    std::shared_ptr<engine::Text> label;
    std::shared_ptr<BitmapText> number;  // or, for a time, `words`
    std::shared_ptr<engine::Text> words;
  };
  void buildStatistics();
  void paintStatistics();

  std::shared_ptr<LayoutGroup> layout_;
  std::shared_ptr<BitmapText> scores_[3];
  std::shared_ptr<engine::RoundedRect> tabPlates_[3];
  std::vector<Row> rows_;
  Statistics statistics_;
  std::string statsMode_ = "classic";
};

// How the statistics show a time played: "45 S", "12 MIN", "3 H 05 MIN".
std::string playedText(long long ms);

}  // namespace tintara
