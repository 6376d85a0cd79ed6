#pragma once
// A font drawn with one atlas picture per character ("0" with the suffix
// "_score.png" is the sprite "0_score.png"). Every glyph is drawn at
// fontHeight; the scale is fixed by the first glyph laid out.
#include <map>
#include <optional>
#include <string>

namespace tintara {

class BitmapText;

struct BitmapFontOptions {
  std::string characters;
  std::string prefix;
  std::string suffix;
  double fontHeight = 0;
  double fontWidth = 0;  // nominal; the layout uses the pictures' own widths
  double characterSpacing = 0;  // may be negative: glyphs overlap
};

class BitmapFont {
 public:
  explicit BitmapFont(const BitmapFontOptions& options);

  // Replaces the glyphs in the text's content with the layout of `text`.
  // A character the font cannot draw throws std::runtime_error naming it.
  // Returns the total width of the row.
  double format(BitmapText& target, const std::string& text);

  const std::map<char, std::string>& imageNames() const { return imageNames_; }
  double fontWidth() const { return fontWidth_; }
  double fontHeight() const { return fontHeight_; }
  double characterSpacing() const { return characterSpacing_; }
  std::optional<double> scaleAll() const { return scaleAll_; }
  bool canDraw(const std::string& text) const;

 private:
  std::map<char, std::string> imageNames_;
  double fontWidth_;
  double fontHeight_;
  double characterSpacing_;
  std::optional<double> scaleAll_;
};

}  // namespace tintara
