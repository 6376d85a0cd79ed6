#include "ingame/ScoreFonts.h"

#include <string>

#include "ui/Device.h"
#include "ui/Digits.h"

namespace tintara {

namespace {
constexpr const char* kPopCharacters = "0123456789+.";
// The heads-up and the result group thousands with a comma.
constexpr const char* kScoreCharacters = "0123456789+.,";
constexpr const char* kDigits = "0123456789,";

// Glyph cells are square, and a negative spacing pulls them together: scorePop() at a device scale
// of 2 gives cells of 160 and a spacing of -20.
BitmapFontOptions font(double size, double spacing, std::string prefix, std::string suffix, std::string characters) {
  const double scale = device().deviceScale;
  BitmapFontOptions o;
  o.characters = std::move(characters);
  o.prefix = std::move(prefix);
  o.suffix = std::move(suffix);
  o.fontHeight = o.fontWidth = size * scale;
  o.characterSpacing = spacing * scale;
  return o;
}
}  // namespace

BitmapFontOptions ScoreFonts::smallScore() { return font(30, 0, "", digits::kSuffix, kScoreCharacters); }
// The pops at the height of their glyphs (64 and 52 at the design width), the
// largest they are shown: no pop digit is drawn larger than it was made.
BitmapFontOptions ScoreFonts::scorePop() { return font(64, -8, "score_", ".png", kPopCharacters); }
BitmapFontOptions ScoreFonts::bonusPop() { return font(52, -8, "bonus_", ".png", kPopCharacters); }
BitmapFontOptions ScoreFonts::comboPop() { return font(52, -8, "combo_", ".png", kPopCharacters); }
BitmapFontOptions ScoreFonts::banner() { return font(80, 0, "score_", ".png", "0123456789x"); }
BitmapFontOptions ScoreFonts::result() { return font(31, 0, "", digits::kSuffix, kDigits); }
BitmapFontOptions ScoreFonts::nextCount() { return font(31, 0, "", "_next.png", kDigits); }

}  // namespace tintara
