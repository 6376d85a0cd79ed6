#pragma once
// Draws the stage with an SDL_Renderer: the same code draws into a window and
// into an off-screen surface (software renderer) for screenshots.
// Masks become clip rectangles. Pictures that are neither rotated nor faded
// are copied straight (no rotation or alpha modulation), which keeps the
// software path fast.
#include <memory>
#include <string>

#include "engine/Color.h"
#include "engine/Geometry.h"

struct SDL_Renderer;
struct SDL_Surface;

namespace engine {

class DisplayObject;
class Stage;
struct RendererToken;

struct RenderStats {
  long objects = 0;  // drawn this frame
  long rotatedOrFaded = 0;
};

class Renderer {
 public:
  // Draws through a renderer someone else made; owns it when `owns`.
  Renderer(SDL_Renderer* renderer, bool owns);
  // An off-screen software renderer of this size.
  static std::unique_ptr<Renderer> createOffscreen(int width, int height);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Clears and draws the stage (root, then the top layer).
  void render(Stage& stage);
  void present();
  // Writes what was drawn last as PNG; false (and a log line) on failure.
  bool saveScreenshot(const std::string& path);
  // What was drawn last (RGBA8888 copy, caller frees with SDL_FreeSurface).
  SDL_Surface* readPixels();

  int width() const { return width_; }
  int height() const { return height_; }
  bool isSoftware() const { return software_; }
  void setClearColor(Color c) { clear_ = c; }
  const RenderStats& stats() const { return stats_; }
  SDL_Renderer* sdl() const { return renderer_; }
  const std::shared_ptr<RendererToken>& token() const { return token_; }

 private:
  bool readWindow(SDL_Surface* out);
  void draw(const DisplayObject& object, const Affine& parentTransform, double parentAlpha, const Bounds* clip);
  SDL_Renderer* renderer_ = nullptr;
  SDL_Surface* target_ = nullptr;  // off-screen surface, when we own one
  bool owns_ = false;
  bool software_ = false;
  int width_ = 0;
  int height_ = 0;
  Color clear_{0, 0, 0, 1};
  RenderStats stats_;
  std::shared_ptr<RendererToken> token_;
};

}  // namespace engine
