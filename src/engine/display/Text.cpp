/*
 * Turns a string and its font settings into a cached white picture through SDL_ttf. The setters
 * store a value and raise `dirty_`; the next question about size, offset or picture runs the
 * layout, so several changes in a row cost one rendering.
 */
#include "engine/display/Text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "engine/display/DisplayContext.h"

namespace engine {

Text::Text(std::shared_ptr<DisplayContext> ctx, const TextOptions& o)
    : DisplayObject(ObjectKind::Text, std::move(ctx)),
      text_(o.text),
      font_(o.font),
      fontSize_(o.fontSize),
      wrapWidth_(o.width),
      align_(o.align),
      bold_(o.bold),
      outline_(std::max(0, o.outline)) {
  setPosition(o.x, o.y);
}

void Text::setText(std::string text) {
  // Setting the same text again keeps the rendered picture.
  if (text == text_) return;
  text_ = std::move(text);
  dirty_ = true;
  markDirty();
}
void Text::setFont(std::string font) {
  font_ = std::move(font);
  dirty_ = true;
  markDirty();
}
void Text::setFontSize(double size) {
  fontSize_ = size;
  dirty_ = true;
  markDirty();
}
void Text::setWrapWidth(double w) {
  wrapWidth_ = w;
  dirty_ = true;
  markDirty();
}
void Text::setAlign(TextAlign a) {
  align_ = a;
  dirty_ = true;
  markDirty();
}

void Text::setBold(bool bold) {
  if (bold == bold_) return;
  bold_ = bold;
  dirty_ = true;
}
void Text::setOutline(int px) {
  // Clamped before the comparison, so -3 on a text without outline counts as no change.
  px = std::max(0, px);
  if (px == outline_) return;
  outline_ = px;
  dirty_ = true;
}

void Text::layout() const {
  if (!dirty_) return;
  // Lowered before the work, so an early return is cached too: nothing is tried again until a
  // setter raises it.
  dirty_ = false;
  picture_.reset();
  w_ = h_ = 0;
  auto ctx = context();
  if (!ctx) return;
  TTF_Font* f = ctx->fonts.font(ctx->fonts.resolve(font_, ctx->resourceDirectory), static_cast<int>(std::lround(fontSize_)),
                               bold_ ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL, outline_);
  // Ten bytes at size 20 give 110 by 24; the picture stays null.
  if (!f) {
    // No font at all: an estimate keeps layouts sane.
    w_ = 0.55 * fontSize_ * static_cast<double>(text_.size());
    h_ = fontSize_ * 1.2;
    if (wrapWidth_ > 0) w_ = std::min(w_, wrapWidth_);
    return;
  }
  // Set before the empty check: an empty text has no width but stays one line high.
  h_ = TTF_FontLineSkip(f);
  if (text_.empty()) return;
  const SDL_Color white{255, 255, 255, 255};
#if SDL_TTF_VERSION_ATLEAST(2, 0, 18)
  // Alignment is a state of the font, not an argument of the render call, so it is set first.
  TTF_SetFontWrappedAlign(f, align_ == TextAlign::Center ? TTF_WRAPPED_ALIGN_CENTER
                             : align_ == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                           : TTF_WRAPPED_ALIGN_LEFT);
#endif
  // Wrapped rendering also honours line breaks; a wrap length of 0 breaks on them only.
  const Uint32 wrap = wrapWidth_ > 0 ? static_cast<Uint32>(std::lround(wrapWidth_)) : 0;
  SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(f, text_.c_str(), white, wrap);
  if (!s) return;
  picture_ = std::make_shared<Picture>(s, "text:" + text_);
  ctx->addTextPicture(picture_);
  w_ = picture_->width();
  h_ = picture_->height();
  // A wrapped text is as wide as its wrap width; its lines align inside it.
  if (wrapWidth_ > 0) w_ = std::max(wrapWidth_, w_);
}

double Text::width() const {
  layout();
  return w_;
}

double Text::height() const {
  layout();
  return h_;
}

double Text::pictureOffsetX() const {
  layout();
  if (!picture_) return 0;
  // With a wrap width of 200 and a picture 120 wide, 80 are spare: the offset is 40 centred, 80
  // right-aligned. Without wrapping nothing is spare.
  const double spare = w_ - picture_->width();
  return align_ == TextAlign::Center ? spare / 2 : align_ == TextAlign::Right ? spare : 0;
}

// The reference is to the member that the next layout resets; copy the pointer to keep this
// picture longer.
const std::shared_ptr<Picture>& Text::picture() const {
  layout();
  return picture_;
}

}  // namespace engine
