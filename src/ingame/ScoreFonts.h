#pragma once
// The image fonts of play. Sizes are screen units times the device scale, so
// read them after the device profile is filled.
#include "ui/BitmapFont.h"

namespace tintara {

struct ScoreFonts {
  // Score, level and clock numbers: "0_score.png"...
  static BitmapFontOptions smallScore();
  // The pops of normal, bonus and combo points: "score_0.png", "bonus_0.png", "combo_0.png"...
  static BitmapFontOptions scorePop();
  static BitmapFontOptions bonusPop();
  static BitmapFontOptions comboPop();
  // The letter x and the chain count of the combo banner.
  static BitmapFontOptions banner();
  // Score and best of the result popup, digits only.
  static BitmapFontOptions result();
  // The count on the next-colour cell: "0_next.png"...
  static BitmapFontOptions nextCount();
};

}  // namespace tintara
