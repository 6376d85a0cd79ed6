#pragma once
// How to play: four pictures in a list that scrolls inside a board, clipped to
// it, and an exit button. Built afresh on every visit: the scene removes
// itself once it has been left.
#include <memory>
#include <optional>
#include <vector>

#include "engine/display/Shapes.h"

#include "engine/display/Image.h"
#include "engine/scene/Scene.h"
#include "ui/ActionButton.h"
#include "ui/NewList.h"

namespace tintara {

class HelpScene : public engine::Scene {
 public:
  static inline const char* const kName = "HelpScene";
  // The pages' share of the board's scale.
  static constexpr double kPageScale = 0.65 / 0.7;
  // Margin between the board's edge and the visible pages, x deviceScale.
  static constexpr double kMaskMargin = 5;
  // The page dots under the board, x deviceScale.
  static constexpr double kDotRadius = 7;
  static constexpr double kDotStep = 28;

  void onCreate(const engine::SceneEvent& event) override;
  void onShow(const engine::SceneEvent& event) override;
  void onHide(const engine::SceneEvent& event) override;
  // The back key: one way back to the menu; a second press while leaving is swallowed.
  std::optional<bool> onKeyEvent() override;
  void onBack();
  engine::Json dumpState() const override;

  bool locked() const { return locked_; }
  const std::shared_ptr<NewList>& listView() const { return listView_; }
  const std::shared_ptr<engine::Image>& board() const { return board_; }
  double boardScale() const { return boardScale_; }
  const std::shared_ptr<ActionButton>& exitButton() const { return exit_; }
  // The 0-based page the dots show as current.
  int page() const { return page_; }
  const std::vector<std::shared_ptr<engine::Circle>>& pageDots() const { return dots_; }

 private:
  // Lights the dot of the page nearest the board's top.
  void showPage();
  bool locked_ = true;
  int page_ = 0;
  bool dotsFresh_ = true;
  std::vector<std::shared_ptr<engine::Circle>> dots_;
  double boardScale_ = 1;
  std::shared_ptr<engine::Image> board_;
  std::shared_ptr<NewList> listView_;
  std::shared_ptr<ActionButton> exit_;
};

}  // namespace tintara
