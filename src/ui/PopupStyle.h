#pragma once
// The one look of the game's dialogs, for what is drawn in code rather than
// from the art (the engine's alert, a notice's texts): the art's panel and
// button colours, its gold titles on a brown rim, and the game's font.
#include <string>

namespace engine {
class Engine;
}

namespace tintara {

namespace popupstyle {
// The font every baked text of the art is set in.
inline constexpr const char* kFont = "King Of The Hill 2_0";
// 0-255 components.
inline constexpr double kTitleGold[3] = {255, 194, 58};
inline constexpr double kTitleRim[3] = {90, 51, 0};
inline constexpr double kTitleRimWidth = 3;
inline constexpr double kMessage[3] = {225, 230, 240};
// Capitals for the Latin letters; other characters (and every byte of a
// multi-byte one) stay as they are.
std::string capitals(std::string text);
}  // namespace popupstyle

// Gives the engine's alert dialog the game's popup look.
void installDialogStyle(engine::Engine& engine);

}  // namespace tintara
