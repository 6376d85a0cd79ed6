/*
 * Looks codes up in the header's five-entry palette, with the clock code handled apart from it.
 */
#include "model/Colors.h"

namespace tintara {

bool isPaletteColor(std::string_view code) {
  for (const auto& c : colors)
    if (c == code) return true;
  return false;
}

bool isCellColor(std::string_view code) { return code == clockColor || isPaletteColor(code); }

std::string_view colorWord(std::string_view code) {
  if (code == "r") return "red";
  if (code == "g") return "green";
  if (code == "b") return "blue";
  if (code == "o") return "orange";
  if (code == "p") return "purple";
  if (code == clockColor) return "clock";
  return {};
}

const std::string& nextPaletteColor(std::string_view code) {
  // For "p" the index is 4 and (4 + 1) % 5 is 0, which gives "r" again.
  for (std::size_t i = 0; i < colors.size(); ++i)
    if (colors[i] == code) return colors[(i + 1) % colors.size()];
  return colors[0];
}

}  // namespace tintara
