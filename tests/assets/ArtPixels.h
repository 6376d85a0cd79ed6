#pragma once
// Shared by the art checks: the sheet data of an atlas and the pixels of its frames.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "assets/LayoutTestSupport.h"

namespace tintara::assettest {

struct Rect {
  int x, y, w, h;
};

struct SheetFrame {
  std::string name;
  Rect rect;
};

// The frame list of "gfx/<atlas>_<set>.json" in the generated resources.
inline std::vector<SheetFrame> sheetFrames(const std::string& atlas, const std::string& set) {
  std::vector<SheetFrame> out;
  nlohmann::json data = readJson(resDir() / "gfx" / (atlas + "_" + set + ".json"));
  for (const auto& f : data["frames"]) {
    const auto& r = f["textureRect"];
    out.push_back({f["name"], {r["x"], r["y"], r["width"], r["height"]}});
  }
  return out;
}

struct SurfaceFree {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

// The picture as RGBA32, or null when it cannot be read.
inline SurfacePtr loadPicture(const std::filesystem::path& p) {
  SurfacePtr s(IMG_Load(p.c_str()));
  if (!s) return s;
  return SurfacePtr(SDL_ConvertSurfaceFormat(s.get(), SDL_PIXELFORMAT_RGBA32, 0));
}

inline SDL_Color pixelAt(SDL_Surface* s, int x, int y) {
  const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
  return {p[0], p[1], p[2], p[3]};
}

// One frame cut out of its sheet, straight (not premultiplied) RGBA.
struct FramePixels {
  int w = 0, h = 0;
  std::vector<SDL_Color> px;
  SDL_Color at(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
};

// The frame `name` of an atlas in an art set; empty (w == 0) when the atlas has no such frame.
inline FramePixels framePixels(const std::string& atlas, const std::string& set, const std::string& name) {
  FramePixels out;
  SurfacePtr sheet = loadPicture(resDir() / "gfx" / set / (atlas + ".png"));
  if (!sheet) return out;
  for (const auto& f : sheetFrames(atlas, set)) {
    if (f.name != name) continue;
    out.w = f.rect.w;
    out.h = f.rect.h;
    for (int y = 0; y < f.rect.h; ++y)
      for (int x = 0; x < f.rect.w; ++x) out.px.push_back(pixelAt(sheet.get(), f.rect.x + x, f.rect.y + y));
  }
  return out;
}

}  // namespace tintara::assettest
