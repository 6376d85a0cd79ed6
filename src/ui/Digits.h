#pragma once
// The one look of every number a player reads (the heads-up, the result, the
// records, the settings): the atlas's "_score.png" glyphs, white on a dark
// rim, with a comma between thousands.
#include <string>

#include "ui/BitmapFont.h"

namespace tintara::digits {

inline constexpr const char* kSuffix = "_score.png";
inline constexpr const char* kCharacters = "0123456789,+.%";

// The glyphs drawn `height` x deviceScale high.
BitmapFontOptions font(double height);
// "1,234,567" for 1234567; "-1,000" for -1000.
std::string grouped(long long value);

}  // namespace tintara::digits
