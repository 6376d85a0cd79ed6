/*
 * Holds the font cache and the bookkeeping of text pictures that display objects share. resolve()
 * turns a font name into a file path, and font() turns that path into an open font, cached by
 * file, size, style and outline. The cache owns both the fonts and the file bytes they read from,
 * so callers must not close what they get.
 */
#include "engine/display/DisplayContext.h"

#include <SDL_ttf.h>

#include "base/FileReader.h"
#include "engine/Log.h"

namespace engine {

void DisplayContext::addTextPicture(const std::shared_ptr<Picture>& picture) {
  // Texts that change every frame leave a trail of dead entries: drop them
  // whenever the list has doubled since it was last cleaned.
  if (textPictures.size() >= 2 * textPicturesKept + 16) {
    std::erase_if(textPictures, [](const std::weak_ptr<Picture>& w) { return w.expired(); });
    textPicturesKept = textPictures.size();
  }
  textPictures.push_back(picture);
}

std::string defaultFontFile() {
  static const char* candidates[] = {
      "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
      "/usr/share/fonts/TTF/DejaVuSans.ttf",
      "/usr/share/fonts/dejavu/DejaVuSans.ttf",
  };
  for (const char* c : candidates) {
    std::error_code ec;
    if (std::filesystem::exists(c, ec)) return c;
  }
  // An empty path makes font() return null.
  return {};
}

FontCache::FontCache() {
  // Counted: every cache takes its own, so a second engine's going leaves the first its fonts.
  if (TTF_Init() == 0) {
    ttfReady_ = true;
  } else {
    log(std::string("Display: fonts unavailable: ") + TTF_GetError());
  }
}

FontCache::~FontCache() {
  // Fonts must close before TTF_Quit and while files_ still holds their bytes; members are
  // destroyed only after this body.
  for (auto& [key, f] : fonts_)
    if (f) TTF_CloseFont(f);
  // TTF_Init/TTF_Quit are counted: ours is released here.
  if (ttfReady_) TTF_Quit();
}

std::string FontCache::resolve(const std::string& name, const std::filesystem::path& resources) const {
  std::error_code ec;
  if (!name.empty()) {
    const std::filesystem::path byName = resources / "fonts" / (name + ".ttf");
    if (std::filesystem::exists(byName, ec)) return byName.string();
    const std::filesystem::path asPath(name);
    if (std::filesystem::is_regular_file(asPath, ec)) return asPath.string();
    const std::filesystem::path inRes = resources / name;
    if (std::filesystem::is_regular_file(inRes, ec)) return inRes.string();
  }
  return defaultFontFile();
}

TTF_Font* FontCache::font(const std::string& file, int pointSize, int style, int outline) {
  if (!ttfReady_ || file.empty()) return nullptr;
  // Clamped before the key is built, so sizes 0 and 1 share one font.
  pointSize = std::max(1, pointSize);
  const auto key = std::make_tuple(file, pointSize, style, outline);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second;
  auto bytes = files_.find(file);
  if (bytes == files_.end()) {
    FileRead read = readFile(file, FileKind::Resource);
    if (!read.ok()) log("Display: can not open font " + read.error);
    // A failed read is stored as an empty string, so the file is neither read nor logged again.
    bytes = files_.emplace(file, read.ok() ? std::move(read.bytes) : std::string()).first;
  }
  TTF_Font* f = nullptr;
  if (!bytes->second.empty()) {
    // SDL reads from this memory without copying it, so an entry of files_ must not be changed or
    // erased while a font uses it. Map entries stay put when others are added.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes->second.data(), static_cast<int>(bytes->second.size()));
    f = TTF_OpenFontRW(rw, 1, pointSize);
    if (!f) log("Display: can not open font " + file + ": " + TTF_GetError());
  }
  if (f && style) TTF_SetFontStyle(f, style);
  if (f && outline > 0) TTF_SetFontOutline(f, outline);
  // Null is cached too, so a font that failed to open is not retried.
  fonts_[key] = f;
  return f;
}

}  // namespace engine
