/*
 * Walks the display tree from the stage's root, depth first, and writes each visible text with its
 * box to a JSON array. Children are visited in their group's order, which gives the entries
 * theirs.
 */
#include "ingame/ScreenTexts.h"

#include <cmath>

#include "engine/display/Group.h"
#include "engine/display/Stage.h"
#include "engine/display/Text.h"
#include "ui/BitmapText.h"

namespace tintara {

namespace {

// Rounds to one decimal: 12.34 becomes 12.3.
double tenth(double v) { return std::round(v * 10) / 10; }

void collect(const engine::DisplayObject& object, nlohmann::json& out) {
  // Returning here also skips everything below a hidden or fully transparent group.
  if (!object.isVisible() || object.alpha() <= 0 || object.isDestroyed()) return;
  std::string said;
  bool isText = false;
  if (auto text = dynamic_cast<const engine::Text*>(&object)) {
    said = text->text();
    isText = true;
  } else if (auto digits = dynamic_cast<const BitmapText*>(&object)) {
    said = digits->getText();
    isText = true;
  }
  if (isText) {
    const engine::Bounds b = object.contentBounds();
    // A text that is empty or has no extent gets no entry.
    if (!said.empty() && !b.empty()) {
      nlohmann::json entry = {{"text", said}, {"xMin", tenth(b.xMin)}, {"yMin", tenth(b.yMin)},
                              {"xMax", tenth(b.xMax)}, {"yMax", tenth(b.yMax)}};
      if (!object.name().empty()) entry["name"] = object.name();
      out.push_back(std::move(entry));
    }
    return;  // a number's glyphs are not texts of their own
  }
  // Objects that are neither texts nor groups add nothing.
  if (auto group = dynamic_cast<const engine::Group*>(&object))
    for (const auto& child : group->children()) collect(*child, out);
}

}  // namespace

nlohmann::json textsOnScreen(engine::Stage& stage) {
  nlohmann::json out = nlohmann::json::array();
  collect(stage.root(), out);
  return out;
}

}  // namespace tintara
