#pragma once
// Draws the stage with an SDL_Renderer: the same code draws into a window and
// into an off-screen surface (software renderer) for screenshots.
// Masks become clip rectangles. Pictures that are neither rotated nor faded
// are copied straight (no rotation or alpha modulation), which keeps the
// software path fast.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Color.h"
#include "engine/Geometry.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Rect;

namespace engine {
// A rectangle of whole pixels on the target.
struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const PixelRect&) const = default;
};
}  // namespace engine

namespace engine {

// SDL_PIXELFORMAT_ARGB8888, for headers that do not include SDL (checked in Renderer.cpp).
inline constexpr std::uint32_t kArgb8888 = 0x16362004u;

class DisplayObject;
class Stage;
struct RendererToken;

struct RenderStats {
  long objects = 0;  // drawn this frame
  long rotatedOrFaded = 0;
  long clears = 0;  // 0 when an opaque picture covers the screen
  long rects = 0;   // changed rectangles redrawn; 0: the whole screen
  long pixels = 0;  // area redrawn (of the content)
  bool drewNothing = false;  // nothing had changed since the last drawing
};

class Picture;

// Pictures drawn the same way frame after frame through a rescale or a
// quarter turn: the software renderer would redo that work for every copy,
// so the result is kept as a texture of its own and copied straight.
class CopyCache {
 public:
  CopyCache() = default;
  CopyCache(const CopyCache&) = delete;
  CopyCache& operator=(const CopyCache&) = delete;
  ~CopyCache() { clear(); }
  // The region `src` of `source` drawn into a w x h box turned by quarter x 90
  // degrees (the result is w x h, or h x w for odd quarters); null for a
  // large one. The least used of many are dropped.
  SDL_Texture* get(SDL_Renderer* r, const std::shared_ptr<Picture>& picture, SDL_Texture* source, const SDL_Rect& src,
                   int w, int h, int quarter);
  void clear();
  // The pixel format of the kept copies (the target's order makes them cheapest to copy).
  void setFormat(std::uint32_t format) { format_ = format; }
  // Whether a drawing of this size is kept (small ones only).
  static bool keeps(int w, int h) { return w > 0 && h > 0 && static_cast<long>(w) * h <= kMaxPixels; }

 private:
  static constexpr std::size_t kEntries = 48;
  static constexpr long kMaxPixels = 160 * 160;
  struct Key {
    const Picture* picture;
    int x, y, w, h, dw, dh, quarter;
    auto operator<=>(const Key&) const = default;
  };
  struct Entry {
    std::weak_ptr<Picture> picture;
    SDL_Texture* source = nullptr;
    SDL_Texture* texture = nullptr;
    long used = 0;
  };
  std::map<Key, Entry> entries_;
  long clock_ = 0;
  std::uint32_t format_ = kArgb8888;
};

class Renderer {
 public:
  // Draws through a renderer someone else made; owns it when `owns`.
  Renderer(SDL_Renderer* renderer, bool owns);
  // An off-screen software renderer of this size, drawing in this SDL pixel
  // format (ARGB8888 unless told).
  static std::unique_ptr<Renderer> createOffscreen(int width, int height, std::uint32_t format = kArgb8888);
#ifdef __EMSCRIPTEN__
  // The browser's software path: drawn into a surface of its own in the
  // canvas's byte order, and shown by handing the page the rectangles that
  // changed, straight from that surface.
  static std::unique_ptr<Renderer> createForPage(int width, int height);
#endif
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Clears and draws the stage (root, then the top layer). With partial
  // redraw on, only the rectangles where something drawn differs from the
  // last drawing are cleared and drawn again (objects outside them skipped).
  void render(Stage& stage);
  // Shows what was drawn; after a partial redraw in a window, only the
  // changed rectangles go to the screen.
  void present();
  void setPartialRedraw(bool on) { partial_ = on; }
  bool partialRedraw() const { return partial_; }
  // The next drawing is whole (the window was exposed, the target changed).
  void redrawAll() {
    drawn_.clear();
    if (backdrop_) backdrop_->drawn_.clear();
  }
  // Writes what was drawn last as PNG; false (and a log line) on failure.
  bool saveScreenshot(const std::string& path);
  // What was drawn last (RGBA8888 copy, caller frees with SDL_FreeSurface).
  SDL_Surface* readPixels();

  // What is drawn on a layer of its own under the rest where the renderer has
  // layers (the browser's software path): `object` at `resolution` of the
  // content's pixels, on a canvas of that size shown under the game's, which
  // is then transparent where it shows through. A streak moving over the
  // background then changes only the small layer. While the object is not the
  // first thing drawn, or is turned, mirrored or masked, or `resolution` is
  // above 0.6, it is drawn with the rest. Elsewhere, and for screenshots,
  // everything is drawn as one.
  void setBackdrop(std::weak_ptr<const DisplayObject> object, double resolution);
  // The last drawing put the backdrop on its own layer.
  bool layered() const { return layered_; }
  // Whether this renderer puts a backdrop on a layer of its own (the browser's
  // software path does; an off-screen one may, for tests).
  void setLayers(bool on) {
    layers_ = on;
    redrawAll();
  }
  // The backdrop layer as last drawn (ARGB8888 copy, caller frees with
  // SDL_FreeSurface); null when the last drawing was not layered. The rest
  // (readPixels) then holds colours multiplied by their alpha.
  SDL_Surface* readBackdrop();

