#pragma once
// The name of the mode played, in small capitals of the game's font under the
// pause button and the next-colour plate, so the play screen says what it is.
#include <memory>
#include <string>

#include "engine/display/Text.h"
#include "ui/LayoutGroup.h"

namespace tintara {

class ModeLabel {
 public:
  static constexpr double kFontSize = 22;  // x deviceScale
  static inline const char* const kName = "modeLabel";

  // Made in `view`, centred below the heads-up's left corner (the layout's
  // btnPause and next_bg) and above the board's top at `boardTop`.
  static std::shared_ptr<engine::Text> make(engine::Group& view, const LayoutGroup& gui, const std::string& mode,
                                            double boardTop);
};

}  // namespace tintara
