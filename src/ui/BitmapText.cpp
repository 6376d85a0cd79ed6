/*
 * Keeps a row of glyphs in step with its text, font and alignment. A new text or font has the font
 * rebuild content_ and then shifts it; a new alignment only shifts it, using the width stored by
 * the last layout.
 */
#include "ui/BitmapText.h"

#include "engine/Engine.h"
#include "ui/Globals.h"

namespace tintara {

BitmapText::BitmapText(std::shared_ptr<BitmapFont> font) : Widget(true), font_(std::move(font)) {
  content_ = std::make_shared<engine::Group>(app().display().context());
  insert(content_);
}

void BitmapText::layout() {
  textWidth_ = font_ ? font_->format(*this, text_) : 0;
  applyAlignment();
}

void BitmapText::applyAlignment() {
  // The row is centred on its own origin, so one 100 wide moves to x 50 to begin at 0.
  if (alignment_ == TextAlignment::Left) content_->setX(textWidth_ / 2);
  else if (alignment_ == TextAlignment::Right) content_->setX(-textWidth_ / 2);
  else content_->setX(0);
}

void BitmapText::setText(const std::string& text) {
  text_ = text;
  layout();
}

void BitmapText::setAlignment(const std::string& alignment) {
  alignment_ = alignment;
  applyAlignment();
}

void BitmapText::setFont(std::shared_ptr<BitmapFont> font) {
  if (font == font_) return;
  font_ = std::move(font);
  layout();
}

}  // namespace tintara
