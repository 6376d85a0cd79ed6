#pragma once
// A text drawn by a TrueType font. `font` is a font name (found as
// "fonts/<name>.ttf" in the resource directory), a path to a font file, or
// empty for the default font. With a wrap width above 0 the text is wrapped
// to that width. Its size is the laid-out text's size.
#include <memory>
#include <string>

#include "engine/display/DisplayObject.h"
#include "engine/display/Picture.h"

namespace engine {

enum class TextAlign { Left, Center, Right };

struct TextOptions {
  std::string text{};
  double x = 0;
  double y = 0;
  double width = 0;  // wrap width; 0 = one line per line break
  std::string font{};
  double fontSize = 24;
  TextAlign align = TextAlign::Left;
  bool bold = false;   // the same face, emboldened
  int outline = 0;     // px: the glyphs grown by a stroke of this width (a rim to draw behind a text)
};

class Text : public DisplayObject {
 public:
  Text(std::shared_ptr<DisplayContext> ctx, const TextOptions& options);

  const std::string& text() const { return text_; }
  void setText(std::string text);
  const std::string& font() const { return font_; }
  void setFont(std::string font);
  double fontSize() const { return fontSize_; }
  void setFontSize(double size);
  double wrapWidth() const { return wrapWidth_; }
  void setWrapWidth(double w);
  TextAlign align() const { return align_; }
  void setAlign(TextAlign a);
  bool bold() const { return bold_; }
  void setBold(bool bold);
  int outline() const { return outline_; }
  void setOutline(int px);
  // Same as setFillColor (texts take their colour through the fill setter).
  void setTextColor(double r, double g, double b, std::optional<double> a = std::nullopt) { setFillColor(r, g, b, a); }

  double width() const override;
  double height() const override;
  void setWidth(double) override {}
  void setHeight(double) override {}
  // The laid-out text in white (tinted by the fill colour when drawn); null for empty text.
  const std::shared_ptr<Picture>& picture() const;
  // Where the picture starts inside the box (alignment of a wrapped text).
  double pictureOffsetX() const;

 private:
  void layout() const;
  std::string text_;
  std::string font_;
  double fontSize_;
  double wrapWidth_;
  TextAlign align_;
  bool bold_;
  int outline_;
  mutable bool dirty_ = true;
  mutable std::shared_ptr<Picture> picture_;
  mutable double w_ = 0, h_ = 0;
};

}  // namespace engine
