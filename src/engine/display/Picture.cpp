/*
 * Holds decoded pixels as an ARGB8888 surface and turns them into an SDL texture when a renderer
 * first asks. load() reads and decodes a file, then hands the surface to the constructor, which
 * owns it from there. prescale() swaps the pixels for a resized copy, so it has to run before
 * texture() gives them up; storedRect() then maps rectangles onto that copy. A weak reference to
 * the renderer token decides whether a texture may still be destroyed here.
 */
#include "engine/display/Picture.h"

#include <atomic>

#include <filesystem>

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "base/FileReader.h"
#include "engine/Log.h"
#include "engine/display/PictureCodec.h"

namespace engine {

namespace {
std::atomic<std::uint64_t> nextSerial{1};
}

Picture::Picture(SDL_Surface* surface, std::string source)
    : serial_(nextSerial.fetch_add(1, std::memory_order_relaxed)), source_(std::move(source)) {
  // opaque() reads each pixel as a 32-bit word with alpha in the top byte, so other layouts are
  // converted first. If conversion fails, the picture has no surface and its sizes stay 0.
  if (surface && surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(surface);
    surface = converted;
  }
  surface_ = surface;
  if (surface_) {
    width_ = storedWidth_ = surface_->w;
    height_ = storedHeight_ = surface_->h;
  }
}

void Picture::prescale(double factor) {
  // Written as !(factor > 0) so that NaN is turned away along with zero and negatives.
  if (!surface_ || storedScale_ != 1 || !(factor > 0) || std::abs(factor - 1) < 1e-3) return;
  const int w = std::max(1, static_cast<int>(std::lround(width_ * factor)));
  const int h = std::max(1, static_cast<int>(std::lround(height_ * factor)));
  SDL_Surface* scaled = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!scaled) return;
  if (SDL_SoftStretchLinear(surface_, nullptr, scaled, nullptr) != 0) {
    log("Display: can not scale " + source_ + ": " + SDL_GetError());
    SDL_FreeSurface(scaled);
    return;
  }
  SDL_FreeSurface(surface_);
  surface_ = scaled;
  storedWidth_ = w;
  storedHeight_ = h;
  storedScale_ = factor;
  // A texture made from the old pixels goes; the next draw makes one anew.
  if (texture_ && !textureOwner_.expired()) SDL_DestroyTexture(texture_);
  texture_ = nullptr;
  textureOwner_.reset();
}

void Picture::storedRect(int x, int y, int w, int h, int out[4]) const {
  if (storedScale_ == 1) {
    out[0] = x, out[1] = y, out[2] = w, out[3] = h;
    return;
  }
  // Edges are rounded, not widths: at scale 0.5 in a 10-pixel-wide picture, frames 0-5 and 5-10
  // become 0-3 and 3-5, whereas two rounded widths of 3 would overrun the 5 stored pixels.
  const auto at = [this](int v, int limit) {
    return std::clamp(static_cast<int>(std::lround(v * storedScale_)), 0, limit);
  };
  out[0] = at(x, storedWidth_);
  out[1] = at(y, storedHeight_);
  out[2] = std::max(1, at(x + w, storedWidth_) - out[0]);
  out[3] = std::max(1, at(y + h, storedHeight_) - out[1]);
}

Picture::~Picture() {
  if (texture_ && !textureOwner_.expired()) SDL_DestroyTexture(texture_);
  if (surface_) SDL_FreeSurface(surface_);
}

std::shared_ptr<Picture> Picture::load(const std::string& path) {
  FileRead file = readFile(path, FileKind::Resource);
  if (!file.ok()) {
    log("Display: can not load " + file.error);
    return nullptr;
  }
  std::string error;
  SDL_Surface* s = decodePicture(file.bytes, error);
  if (!s) {
    log("Display: can not load " + path + ": " + error);
    return nullptr;
  }
  return std::make_shared<Picture>(s, path);
}

bool Picture::opaque() const {
  // With the pixels gone only the cached answer is left; an unmeasured picture counts as not
  // opaque.
  if (!surface_) return opaque_ == 1;
  if (opaque_ < 0) {
    opaque_ = 1;
    SDL_LockSurface(surface_);
    for (int y = 0; y < surface_->h && opaque_; ++y) {
      const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch);
      for (int x = 0; x < surface_->w; ++x) {
        if ((row[x] & 0xff000000u) != 0xff000000u) {
          opaque_ = 0;
          break;
        }
      }
    }
    SDL_UnlockSurface(surface_);
  }
  return opaque_ == 1;
}

SDL_Texture* Picture::texture(const std::shared_ptr<RendererToken>& renderer) {
  if (!renderer || !renderer->renderer) return nullptr;
  auto owner = textureOwner_.lock();
  if (texture_ && owner == renderer) return texture_;
  if (!surface_) return nullptr;
  // An expired owner has already taken its texture with it, so only a live one's is destroyed.
  if (texture_ && owner) SDL_DestroyTexture(texture_);
  // The software renderer keeps a picture in its target's own channel order,
  // an opaque one without alpha: copied straight it is then a copy of whole
  // rows, and a blend needs no reordering of every pixel.
  SDL_Surface* upload = surface_;
  const std::uint32_t format = opaque() ? renderer->opaqueFormat : renderer->alphaFormat;
  // If this conversion fails, the unconverted surface is uploaded instead.
  if (format && format != surface_->format->format)
    if (SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface_, format, 0)) upload = converted;
  texture_ = SDL_CreateTextureFromSurface(renderer->renderer, upload);
  if (upload != surface_) SDL_FreeSurface(upload);
  if (texture_) SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
  textureOwner_ = renderer;
  // The pixels go only once a texture exists; after a failed creation the next call can try again.
  if (texture_ && renderer->freesPictures) {
    opaque();  // measured while the pixels are here
    SDL_FreeSurface(surface_);
    surface_ = nullptr;
  }
  return texture_;
}

}  // namespace engine
