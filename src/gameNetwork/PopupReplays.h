#pragma once
// The kept replays, newest first, a page of rows at a time: each row the
// game's mode, score and date, the best of each mode marked. Choosing one
// closes the records and watches it in the game scene. Opened from the local
// records popup; closed by its button, the back key or a tap beside it.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/display/Text.h"
#include "persistence/ReplayStore.h"
#include "ui/ActionButton.h"
#include "ui/LayoutGroup.h"
#include "gameNetwork/PanelParts.h"

namespace tintara {

class PopupReplays : public PanelPopup {
 public:
  static inline const char* const kLayout = "PopupReplays";
  static constexpr int kRowsPerPage = 7;

  PopupReplays();

  // Opens the one popup of the run (made on first use) on the first page of the replays kept now.
  static void showReplays();
  static std::shared_ptr<PopupReplays> current();

  // Reads the kept replays again and shows the first page.
  void refresh();
  void showPage(int page);
  int page() const { return page_; }
  int pageCount() const;
  // Watches the kept replay: the popups close, then the game scene plays it.
  void play(const std::string& file);

  // What the popup shows, for dumps and tests: the page, its count, and the
  // rows as {file, mode, score, date, best}; "empty" when nothing is kept.
  nlohmann::json dumpState() const;
  const std::shared_ptr<LayoutGroup>& layout() const { return layout_; }

  // Keys start on the newest game.
  void show(Completion done = nullptr) override;

 private:
  std::shared_ptr<LayoutGroup> layout_;
  std::shared_ptr<engine::Group> rows_;
  std::shared_ptr<engine::Text> pageText_, emptyText_;
  std::vector<replays::Kept> kept_;
  int page_ = 0;
};

// "2027-01-02 12:00" for "2027-01-02T12:00:00Z"; what is not of that form, cut to 16 characters.
std::string playedDate(const std::string& played);

}  // namespace tintara
