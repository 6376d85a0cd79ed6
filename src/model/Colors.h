#pragma once
// The colour palette of the board. Codes are one-letter texts.
#include <array>
#include <string>
#include <string_view>

namespace tintara {

// The palette in its significant order: random picks draw an index 1..5 and the
// next-colour selection steps through it, wrapping from "p" to "r".
inline const std::array<std::string, 5> colors{"r", "g", "b", "o", "p"};

// A clock cell's code. Not in the palette; it matches only other clock cells.
inline constexpr std::string_view clockColor = "x";

// The same code. Codes are a letter long, so this compares in place rather than
// calling the library's compare: it is the inner test of every flood fill.
inline bool sameColor(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// True for "r", "g", "b", "o", "p".
bool isPaletteColor(std::string_view code);

// True for a palette colour or the clock code: every colour a cell may carry.
bool isCellColor(std::string_view code);

// The colour word used in sprite names ("r" -> "red", ... "x" -> "clock");
// empty for an unknown code.
std::string_view colorWord(std::string_view code);

// The palette entry after `code`, wrapping from "p" to "r"; "r" for an unknown code.
const std::string& nextPaletteColor(std::string_view code);

}  // namespace tintara
