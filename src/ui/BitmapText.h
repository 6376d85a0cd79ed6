#pragma once
// A text laid out with a bitmap font: a group holding `content`, the row of
// glyph sprites, kept aligned to its origin ("left", "center" or "right").
#include <memory>
#include <string>

#include "ui/BitmapFont.h"
#include "ui/TextAlignment.h"
#include "ui/Widget.h"

namespace tintara {

class BitmapText : public Widget {
 public:
  explicit BitmapText(std::shared_ptr<BitmapFont> font);

  // Virtual so that a number widget can refuse texts its font cannot draw.
  virtual void setText(const std::string& text);
  const std::string& getText() const { return text_; }
  void setAlignment(const std::string& alignment);
  const std::string& alignment() const { return alignment_; }
  void setFont(std::shared_ptr<BitmapFont> font);
  const std::shared_ptr<BitmapFont>& font() const { return font_; }

  engine::Group& content() { return *content_; }
  // Width of the laid-out row.
  double textWidth() const { return textWidth_; }

 private:
  void layout();
  void applyAlignment();
  std::shared_ptr<BitmapFont> font_;
  std::string text_;
  std::string alignment_ = TextAlignment::Center;
  std::shared_ptr<engine::Group> content_;
  double textWidth_ = 0;
};

}  // namespace tintara
