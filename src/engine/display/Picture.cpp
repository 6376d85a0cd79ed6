#include "engine/display/Picture.h"

#include <filesystem>

#include <SDL.h>
#include <SDL_image.h>

#include "base/FileReader.h"
#include "engine/Log.h"

namespace engine {

Picture::Picture(SDL_Surface* surface, std::string source) : source_(std::move(source)) {
  if (surface && surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(surface);
    surface = converted;
  }
  surface_ = surface;
  if (surface_) {
    width_ = surface_->w;
    height_ = surface_->h;
  }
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
  // The name's extension is the type hint, as when loading from the file.
  const std::string ext = std::filesystem::path(path).extension().string();
  SDL_RWops* rw = SDL_RWFromConstMem(file.bytes.data(), static_cast<int>(file.bytes.size()));
  SDL_Surface* s = IMG_LoadTyped_RW(rw, 1, ext.empty() ? nullptr : ext.c_str() + 1);
  if (!s) {
    log("Display: can not load " + path + ": " + IMG_GetError());
    return nullptr;
  }
  return std::make_shared<Picture>(s, path);
}

bool Picture::opaque() const {
  if (!surface_) return false;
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
  if (!surface_ || !renderer || !renderer->renderer) return nullptr;
  auto owner = textureOwner_.lock();
  if (texture_ && owner == renderer) return texture_;
  if (texture_ && owner) SDL_DestroyTexture(texture_);
  texture_ = SDL_CreateTextureFromSurface(renderer->renderer, surface_);
  if (texture_) SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
  textureOwner_ = renderer;
  return texture_;
}

}  // namespace engine
