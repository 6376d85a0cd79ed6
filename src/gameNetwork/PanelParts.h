#pragma once
// What the records' popups draw in code on their panels: texts in the game's
// font, and buttons made of a rounded plate (a lighter one while pressed) with
// texts laid on it, so that a touch, a key or a controller presses them as any
// button of the art.
#include <functional>
#include <memory>
#include <string>

#include "engine/display/Group.h"
#include "engine/display/RoundedRect.h"
#include "engine/display/Text.h"
#include "ui/ActionButton.h"
#include "ui/LayoutGroup.h"
#include "ui/Popup.h"

namespace tintara::panel {

// 0-255 components: the art's secondary blue, its orange, the panel's ink.
inline constexpr double kPlate[3] = {44, 68, 132};
inline constexpr double kPlatePressed[3] = {70, 110, 200};
inline constexpr double kChosen[3] = {236, 150, 40};
inline constexpr double kInk[3] = {255, 255, 255};
inline constexpr double kDim[3] = {170, 182, 210};
inline constexpr double kGold[3] = {255, 194, 58};

void paint(engine::DisplayObject& object, const double (&color)[3]);

// A text of `size` pixels at (x, y) in `parent`, anchored at anchorX (0 left, 1 right) and centred vertically.
std::shared_ptr<engine::Text> text(engine::Group& parent, const std::string& words, double x, double y, double size,
                                   double anchorX, const double (&color)[3] = kInk);

// A plate button of that size centred on its origin; `draw` lays the texts on each face.
// `plate`, when given, receives the normal face's plate (to be painted afresh).
std::shared_ptr<ActionButton> plateButton(const std::string& name, double width, double height, double radius,
                                          const std::function<void(engine::Group& face)>& draw,
                                          std::shared_ptr<engine::RoundedRect>* plate = nullptr);

}  // namespace tintara::panel

namespace tintara {

// A popup of the player's records: brought to the front when it opens over
// another, and closed by its button, the back key or a tap beside it. Showing
// it while it is open, or hiding it while it is closed, does nothing.
class PanelPopup : public HidablePopup {
 public:
  using HidablePopup::HidablePopup;
  bool isOpen() const { return open_; }
  void show(Completion done = nullptr) override;
  void hide(Completion done = nullptr) override;

 protected:
  void onTapBeside() override { hide(); }
  // The layout as the content, its origin at the visual centre, its "btnClose" closing the popup.
  void setLayout(const std::shared_ptr<LayoutGroup>& layout);

 private:
  bool open_ = false;
};

}  // namespace tintara