  int width() const { return width_; }
  int height() const { return height_; }
  bool isSoftware() const { return software_; }
  void setClearColor(Color c) {
    clear_ = c;
    redrawAll();
  }
  const RenderStats& stats() const { return stats_; }
  SDL_Renderer* sdl() const { return renderer_; }
  const std::shared_ptr<RendererToken>& token() const { return token_; }

 private:
  // The first thing drawn is an opaque picture covering the whole output.
  bool opaqueBackdrop(Stage& stage) const;
  // A window shown at a size not the content's: the frame is drawn at the
  // content's size into a texture of its own, then scaled once onto the
  // window (no seams between things that meet), letterboxed between bars
  // that show the frame blurred and darkened. False when the window is the
  // content's size (or the texture cannot be had).
  bool beginScaled(int outputW, int outputH);
  void finishScaled(bool whole);
  bool readWindow(SDL_Surface* out);
  void draw(const DisplayObject& object, const Affine& parentTransform, double parentAlpha, const Bounds* clip);
  // What one drawn object looked like, to tell what changed between drawings.
  struct Drawn {
    const DisplayObject* object = nullptr;
    const void* picture = nullptr;
    // The picture's serial: its address alone may be a new picture's in a freed one's place.
    std::uint64_t pictureSerial = 0;
    std::array<double, 24> values{};
    PixelRect box{};
    // Copied upright at a size not its own: a clip would move its samples,
    // so a rectangle that meets it grows to hold all of it.
    bool rescaled = false;
    bool operator==(const Drawn&) const = default;
  };
  Drawn describe(const DisplayObject& o, const Affine& m, double alpha, const Bounds* clip) const;
  // The changed rectangles between the last drawing (drawn_) and this one (drawing_).
  void compareDrawings();
  void setClip(const Bounds* clip);
  void paint(Stage& stage, bool clear);
  // Draws what this renderer draws: the stage (root, then the top layer), or
  // for a backdrop layer its one object.
  void drawAll(Stage& stage);
  void renderLayer(Stage& stage);
  // Whether the backdrop goes on its own layer now; sets where and how.
  bool backdropAlone();
  void presentLayers();
  CopyCache copies_;
  bool partial_ = false;
  bool collecting_ = false;
  const PixelRect* paintRect_ = nullptr;  // the rectangle being redrawn
  std::size_t paintIndex_ = 0;  // the next object of drawn_ the walk meets
  std::vector<Drawn> drawn_, drawing_;
  std::vector<PixelRect> damage_;  // of the last drawing; empty: all of it
  SDL_Renderer* renderer_ = nullptr;
  SDL_Surface* target_ = nullptr;  // off-screen surface, when we own one
  SDL_Texture* frame_ = nullptr;  // the content-sized frame of a scaled window
  SDL_Texture* blur_ = nullptr;  // the frame made small, for the bars
  bool scaled_ = false;  // the last drawing went through frame_
  int barsW_ = 0, barsH_ = 0;  // the output size the bars were drawn for
  PixelRect shown_{};  // where the frame is on the output
  bool owns_ = false;
  bool software_ = false;
  bool page_ = false;  // shown on the browser's page (createForPage)
  int width_ = 0;
  int height_ = 0;
  Color clear_{0, 0, 0, 1};
  RenderStats stats_;
  std::shared_ptr<RendererToken> token_;
  // The backdrop layer: the object, its resolution, the renderer that draws it
  // (sharing renderer_ and token_, drawing into backdropTarget_), and the
  // pixels each layer's canvas reads.
  std::weak_ptr<const DisplayObject> backdropObject_;
  double backdropResolution_ = 1;
  std::unique_ptr<Renderer> backdrop_;
  SDL_Texture* backdropTarget_ = nullptr;
  std::vector<std::uint32_t> backdropPixels_;
  std::vector<std::uint32_t> pagePixels_;
  bool layers_ = false;
  bool layered_ = false;
  bool shownLayered_ = false;  // what the page shows
  bool asOne_ = false;  // a screenshot: drawn as one
  Stage* lastStage_ = nullptr;
  const DisplayObject* skip_ = nullptr;  // drawn on the backdrop layer, not here
  const DisplayObject* only_ = nullptr;  // a backdrop layer's object
  Affine onlyBase_{};
  double onlyAlpha_ = 1;
  bool sharedToken_ = false;
  bool mainDrewNothing_ = false;
};

}  // namespace engine
