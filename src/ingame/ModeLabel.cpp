/*
 * Builds the mode caption from the layout's bounds as they stand at the call; nothing here moves
 * it afterwards.
 */
#include "ingame/ModeLabel.h"

#include "engine/Engine.h"
#include "ui/Device.h"
#include "ui/Globals.h"
#include "ui/PopupStyle.h"

namespace tintara {

std::shared_ptr<engine::Text> ModeLabel::make(engine::Group& view, const LayoutGroup& gui, const std::string& mode,
                                              double boardTop) {
  engine::TextOptions options;
  options.text = popupstyle::capitals(mode);
  options.font = popupstyle::kFont;
  options.fontSize = kFontSize * device().deviceScale;
  options.align = engine::TextAlign::Center;
  options.bold = true;
  auto text = app().display().newText(&view, options);
  text->setName(kName);
  text->setTextColor(popupstyle::kTitleGold[0], popupstyle::kTitleGold[1], popupstyle::kTitleGold[2], 230);
  // The x runs midway from the pause button's left edge to the plate's right edge. The y needs
  // boardTop in the same coordinates as these bounds: a plate foot at 100 and a board top at 140
  // give 120.
  const engine::Bounds pause = gui.get("btnPause")->contentBounds();
  const engine::Bounds plate = gui.get("next_bg")->contentBounds();
  // In the band between the plate's foot and the board.
  text->setPosition((pause.xMin + plate.xMax) / 2, (plate.yMax + boardTop) / 2);
  return text;
}

}  // namespace tintara
