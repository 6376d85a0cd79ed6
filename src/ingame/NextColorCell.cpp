/*
 * Draws the next colour as one multi-state picture inside a button, with a count badge over it.
 * setColor and setCount change the picture and the badge independently, and a tap runs the
 * ordinary button action before it sends the cell's own event.
 */
#include "ingame/NextColorCell.h"

#include <algorithm>
#include <stdexcept>

#include "engine/Engine.h"
#include "ui/Globals.h"

#include "ingame/ScoreFonts.h"
#include "ui/TextureManager.h"

namespace tintara {

namespace {
constexpr const char* kPalette[][2] = {
    {"r", "red_next.png"}, {"g", "green_next.png"}, {"b", "blue_next.png"},
    {"o", "orange_next.png"}, {"p", "purple_next.png"},
};

std::shared_ptr<Widget> colourStates() {
  auto content = std::make_shared<Widget>(true);
  std::map<std::string, DisplayObjectPtr> states;
  for (const auto& [color, picture] : kPalette) states[color] = TextureManager::getSprite(picture);
  content->addDisplayStates(states);
  content->setDisplayState(kPalette[0][0]);
  return content;
}
}  // namespace

NextColorCell::NextColorCell() : NextColorCell(colourStates()) {}

// One widget serves all three button states, so a single setDisplayState recolours the cell
// whichever state it is in. The base is built before content_, so the map has copied the pointer
// by the time std::move empties it.
NextColorCell::NextColorCell(std::shared_ptr<Widget> content)
    : ActionButton(WidgetParams{{"normal", content}, {"active", content}, {"disabled", content}}),
      content_(std::move(content)) {
  // The shape fills the disk's middle: the count sits in a dark badge on its lower right.
  const engine::Bounds face = content_->contentBounds();
  // For a face 100 wide whose right edge is at x 100, the badge's centre is at 84 and its radius
  // is 20, so it reaches 4 past the edge.
  const double bx = face.xMax - face.width() * kBadgeInset, by = face.yMax - face.height() * kBadgeInset;
  badge_ = app().display().newCircle(this, bx, by, face.width() * kBadgeRadius);
  badge_->setFillColor(27, 34, 64);
  badge_->setStrokeColor(1, 1, 1, 0.85);
  badge_->setStrokeWidth(std::max(1.0, face.width() * 0.025));
  label_ = std::make_shared<ScoreText>(ScoreFonts::nextCount());
  insert(label_);
  label_->setPosition(bx, by);
  label_->setText("8");
}

void NextColorCell::setColor(const std::string& color) {
  // Checked before anything changes, so a rejected colour leaves the old one showing.
  if (!content_->hasDisplayState(color)) throw std::invalid_argument("NextColorCell: not a palette colour: " + color);
  content_->setDisplayState(color);
}

void NextColorCell::setCount(int n) {
  if (n <= 0) {
    label_->setText("0");
    label_->setVisible(false);
    badge_->setVisible(false);
    return;
  }
  label_->setText(n);
  label_->setVisible(true);
  badge_->setVisible(true);
}

void NextColorCell::performAction(const WidgetTouch& event) {
  if (!isEnabled()) return;
  // A listener of the button action may drop the last outside reference to the cell; self keeps it
  // alive until the isDestroyed check, which holds back the second event from a destroyed cell.
  auto self = shared_from_this();
  ActionButton::performAction(event);
  if (!isDestroyed()) dispatchEvent(widgetEvent("onChangeColor", this));
}

}  // namespace tintara
