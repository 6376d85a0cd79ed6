#pragma once
// What every display object of one engine shares: the colour hook, the
// resource directory, the fonts and the playing sprites. Held by shared_ptr so
// an object that outlives its engine stays safe.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/Color.h"

typedef struct _TTF_Font TTF_Font;

namespace engine {

class Sprite;
class Picture;
struct RendererToken;

class FontCache {
 public:
  FontCache();
  ~FontCache();
  FontCache(const FontCache&) = delete;
  FontCache& operator=(const FontCache&) = delete;
  // The font file for a name: "<resources>/fonts/<name>.ttf", the name as a
  // path, else the default font.
  std::string resolve(const std::string& name, const std::filesystem::path& resources) const;
  // Null when no font can be opened at all. Each style and outline width is a
  // font of its own, so setting one never changes how another text draws.
  TTF_Font* font(const std::string& file, int pointSize, int style = 0, int outline = 0);

 private:
  std::map<std::tuple<std::string, int, int, int>, TTF_Font*> fonts_;
  // The bytes of each font file, read once; its fonts read from them while they live.
  std::map<std::string, std::string> files_;
  bool ttfReady_ = false;
};

struct DisplayContext {
  ColorHook colorHook = unitColor;
  std::filesystem::path resourceDirectory;
  FontCache fonts;
  // Sprites that are playing; dropped when they stop or are destroyed.
  std::vector<std::weak_ptr<Sprite>> playing;
  double nowMs = 0;  // time of the current frame
  // Something drawn has changed since the last frame was drawn (see
  // DisplayObject::markDirty); the engine draws only then and clears it.
  bool dirty = true;
  // The window's renderer: pictures scaled at load go to it at once, so their
  // decoded pixels are freed one picture at a time (empty when headless).
  std::weak_ptr<RendererToken> uploadTo;
  // Pictures by absolute path (atlases and images are loaded once).
  std::map<std::string, std::weak_ptr<Picture>> pictures;
  // Pictures of laid-out texts (one per text, replaced when it changes).
  std::vector<std::weak_ptr<Picture>> textPictures;
  void addTextPicture(const std::shared_ptr<Picture>& picture);
  std::size_t textPicturesKept = 0;
};

// Default font file (DejaVu Sans), or empty when it is not installed.
std::string defaultFontFile();

}  // namespace engine
