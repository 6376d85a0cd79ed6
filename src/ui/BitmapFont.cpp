/*
 * Builds a row of sprites for a string and returns its width, which BitmapText uses for alignment.
 * In format a first pass creates, scales and measures the glyphs, and a second places them once
 * the total is known. The scale found for the first glyph is kept for later calls, so rows of one
 * font match.
 */
#include "ui/BitmapFont.h"

#include <stdexcept>
#include <vector>

#include "ui/BitmapText.h"
#include "ui/TextureManager.h"

namespace tintara {

BitmapFont::BitmapFont(const BitmapFontOptions& options)
    : fontWidth_(options.fontWidth), fontHeight_(options.fontHeight), characterSpacing_(options.characterSpacing) {
  for (char c : options.characters) imageNames_[c] = options.prefix + c + options.suffix;
}

bool BitmapFont::canDraw(const std::string& text) const {
  for (char c : text)
    if (!imageNames_.count(c)) return false;
  return true;
}

double BitmapFont::format(BitmapText& target, const std::string& text) {
  engine::Group& content = target.content();
  while (content.numChildren() > 0) content.remove(content.numChildren() - 1);
  // The code below needs at least one glyph: it reads glyphs[0] and subtracts 1 from an unsigned
  // size.
  if (text.empty()) return 0;

  std::vector<std::shared_ptr<engine::Sprite>> glyphs;
  double total = 0;
  for (char c : text) {
    auto it = imageNames_.find(c);
    if (it == imageNames_.end()) throw std::runtime_error(std::string("BitmapFont: no glyph for character ") + c);
    auto glyph = TextureManager::getSprite(it->second, true);
    if (!scaleAll_) scaleAll_ = glyph->height() > 0 ? fontHeight_ / glyph->height() : 1;
    glyph->setScale(*scaleAll_);
    content.insert(glyph);
    total += glyph->width() * *scaleAll_;
    glyphs.push_back(std::move(glyph));
  }
  total += static_cast<double>(glyphs.size() - 1) * characterSpacing_;

  // Centred on the content's origin; later glyphs share the first one's bottom line.
  double w = glyphs[0]->width() * *scaleAll_;
  // Two glyphs 20 wide with a spacing of -4 make a total of 36, so their centres land at -8 and 8.
  glyphs[0]->setPosition(-total / 2 + w / 2, 0);
  double right = -total / 2 + w;
  double bottom = glyphs[0]->height() * *scaleAll_ / 2;
  for (std::size_t i = 1; i < glyphs.size(); ++i) {
    w = glyphs[i]->width() * *scaleAll_;
    const double h = glyphs[i]->height() * *scaleAll_;
    const double left = right + characterSpacing_;
    // With a first glyph 40 high, bottom is 20, and a glyph 30 high is centred at y 5 to end there
    // too.
    glyphs[i]->setPosition(left + w / 2, bottom - h / 2);
    right = left + w;
  }
  return total;
}

}  // namespace tintara
