#pragma once
// A decoded picture (from a file or rendered text) and its texture on the
// renderer that draws it. Shared by every object that shows it.
#include <cstdint>
#include <memory>
#include <string>

struct SDL_Surface;
struct SDL_Texture;
struct SDL_Renderer;

namespace engine {

// Lives as long as its renderer; textures made on a renderer that has gone are
// freed with it, never again by the picture.
struct RendererToken {
  SDL_Renderer* renderer = nullptr;
  // The only renderer there will be (a window's): a picture's decoded pixels
  // are freed once its texture holds them.
  bool freesPictures = false;
  // What a software renderer copies into its target without converting each
  // pixel (SDL pixel formats in the target's channel order): opaque pictures
  // go without alpha, the rest with it. 0 for a GPU renderer.
  std::uint32_t opaqueFormat = 0;
  std::uint32_t alphaFormat = 0;
};

class Picture {
 public:
  // Takes ownership of the surface (converted to 32-bit RGBA if needed).
  Picture(SDL_Surface* surface, std::string source);
  ~Picture();
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;

  // Loads an image file; null (and a log line) when it cannot be read.
  static std::shared_ptr<Picture> load(const std::string& path);

  // Size in the picture's own pixels (as in the file), whatever it is stored at.
  int width() const { return width_; }
  int height() const { return height_; }
  const std::string& source() const { return source_; }
  // Unique for the life of the process: a picture made where a freed one
  // stood is still told apart from it.
  std::uint64_t serial() const { return serial_; }
  std::size_t bytes() const { return static_cast<std::size_t>(storedWidth_) * storedHeight_ * 4; }
  // Null once freed after upload (see RendererToken::freesPictures).
  SDL_Surface* surface() const { return surface_; }
  // Stores the pixels scaled once (smoothly) by this factor, so that a copy
  // drawn at that scale is a straight copy instead of a rescale every frame.
  // Sizes and frame rectangles stay in the picture's own pixels; the
  // renderer maps them. A picture scaled already keeps its first factor.
  void prescale(double factor);
  // A texture has been made (on any renderer).
  bool textured() const { return texture_ != nullptr; }
  // Stored pixels per own pixel (1 unless prescaled).
  double storedScale() const { return storedScale_; }
  // A rectangle of own pixels in stored pixels (edges rounded, so frames
  // that touch still touch).
  void storedRect(int x, int y, int w, int h, int out[4]) const;
  // No pixel lets anything through (a photo, a background): drawn at full
  // alpha it is copied instead of blended. Measured once, on first use.
  bool opaque() const;
  // The texture on this renderer, made on first use.
  SDL_Texture* texture(const std::shared_ptr<RendererToken>& renderer);

 private:
  std::uint64_t serial_;
  SDL_Surface* surface_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  int storedWidth_ = 0;
  int storedHeight_ = 0;
  double storedScale_ = 1;
  std::string source_;
  SDL_Texture* texture_ = nullptr;
  std::weak_ptr<RendererToken> textureOwner_;
  mutable int opaque_ = -1;  // unknown until asked
};

}  // namespace engine
