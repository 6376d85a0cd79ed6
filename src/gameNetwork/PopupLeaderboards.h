#pragma once
// The scores server's boards in the game's popup style: a tab per mode, the
// top 10 and the player's own page with their rank, and the player's name,
// which they change by typing (letters, digits, spaces and -_., 1-16 of them;
// Enter sends it, the back key rubs out and leaves the editing when empty).
// While the name can be changed, its button is offered to the platform as a
// text field (engine::TextInput), so that on a phone a tap there brings the
// keyboard up; what is typed there replaces the name being edited.
// Opening it signs in first when needed; closed by its button or the back key.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Subscription.h"
#include "engine/display/Group.h"
#include "engine/display/RoundedRect.h"
#include "engine/display/Text.h"
#include "gameNetwork/ScoresClient.h"
#include "ui/ActionButton.h"
#include "ui/Popup.h"

namespace tintara {

class PopupLeaderboards : public HidablePopup {
 public:
  static constexpr int kTopCount = 10;
  static constexpr int kAroundCount = 3;

  PopupLeaderboards();

  // Opens the one popup of the run (made on first use) on its current tab.
  static void showLeaderboards();
  static std::shared_ptr<PopupLeaderboards> current();

  // Shows the mode's tab and asks the server for its boards.
  void selectMode(const std::string& mode);
  // Asks for the boards of the current tab again (signing in first if needed).
  void reload();
  // A sign-in that failed: the popup says the server cannot be reached.
  void onSignInFailed();
  const std::string& mode() const { return mode_; }
  bool isOpen() const { return open_; }
  bool isEditingName() const { return editing_; }
  // The editing's keys, as the keyboard sends them (tests type through these).
  bool onNameKey(const std::string& keyName);
  // The whole name as the platform's keyboard has it now: what the name rule
  // allows of it becomes the name being edited.
  void onNameText(const std::string& text);

  // What the popup shows, for dumps and tests: the tab, the status line, the
  // rows of both boards as {rank, name, score, mine} and the name line.
  nlohmann::json dumpState() const;

  void show(Completion done = nullptr) override;
  void hide(Completion done = nullptr) override;
  bool onKeyEvent() override;
  std::string className() const override { return "PopupLeaderboards"; }

 private:
  struct Row {
    std::shared_ptr<engine::Text> rank, name, score;
    bool mine = false;
  };
  std::shared_ptr<engine::Text> text(engine::Group& parent, double x, double y, double size, double anchorX);
  std::shared_ptr<ActionButton> button(engine::Group& parent, const std::string& name, const std::string& label,
                                       double x, double y, double w, double h,
                                       std::shared_ptr<engine::RoundedRect>* plate = nullptr);
  void paintTabs();
  void showBoard(std::vector<Row>& rows, const ScoresClient::Board& board);
  void setStatus(const std::string& status);
  void paintName();
  void startEditing();
  void finishEditing(bool send);
  // Offers the name's button as the platform's text field while the name can
  // be changed, and withdraws it otherwise.
  void offerField();

  std::shared_ptr<engine::Group> content_;
  std::vector<std::pair<std::string, std::shared_ptr<ActionButton>>> tabs_;
  std::vector<std::shared_ptr<engine::RoundedRect>> tabPlates_;
  std::vector<Row> top_, around_;
  std::shared_ptr<engine::Text> status_, aroundLabel_, nameLine_;
  std::shared_ptr<ActionButton> nameButton_;
  std::string mode_ = "classic";
  std::string draft_;
  std::string shownName_;  // this player's name on the boards
  bool open_ = false;
  bool settled_ = false;  // shown and at rest, so its buttons are where they are drawn
  bool offered_ = false;  // the name's field is offered to the platform
  bool editing_ = false;
  unsigned request_ = 0;  // answers of an earlier request are dropped
  engine::Subscription keys_;
};

}  // namespace tintara
