#include "engine/render/Renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "engine/Log.h"
#include "engine/display/Display.h"
#include "engine/display/PictureCodec.h"
#ifdef __EMSCRIPTEN__
#include "engine/web/Browser.h"
#endif

namespace engine {
static_assert(kArgb8888 == SDL_PIXELFORMAT_ARGB8888);
namespace {

// Each edge of an atlas frame rounds to a whole stored pixel, so a frame
// drawn at its size may be up to a pixel off its stored size: within that
// it is copied straight, not rescaled by a fraction of a percent.
constexpr float kSameSize = 1.0f;

// The highest resolution (of the content's) a backdrop gets a layer of its own at.
constexpr double kMaxBackdropResolution = 0.6;

Uint8 to255(double v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); }

#ifdef __EMSCRIPTEN__
// A pixel of bytes R, G, B, A whose colour was multiplied by its alpha, made plain.
std::uint32_t unpremultiplied(std::uint32_t p) {
  const std::uint32_t a = p >> 24;
  if (a == 255) return p;
  if (a == 0) return 0;
  auto channel = [&](int shift) { return std::min<std::uint32_t>(255, (((p >> shift) & 0xffu) * 255 + a / 2) / a) << shift; };
  return (a << 24) | channel(16) | channel(8) | channel(0);
}
#endif

SDL_Color sdlColor(const Color& c, double alpha) { return {to255(c.r), to255(c.g), to255(c.b), to255(c.a * alpha)}; }

SDL_Rect clipRect(const Bounds& b) {
  const int x0 = static_cast<int>(std::floor(b.xMin + 0.5)), y0 = static_cast<int>(std::floor(b.yMin + 0.5));
  const int x1 = static_cast<int>(std::floor(b.xMax + 0.5)), y1 = static_cast<int>(std::floor(b.yMax + 0.5));
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// Fills a box of local coordinates, turned and scaled as the transform says.
void fillBox(SDL_Renderer* r, const Affine& m, const Bounds& b, SDL_Color c) {
  const Point p[4] = {m.apply(b.xMin, b.yMin), m.apply(b.xMax, b.yMin), m.apply(b.xMax, b.yMax), m.apply(b.xMin, b.yMax)};
  SDL_Vertex v[4];
  for (int i = 0; i < 4; ++i) v[i] = {{static_cast<float>(p[i].x), static_cast<float>(p[i].y)}, c, {0, 0}};
  const int idx[6] = {0, 1, 2, 0, 2, 3};
  SDL_RenderGeometry(r, nullptr, v, 4, idx, 6);
}

}  // namespace

SDL_Texture* CopyCache::get(SDL_Renderer* r, const std::shared_ptr<Picture>& picture, SDL_Texture* source,
                            const SDL_Rect& src, int w, int h, int quarter) {
  // Small pictures only (streaks, cells, icons), always, so that every drawing of one looks the same.
  if (!keeps(w, h)) return nullptr;
  const Key key{picture.get(), src.x, src.y, src.w, src.h, w, h, quarter};
  ++clock_;
  auto it = entries_.find(key);
  if (it != entries_.end()) {
    if (it->second.picture.lock() == picture && it->second.source == source) {
      it->second.used = clock_;
      return it->second.texture;
    }
    SDL_DestroyTexture(it->second.texture);
    entries_.erase(it);
  }
  if (entries_.size() >= kEntries) {
    auto oldest = entries_.begin();
    for (auto e = entries_.begin(); e != entries_.end(); ++e)
      if (e->second.used < oldest->second.used) oldest = e;
    SDL_DestroyTexture(oldest->second.texture);
    entries_.erase(oldest);
  }
  const int bw = quarter % 2 ? h : w, bh = quarter % 2 ? w : h;
  SDL_Texture* t = SDL_CreateTexture(r, format_, SDL_TEXTUREACCESS_TARGET, bw, bh);
  if (!t) return nullptr;
  // Drawing into the texture moves the clip: it comes back afterwards.
  SDL_Rect clip{};
  const bool clipped = SDL_RenderIsClipEnabled(r);
  if (clipped) SDL_RenderGetClipRect(r, &clip);
  SDL_Texture* before = SDL_GetRenderTarget(r);
  if (SDL_SetRenderTarget(r, t) != 0) {
    SDL_DestroyTexture(t);
    return nullptr;
  }
  SDL_RenderSetClipRect(r, nullptr);
  SDL_SetRenderDrawColor(r, 0, 0, 0, 0);
  SDL_RenderClear(r);
  SDL_SetTextureBlendMode(source, SDL_BLENDMODE_NONE);
  SDL_SetTextureAlphaMod(source, 255);
  SDL_SetTextureColorMod(source, 255, 255, 255);
  if (quarter == 0) {
    SDL_RenderCopy(r, source, &src, nullptr);
  } else {
    const SDL_Rect dst{(bw - w) / 2, (bh - h) / 2, w, h};
    SDL_RenderCopyEx(r, source, &src, &dst, 90.0 * quarter, nullptr, SDL_FLIP_NONE);
  }
  SDL_SetRenderTarget(r, before);
  SDL_RenderSetClipRect(r, clipped ? &clip : nullptr);
  entries_[key] = Entry{picture, source, t, clock_};
  return t;
}

void CopyCache::clear() {
  for (auto& [key, e] : entries_) SDL_DestroyTexture(e.texture);
  entries_.clear();
}

namespace {

// A software renderer's pictures in its target's channel order (either way
// round; anything else converts to the usual order).
void setTargetFormat(RendererToken& token, Uint32 target) {
  int bpp = 0;
  Uint32 r = 0, g = 0, b = 0, a = 0;
  const bool reversed = SDL_PixelFormatEnumToMasks(target, &bpp, &r, &g, &b, &a) && bpp == 32 && r == 0x000000ffu &&
                        b == 0x00ff0000u;
  token.opaqueFormat = reversed ? SDL_PIXELFORMAT_BGR888 : SDL_PIXELFORMAT_RGB888;
  token.alphaFormat = reversed ? SDL_PIXELFORMAT_ABGR8888 : SDL_PIXELFORMAT_ARGB8888;
}

// Draws a picture region (in the picture's own pixels; null: all of it) into
// the transformed box; straight copy when neither rotated nor faded nor tinted.
void drawPicture(SDL_Renderer* r, const std::shared_ptr<Picture>& picture, const std::shared_ptr<RendererToken>& token,
                 const SDL_Rect* own, const Affine& m, const Bounds& box, const Color& tint, double alpha,
                 bool quarterTurn, RenderStats& stats, CopyCache* cache) {
  if (!picture) return;
  Picture& pic = *picture;
  SDL_Texture* tex = pic.texture(token);
  if (!tex) return;
  const bool opaque = pic.opaque();
  SDL_Rect stored{0, 0, 0, 0};
  const SDL_Rect* src = nullptr;
  if (own) {
    int q[4];
    pic.storedRect(own->x, own->y, own->w, own->h, q);
    stored = {q[0], q[1], q[2], q[3]};
    src = &stored;
  }
  const Uint8 a = to255(tint.a * alpha);
  if (a == 0) return;
  const SDL_Rect whole{0, 0, static_cast<int>(std::lround(pic.width() * pic.storedScale())),
                       static_cast<int>(std::lround(pic.height() * pic.storedScale()))};
  // Copies the kept form of the picture straight, with this draw's alpha and tint.
  auto copyKept = [&](SDL_Texture* kept, const SDL_Rect& at, bool blend) {
    SDL_SetTextureAlphaMod(kept, a);
    SDL_SetTextureColorMod(kept, to255(tint.r), to255(tint.g), to255(tint.b));
    SDL_SetTextureBlendMode(kept, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_RenderCopy(r, kept, nullptr, &at);
  };
  SDL_SetTextureAlphaMod(tex, a);
  SDL_SetTextureColorMod(tex, to255(tint.r), to255(tint.g), to255(tint.b));
  ++stats.objects;
  if (m.axisAligned() && !quarterTurn && m.a > 0 && m.d > 0) {
    const Point p0 = m.apply(box.xMin, box.yMin), p1 = m.apply(box.xMax, box.yMax);
    SDL_FRect dst{static_cast<float>(p0.x), static_cast<float>(p0.y), static_cast<float>(p1.x - p0.x),
                  static_cast<float>(p1.y - p0.y)};
    // Drawn at the size it is stored at (give or take rounding): the same
    // size exactly, so the copy is straight rather than a rescale.
    const int sw = src ? src->w : static_cast<int>(std::lround(pic.width() * pic.storedScale()));
    const int sh = src ? src->h : static_cast<int>(std::lround(pic.height() * pic.storedScale()));
    if (std::abs(dst.w - sw) < kSameSize && std::abs(dst.h - sh) < kSameSize) {
      dst.w = static_cast<float>(sw);
      dst.h = static_cast<float>(sh);
    }
    if (a != 255) ++stats.rotatedOrFaded;
    if (cache && (dst.w != sw || dst.h != sh)) {
      const int w = static_cast<int>(dst.w), h = static_cast<int>(dst.h);
      if (SDL_Texture* kept = cache->get(r, picture, tex, src ? *src : whole, w, h, 0)) {
        copyKept(kept, {static_cast<int>(dst.x), static_cast<int>(dst.y), w, h}, !(opaque && a == 255));
        return;
      }
    }
    // An opaque picture upright at full alpha covers what lies beneath: a copy, not a blend.
    SDL_SetTextureBlendMode(tex, opaque && a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_RenderCopyF(r, tex, src, &dst);
    return;
  }
  ++stats.rotatedOrFaded;
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);  // a turned picture leaves corners to blend
  // Scale along each local axis, the rotation of the x axis, and a mirror when the determinant is negative.
  double sx = std::hypot(m.a, m.b), sy = std::hypot(m.c, m.d);
  double angle = std::atan2(m.b, m.a) * 180.0 / M_PI;
  int flip = SDL_FLIP_NONE;
  if (m.determinant() < 0) {
    flip = SDL_FLIP_VERTICAL;
  }
  const Point centre = m.apply((box.xMin + box.xMax) / 2, (box.yMin + box.yMax) / 2);
  double w = box.width() * sx, h = box.height() * sy;
  if (quarterTurn) {
    // Stored turned a quarter clockwise: draw the stored rectangle and turn it back.
    std::swap(w, h);
    angle -= 90;
  }
  const SDL_FRect dst{static_cast<float>(centre.x - w / 2), static_cast<float>(centre.y - h / 2), static_cast<float>(w),
                      static_cast<float>(h)};
  // A quarter turn (unmirrored) is kept turned and copied straight.
  const double quarters = angle / 90;
  const double nearest = std::round(quarters);
  if (cache && flip == SDL_FLIP_NONE && std::abs(quarters - nearest) < 1e-9) {
    const int quarter = ((static_cast<int>(nearest) % 4) + 4) % 4;
    const int kw = static_cast<int>(std::lround(w)), kh = static_cast<int>(std::lround(h));
    if (SDL_Texture* kept = cache->get(r, picture, tex, src ? *src : whole, kw, kh, quarter)) {
      const int bw = quarter % 2 ? kh : kw, bh = quarter % 2 ? kw : kh;
      copyKept(kept, {static_cast<int>(std::lround(centre.x - bw / 2.0)), static_cast<int>(std::lround(centre.y - bh / 2.0)), bw, bh},
               true);
      return;
    }
  }
  SDL_RenderCopyExF(r, tex, src, &dst, angle, nullptr, static_cast<SDL_RendererFlip>(flip));
}

}  // namespace

Renderer::Renderer(SDL_Renderer* renderer, bool owns)
    : renderer_(renderer), owns_(owns), token_(std::make_shared<RendererToken>()) {
  token_->renderer = renderer_;
  SDL_RendererInfo info{};
  if (renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0) software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  if (renderer_) SDL_GetRendererOutputSize(renderer_, &width_, &height_);
  if (software_) {
    SDL_Window* window = SDL_RenderGetWindow(renderer_);
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
    setTargetFormat(*token_, surface ? surface->format->format : Uint32{SDL_PIXELFORMAT_ARGB8888});
    copies_.setFormat(token_->alphaFormat);
  }
  if (renderer_) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

std::unique_ptr<Renderer> Renderer::createOffscreen(int width, int height, std::uint32_t format) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, format);
  if (!surface) {
    log(std::string("Renderer: no off-screen surface: ") + SDL_GetError());
    return nullptr;
  }
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
  if (!r) {
    log(std::string("Renderer: no software renderer: ") + SDL_GetError());
    SDL_FreeSurface(surface);
    return nullptr;
  }
  auto out = std::make_unique<Renderer>(r, true);
  out->target_ = surface;
  out->software_ = true;
  setTargetFormat(*out->token_, format);
  out->copies_.setFormat(out->token_->alphaFormat);
  out->width_ = width;
  out->height_ = height;
  return out;
}

#ifdef __EMSCRIPTEN__
std::unique_ptr<Renderer> Renderer::createForPage(int width, int height) {
  // Bytes R, G, B, A in memory, as the canvas's image data has them.
  auto out = createOffscreen(width, height, SDL_PIXELFORMAT_ABGR8888);
  if (out) out->page_ = out->layers_ = true;
  return out;
}
#endif

Renderer::~Renderer() {
  backdrop_.reset();  // shares the renderer and the token
  if (backdropTarget_) SDL_DestroyTexture(backdropTarget_);
  copies_.clear();  // its textures go before their renderer
  if (frame_) SDL_DestroyTexture(frame_);
  if (blur_) SDL_DestroyTexture(blur_);
  if (!sharedToken_) token_->renderer = nullptr;
  token_.reset();  // pictures see their textures gone with the renderer
  if (owns_ && renderer_) SDL_DestroyRenderer(renderer_);
  if (target_) SDL_FreeSurface(target_);
}

bool Renderer::opaqueBackdrop(Stage& stage) const {
  // What this layer draws first goes to the backdrop layer.
  if (layered_) return false;
  // The first thing drawn, found through the first shown child of each group.
  const DisplayObject* o = only_ ? only_ : &stage.root();
  Affine m = only_ ? onlyBase_ : Affine{};
  double alpha = only_ ? onlyAlpha_ : 1;
  while (o) {
    if (o->isDestroyed() || !o->isVisible() || o->mask()) return false;
    alpha *= o->alpha();
    if (alpha <= 0) return false;  // not drawn: the next sibling would be first, keep it simple
    m = m * o->localTransform();
    if (!o->isGroup()) break;
    const auto& kids = static_cast<const Group*>(o)->children();
    o = nullptr;
    for (const auto& c : kids)
      if (!c->isDestroyed() && c->isVisible()) {
        o = c.get();
        break;
      }
  }
  if (!o || alpha < 1 || o->fillColor() != Color{1, 1, 1, 1} || !m.axisAligned() || m.a <= 0 || m.d <= 0) return false;
  const Picture* pic = nullptr;
  if (o->kind() == ObjectKind::Image) pic = static_cast<const Image*>(o)->picture().get();
  if (!pic || !pic->opaque()) return false;
  // A letterboxed window has bars outside the content that only the clear paints.
  int ow = 0, oh = 0, lw = 0, lh = 0;
  SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  SDL_RenderGetLogicalSize(renderer_, &lw, &lh);
  if (lw > 0 && (lw != ow || lh != oh)) return false;
  const Bounds b = m.mapBounds(o->localBox());
  return b.xMin <= 0 && b.yMin <= 0 && b.xMax >= ow && b.yMax >= oh;
}

namespace {

long area(const PixelRect& r) { return static_cast<long>(r.w) * r.h; }

PixelRect unite(const PixelRect& a, const PixelRect& b) {
  const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
  return {x0, y0, x1 - x0, y1 - y0};
}

bool meets(const PixelRect& a, const PixelRect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// A rectangle costs a walk of the stage and a request to the window system
// besides its pixels: two merge when their union costs less than that.
constexpr long kRectCost = 32 * 32;
// More than this many: the two that grow least together merge.
constexpr std::size_t kMaxRects = 48;

// Adds a changed rectangle. Rectangles may overlap: each is drawn whole from
// the bottom up, so a pixel in two of them comes out the same. Merging two
// that merely touch would grow crossing streaks into large boxes.
void addDamage(std::vector<PixelRect>& rects, PixelRect r) {
  if (r.w <= 0 || r.h <= 0) return;
  for (bool merged = true; merged;) {
    merged = false;
    for (std::size_t i = 0; i < rects.size(); ++i) {
      const PixelRect u = unite(rects[i], r);
      if (area(u) <= area(rects[i]) + area(r) + kRectCost) {
        r = u;
        rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(i));
        merged = true;
        break;
      }
    }
  }
  rects.push_back(r);
  while (rects.size() > kMaxRects) {
    std::size_t bi = 0, bj = 1;
    long best = -1;
    for (std::size_t i = 0; i < rects.size(); ++i)
      for (std::size_t j = i + 1; j < rects.size(); ++j) {
        const long growth = area(unite(rects[i], rects[j])) - area(rects[i]) - area(rects[j]);
        if (best < 0 || growth < best) best = growth, bi = i, bj = j;
      }
    rects[bi] = unite(rects[bi], rects[bj]);
    rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(bj));
  }
}

}  // namespace

Renderer::Drawn Renderer::describe(const DisplayObject& o, const Affine& m, double alpha, const Bounds* clip) const {
  Drawn d;
  d.object = &o;
  const Bounds own = o.localBox();
  Bounds drawnBox = own;  // where the picture or fill goes, in local coordinates
  auto& v = d.values;
  std::size_t i = 0;
  auto put = [&](double x) {
    if (i < v.size()) v[i++] = x;
  };
  put(static_cast<double>(o.kind()));
  put(alpha);
  const Color f = o.fillColor();
  for (double x : {f.r, f.g, f.b, f.a}) put(x);
  double grow = 0;
  bool straight = false;  // drawn by an upright copy or fill
  double storedW = 0, storedH = 0;  // a picture's source size in stored pixels
  switch (o.kind()) {
    case ObjectKind::Rect:
    case ObjectKind::Circle: {
      const Color s = o.strokeColor();
      for (double x : {s.r, s.g, s.b, s.a, o.strokeWidth()}) put(x);
      grow = o.strokeWidth() / 2;
      straight = o.kind() == ObjectKind::Rect && o.strokeWidth() <= 0;
      break;
    }
    case ObjectKind::Image: {
      const Picture* pic = static_cast<const Image&>(o).picture().get();
      d.picture = pic;
      if (pic) d.pictureSerial = pic->serial();
      straight = true;
      if (pic) storedW = pic->width() * pic->storedScale(), storedH = pic->height() * pic->storedScale();
      break;
    }
    case ObjectKind::Sprite: {
      const auto& sp = static_cast<const Sprite&>(o);
      const SheetFrame& frame = sp.currentSheetFrame();
      d.picture = &frame;
      straight = !frame.rotated;
      // A sheet whose picture failed to load draws nothing (drawPicture skips it).
      if (const auto& pic = sp.sheet()->picture()) {
        d.pictureSerial = pic->serial();
        int q[4];
        pic->storedRect(frame.x, frame.y, frame.width, frame.height, q);
        storedW = q[2], storedH = q[3];
      }
      break;
    }
    case ObjectKind::Text: {
      const auto& t = static_cast<const Text&>(o);
      d.picture = t.picture().get();
      if (t.picture()) {
        d.pictureSerial = t.picture()->serial();
        const double x0 = own.xMin + t.pictureOffsetX();
        drawnBox = {x0, own.yMin, x0 + t.picture()->width(), own.yMin + t.picture()->height()};
        storedW = t.picture()->width(), storedH = t.picture()->height();
      }
      straight = true;
      break;
    }
    case ObjectKind::Group: break;
  }
  if (straight && m.axisAligned() && m.a > 0 && m.d > 0) {
    if (storedW > 0) {
      // As drawPicture decides: the copy is straight when the sizes agree within rounding.
      const Point p0 = m.apply(drawnBox.xMin, drawnBox.yMin), p1 = m.apply(drawnBox.xMax, drawnBox.yMax);
      const float w = static_cast<float>(p1.x - p0.x), h = static_cast<float>(p1.y - p0.y);
      d.rescaled = !(std::abs(w - static_cast<float>(storedW)) < kSameSize && std::abs(h - static_cast<float>(storedH)) < kSameSize);
      // A small picture the software renderer keeps rescaled is then copied straight.
      if (d.rescaled && software_ && o.kind() != ObjectKind::Text &&
          CopyCache::keeps(static_cast<int>(w), static_cast<int>(h)))
        d.rescaled = false;
    }
    // The renderer truncates the corner of an upright copy or fill to whole
    // pixels: a move within a pixel changes nothing on the screen.
    const Point p0 = m.apply(drawnBox.xMin, drawnBox.yMin), p1 = m.apply(drawnBox.xMax, drawnBox.yMax);
    put(static_cast<int>(static_cast<float>(p0.x)));
    put(static_cast<int>(static_cast<float>(p0.y)));
    put(static_cast<float>(p1.x - p0.x));
    put(static_cast<float>(p1.y - p0.y));
  } else {
    for (double x : {m.a, m.b, m.c, m.d, m.tx, m.ty, drawnBox.xMin, drawnBox.yMin, drawnBox.xMax, drawnBox.yMax}) put(x);
  }
  const Bounds box = own.united(drawnBox);
  Bounds b = m.mapBounds({box.xMin - grow, box.yMin - grow, box.xMax + grow, box.yMax + grow});
  if (clip) {
    b = b.intersected(*clip);
    for (double x : {clip->xMin, clip->yMin, clip->xMax, clip->yMax}) put(x);
  }
  // Smooth scaling reads a pixel beyond the edge; rounding moves edges by one.
  const int x0 = std::max(0, static_cast<int>(std::floor(b.xMin)) - 2);
  const int y0 = std::max(0, static_cast<int>(std::floor(b.yMin)) - 2);
  const int x1 = std::min(width_, static_cast<int>(std::ceil(b.xMax)) + 2);
  const int y1 = std::min(height_, static_cast<int>(std::ceil(b.yMax)) + 2);
  d.box = {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
  return d;
}

void Renderer::compareDrawings() {
  // The same objects in the same order: compared one by one.
  std::size_t same = 0;
  const std::size_t common = std::min(drawn_.size(), drawing_.size());
  for (; same < common && drawn_[same].object == drawing_[same].object; ++same)
    if (!(drawn_[same] == drawing_[same])) {
      addDamage(damage_, drawn_[same].box);
      addDamage(damage_, drawing_[same].box);
    }
  if (same == drawn_.size() && same == drawing_.size()) return;
  // Objects added, removed or restacked: the rest are matched by identity, so
  // that one streak gone does not make every object drawn after it look moved.
  // An object keeps its place when it comes after the last one kept; any two
  // kept ones are then in their old order, and the others are drawn again.
  std::unordered_map<const DisplayObject*, std::size_t> before;
  before.reserve(drawn_.size() - same);
  for (std::size_t i = same; i < drawn_.size(); ++i) before.emplace(drawn_[i].object, i);
  std::vector<char> seen(drawn_.size(), 0);
  std::size_t last = same;
  bool kept = false;
  for (std::size_t i = same; i < drawing_.size(); ++i) {
    const Drawn& now = drawing_[i];
    auto it = before.find(now.object);
    if (it == before.end() || seen[it->second]) {
      addDamage(damage_, now.box);
      continue;
    }
    const std::size_t j = it->second;
    seen[j] = 1;
    if ((!kept || j > last) && drawn_[j] == now) {
      last = j;
      kept = true;
      continue;
    }
    addDamage(damage_, drawn_[j].box);
    addDamage(damage_, now.box);
  }
  for (std::size_t j = same; j < drawn_.size(); ++j)
    if (!seen[j]) addDamage(damage_, drawn_[j].box);
}

void Renderer::setClip(const Bounds* clip) {
  // Masks clip within the rectangle being redrawn.
  if (!clip && !paintRect_) {
    SDL_RenderSetClipRect(renderer_, nullptr);
    return;
  }
  SDL_Rect rc = clip ? clipRect(*clip) : SDL_Rect{0, 0, width_, height_};
  if (paintRect_) {
    const SDL_Rect pr{paintRect_->x, paintRect_->y, paintRect_->w, paintRect_->h};
    SDL_Rect both{};
    if (!SDL_IntersectRect(&rc, &pr, &both)) both = {pr.x, pr.y, 0, 0};
    rc = both;
  }
  SDL_RenderSetClipRect(renderer_, &rc);
}

void Renderer::paint(Stage& stage, bool clear) {
  paintIndex_ = 0;
  setClip(nullptr);
  if (clear) {
    // Over a backdrop layer the rest is drawn on nothing.
    const Color c = layered_ ? Color{0, 0, 0, 0} : clear_;
    SDL_SetRenderDrawColor(renderer_, to255(c.r), to255(c.g), to255(c.b), to255(c.a));
    if (paintRect_) {
      // A clear ignores the clip: the rectangle is filled instead.
      SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
      const SDL_Rect r{paintRect_->x, paintRect_->y, paintRect_->w, paintRect_->h};
      SDL_RenderFillRect(renderer_, &r);
      SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    } else {
      SDL_RenderClear(renderer_);
    }
    ++stats_.clears;
  }
  drawAll(stage);
}

void Renderer::drawAll(Stage& stage) {
  if (only_) {
    draw(*only_, onlyBase_, onlyAlpha_, nullptr);
    return;
  }
  draw(stage.root(), Affine{}, 1.0, nullptr);
  draw(stage.topLayer(), Affine{}, 1.0, nullptr);
}

bool Renderer::beginScaled(int ow, int oh) {
  if (target_ || (ow == width_ && oh == height_) || ow <= 0 || oh <= 0) return false;
  if (!frame_) {
    frame_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width_, height_);
    if (!frame_) return false;
    SDL_SetTextureScaleMode(frame_, SDL_ScaleModeLinear);
    // What the frame held is unknown: it is drawn whole first.
    drawn_.clear();
  }
  if (SDL_SetRenderTarget(renderer_, frame_) != 0) return false;
  return true;
}

void Renderer::finishScaled(bool whole) {
  SDL_SetRenderTarget(renderer_, nullptr);
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  // The whole output, unscaled, for this; the content's mapping comes back
  // after (mouse positions are read through it).
  int lw = 0, lh = 0;
  SDL_RenderGetLogicalSize(renderer_, &lw, &lh);
  SDL_RenderSetLogicalSize(renderer_, 0, 0);
  SDL_RenderSetViewport(renderer_, nullptr);
  SDL_RenderSetScale(renderer_, 1, 1);
  SDL_RenderSetClipRect(renderer_, nullptr);
  // One scale for the whole frame, placed as the content's mapping places it.
  const double scale = std::min(static_cast<double>(ow) / width_, static_cast<double>(oh) / height_);
  const int vw = std::min(ow, static_cast<int>(std::floor(width_ * scale + 1e-9)));
  const int vh = std::min(oh, static_cast<int>(std::floor(height_ * scale + 1e-9)));
  shown_ = {(ow - vw) / 2, (oh - vh) / 2, vw, vh};
  // The bars: the frame small (a blur once stretched), darkened, covering the
  // output. A window's software surface keeps them between drawings, so they
  // are made again for a whole drawing or a new size; a GL output each time.
  const bool bars = shown_.w < ow || shown_.h < oh;
  const bool barsNow = bars && (whole || !software_ || ow != barsW_ || oh != barsH_);
  if (barsNow) {
    const int bw = std::max(1, width_ / 24), bh = std::max(1, height_ / 24);
    if (!blur_) {
      blur_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, bw, bh);
      if (blur_) SDL_SetTextureScaleMode(blur_, SDL_ScaleModeLinear);
    }
    if (blur_ && SDL_SetRenderTarget(renderer_, blur_) == 0) {
      SDL_SetTextureBlendMode(frame_, SDL_BLENDMODE_NONE);
      SDL_RenderCopy(renderer_, frame_, nullptr, nullptr);
      SDL_SetRenderTarget(renderer_, nullptr);
      SDL_RenderSetLogicalSize(renderer_, 0, 0);
      SDL_RenderSetViewport(renderer_, nullptr);
      SDL_RenderSetScale(renderer_, 1, 1);
      const double cover = std::max(static_cast<double>(ow) / width_, static_cast<double>(oh) / height_);
      const int cw = static_cast<int>(std::ceil(width_ * cover)), ch = static_cast<int>(std::ceil(height_ * cover));
      const SDL_Rect all{(ow - cw) / 2, (oh - ch) / 2, cw, ch};
      SDL_SetTextureBlendMode(blur_, SDL_BLENDMODE_NONE);
      SDL_SetTextureColorMod(blur_, 70, 70, 80);
      SDL_RenderCopy(renderer_, blur_, nullptr, &all);
    } else {
      SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
      SDL_RenderClear(renderer_);
    }
    barsW_ = ow, barsH_ = oh;
  }
  SDL_SetTextureBlendMode(frame_, SDL_BLENDMODE_NONE);
  SDL_SetTextureAlphaMod(frame_, 255);
  SDL_SetTextureColorMod(frame_, 255, 255, 255);
  const SDL_Rect shown{shown_.x, shown_.y, shown_.w, shown_.h};
  SDL_RenderCopy(renderer_, frame_, nullptr, &shown);
  if (lw > 0 && lh > 0) SDL_RenderSetLogicalSize(renderer_, lw, lh);
  // What goes to the window: all of it when the bars were drawn, else the frame's box.
  damage_.clear();
  if (software_ && !barsNow) damage_.push_back(shown_);
}

void Renderer::render(Stage& stage) {
  lastStage_ = &stage;
  const bool was = layered_;
  layered_ = layers_ && backdropAlone();
  if (layered_ != was) redrawAll();
  RenderStats under;
  if (layered_) {
    SDL_SetRenderTarget(renderer_, backdropTarget_);
    backdrop_->render(stage);
    SDL_SetRenderTarget(renderer_, nullptr);
    under = backdrop_->stats_;
  }
  renderLayer(stage);
  mainDrewNothing_ = stats_.drewNothing;
  if (layered_) {
    if (mainDrewNothing_) stats_.rects = under.rects;
    stats_.drewNothing = stats_.drewNothing && under.drewNothing;
    stats_.objects += under.objects;
    stats_.pixels += under.pixels;
  }
}

void Renderer::renderLayer(Stage& stage) {
  stats_ = {};
  damage_.clear();
  // Under an opaque picture that fills the screen a clear would be painted over at once.
  const bool clear = !opaqueBackdrop(stage);
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  // A window at a size not the content's: drawn into the frame at the content's size, scaled once.
  const bool wasScaled = scaled_;
  scaled_ = beginScaled(ow, oh);
  if (scaled_ != wasScaled) drawn_.clear();
  if (scaled_) ow = width_, oh = height_;
  // Rectangles are in content pixels: a window showing the content scaled through SDL draws whole.
  if (ow != width_ || oh != height_) drawn_.clear();
  if (partial_ && ow == width_ && oh == height_) {
    // What each object looks like now, against the last drawing.
    drawing_.clear();
    collecting_ = true;
    drawAll(stage);
    collecting_ = false;
    const bool whole = drawn_.empty();
    if (!whole) compareDrawings();
    std::swap(drawn_, drawing_);
    // Rescaled copies that meet a rectangle are drawn whole within it.
    for (bool grew = !damage_.empty(); grew;) {
      grew = false;
      for (const Drawn& d : drawn_) {
        if (!d.rescaled || d.box.w <= 0 || d.box.h <= 0) continue;
        for (std::size_t i = 0; i < damage_.size(); ++i) {
          const PixelRect r = damage_[i];
          if (!meets(r, d.box) || unite(r, d.box) == r) continue;
          damage_.erase(damage_.begin() + static_cast<std::ptrdiff_t>(i));
          addDamage(damage_, unite(r, d.box));
          grew = true;
          break;
        }
        if (grew) break;
      }
    }
    long changed = 0;
    for (const PixelRect& r : damage_) changed += area(r);
    if (!whole && damage_.empty()) {
      stats_.drewNothing = true;
      if (scaled_) SDL_SetRenderTarget(renderer_, nullptr);
      return;
    }
    if (!whole && changed * 2 < static_cast<long>(width_) * height_) {
      for (const PixelRect& r : damage_) {
        paintRect_ = &r;
        paint(stage, clear);
      }
      paintRect_ = nullptr;
      stats_.rects = static_cast<long>(damage_.size());
      stats_.pixels = changed;
      SDL_RenderSetClipRect(renderer_, nullptr);
      if (scaled_) finishScaled(false);
      return;
    }
    damage_.clear();
  }
  stats_.pixels = static_cast<long>(width_) * height_;
  paint(stage, clear);
  SDL_RenderSetClipRect(renderer_, nullptr);
  if (scaled_) finishScaled(true);
}

void Renderer::present() {
#ifdef __EMSCRIPTEN__
  if (page_ && target_ && (layered_ || shownLayered_)) {
    presentLayers();
    return;
  }
#endif
  if (stats_.drewNothing) return;
#ifdef __EMSCRIPTEN__
  // Only what changed goes to the page.
  if (page_ && target_) {
    SDL_RenderFlush(renderer_);
    std::vector<PixelRect> boxes = damage_;
    if (boxes.empty()) boxes.push_back({0, 0, target_->w, target_->h});
    // Opaque, as a window's pixels are, whatever alpha the drawing left: the
    // canvas would let the page show through.
    for (PixelRect& r : boxes) {
      r.w = std::min(r.x + r.w, target_->w) - std::max(r.x, 0);
      r.h = std::min(r.y + r.h, target_->h) - std::max(r.y, 0);
      r.x = std::max(r.x, 0), r.y = std::max(r.y, 0);
      for (int y = r.y; y < r.y + r.h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(target_->pixels) + y * target_->pitch) + r.x;
        for (int x = 0; x < r.w; ++x) row[x] |= 0xff000000u;
      }
    }
    std::vector<int> flat;
    for (const PixelRect& r : boxes)
      if (r.w > 0 && r.h > 0) flat.insert(flat.end(), {r.x, r.y, r.w, r.h});
    web::showPixels(target_->pixels, target_->w, target_->h, target_->pitch, flat.data(), flat.size() / 4);
    return;
  }
#endif
  SDL_Window* window = SDL_RenderGetWindow(renderer_);
  if (!window || damage_.empty()) {
    SDL_RenderPresent(renderer_);
    return;
  }
  // The software renderer draws into the window's own pixels: only the changed rectangles go out.
  std::vector<SDL_Rect> rects;
  rects.reserve(damage_.size());
  for (const PixelRect& r : damage_) rects.push_back({r.x, r.y, r.w, r.h});
  SDL_RenderFlush(renderer_);
  if (SDL_UpdateWindowSurfaceRects(window, rects.data(), static_cast<int>(rects.size())) != 0) SDL_RenderPresent(renderer_);
}

void Renderer::draw(const DisplayObject& o, const Affine& parent, double parentAlpha, const Bounds* clip) {
  if (o.isDestroyed() || !o.isVisible() || &o == skip_) return;
  const double alpha = parentAlpha * o.alpha();
  if (alpha <= 0) return;
  const Affine m = parent * o.localTransform();

  Bounds ownClip;
  const Bounds* activeClip = clip;
  if (auto mb = o.maskContentBounds()) {
    ownClip = clip ? clip->intersected(*mb) : *mb;
    if (ownClip.empty()) return;
    activeClip = &ownClip;
    if (!collecting_) setClip(activeClip);
  }

  if (o.kind() != ObjectKind::Group && collecting_) {
    drawing_.push_back(describe(o, m, alpha, activeClip));
    return;  // nothing is drawn while looking
  }
  if (o.kind() != ObjectKind::Group && paintRect_) {
    // The walk meets the objects in the order they were just described.
    const std::size_t k = paintIndex_++;
    const PixelRect box = k < drawn_.size() && drawn_[k].object == &o ? drawn_[k].box : describe(o, m, alpha, activeClip).box;
    if (!meets(box, *paintRect_)) {
      if (activeClip != clip) setClip(clip);
      return;
    }
  }

  switch (o.kind()) {
    case ObjectKind::Group:
      for (const auto& child : static_cast<const Group&>(o).children()) draw(*child, m, alpha, activeClip);
      break;
    case ObjectKind::Rect: {
      const Bounds box = o.localBox();
      const SDL_Color c = sdlColor(o.fillColor(), alpha);
      if (c.a > 0) {
        ++stats_.objects;
        if (m.axisAligned()) {
          const Bounds b = m.mapBounds(box);
          // An opaque fill replaces what lies beneath; blending it would cost the same pixels twice.
          SDL_SetRenderDrawBlendMode(renderer_, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
          SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
          const SDL_FRect rf{static_cast<float>(b.xMin), static_cast<float>(b.yMin), static_cast<float>(b.width()),
                             static_cast<float>(b.height())};
          SDL_RenderFillRectF(renderer_, &rf);
          SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        } else {
          fillBox(renderer_, m, box, c);
        }
      }
      if (o.strokeWidth() > 0) {
        const SDL_Color s = sdlColor(o.strokeColor(), alpha);
        const double hw = o.strokeWidth() / 2;
        const Bounds outer{box.xMin - hw, box.yMin - hw, box.xMax + hw, box.yMax + hw};
        const Bounds inner{box.xMin + hw, box.yMin + hw, box.xMax - hw, box.yMax - hw};
        const Bounds bands[4] = {{outer.xMin, outer.yMin, outer.xMax, inner.yMin},
                                 {outer.xMin, inner.yMax, outer.xMax, outer.yMax},
                                 {outer.xMin, inner.yMin, inner.xMin, inner.yMax},
                                 {inner.xMax, inner.yMin, outer.xMax, inner.yMax}};
        for (const Bounds& b : bands) fillBox(renderer_, m, b, s);
      }
      break;
    }
    case ObjectKind::Circle: {
      const Bounds box = o.localBox();
      const double cx = (box.xMin + box.xMax) / 2, cy = (box.yMin + box.yMax) / 2, r = box.width() / 2;
      const SDL_Color c = sdlColor(o.fillColor(), alpha);
      if (c.a == 0 || r <= 0) break;
      ++stats_.objects;
      const double screenR = r * std::max(std::hypot(m.a, m.b), std::hypot(m.c, m.d));
      const int n = std::clamp(static_cast<int>(screenR), 16, 128);
      std::vector<SDL_Vertex> v;
      std::vector<int> idx;
      v.reserve(static_cast<std::size_t>(n) + 1);
      const Point centre = m.apply(cx, cy);
      v.push_back({{static_cast<float>(centre.x), static_cast<float>(centre.y)}, c, {0, 0}});
      for (int i = 0; i < n; ++i) {
        const double t = 2 * M_PI * i / n;
        const Point p = m.apply(cx + r * std::cos(t), cy + r * std::sin(t));
        v.push_back({{static_cast<float>(p.x), static_cast<float>(p.y)}, c, {0, 0}});
        idx.insert(idx.end(), {0, 1 + i, 1 + (i + 1) % n});
      }
      SDL_RenderGeometry(renderer_, nullptr, v.data(), static_cast<int>(v.size()), idx.data(), static_cast<int>(idx.size()));
      break;
    }
    case ObjectKind::Image: {
      const auto& img = static_cast<const Image&>(o);
      if (!img.picture()) break;
      // First drawn upright at one scale of its own (the device's, a cover
      // scale): the picture is stored at that size, not rescaled every frame.
      if (!img.picture()->textured() && m.axisAligned() && std::abs(m.a - m.d) < 1e-9 && m.a > 0 &&
          std::abs(o.xScale() - m.a) < 1e-9)
        img.picture()->prescale(m.a);
      drawPicture(renderer_, img.picture(), token_, nullptr, m, o.localBox(), o.fillColor(), alpha, false, stats_,
                  software_ ? &copies_ : nullptr);
      break;
    }
    case ObjectKind::Sprite: {
      const auto& sp = static_cast<const Sprite&>(o);
      const SheetFrame& f = sp.currentSheetFrame();
      const SDL_Rect src{f.x, f.y, f.width, f.height};
      drawPicture(renderer_, sp.sheet()->picture(), token_, &src, m, o.localBox(), o.fillColor(), alpha, f.rotated,
                  stats_, software_ ? &copies_ : nullptr);
      break;
    }
    case ObjectKind::Text: {
      const auto& t = static_cast<const Text&>(o);
      const auto& pic = t.picture();
      if (!pic) break;
      const Bounds box = o.localBox();
      const double x0 = box.xMin + t.pictureOffsetX();
      const Bounds picBox{x0, box.yMin, x0 + pic->width(), box.yMin + pic->height()};
      drawPicture(renderer_, pic, token_, nullptr, m, picBox, o.fillColor(), alpha, false, stats_, nullptr);
      break;
    }
  }

  if (activeClip != clip && !collecting_) setClip(clip);
}

namespace {

bool drawsSomething(const DisplayObject& o) {
  if (o.isDestroyed() || !o.isVisible() || o.alpha() <= 0) return false;
  if (o.isGroup()) {
    for (const auto& child : static_cast<const Group&>(o).children())
      if (drawsSomething(*child)) return true;
    return false;
  }
  return !(o.kind() == ObjectKind::Rect && o.fillColor().a <= 0 && o.strokeWidth() <= 0);
}

}  // namespace

void Renderer::setBackdrop(std::weak_ptr<const DisplayObject> object, double resolution) {
  backdropObject_ = std::move(object);
  backdropResolution_ = resolution;
  redrawAll();
}

bool Renderer::backdropAlone() {
  skip_ = nullptr;
  const auto object = backdropObject_.lock();
  const double res = backdropResolution_;
  // Near the content's resolution a layer of its own costs the page's
  // compositing more than it saves (measured: no gain at 3/4).
  if (!object || asOne_ || !lastStage_ || !(res > 0 && res <= kMaxBackdropResolution)) return false;
  if (object->isDestroyed() || !object->isVisible() || object->mask()) return false;
  // Shown through plain moves and one scale, from the stage's root down.
  std::vector<const DisplayObject*> chain;
  for (const DisplayObject* o = object->parent(); o; o = o->parent()) chain.push_back(o);
  if (chain.empty() || chain.back() != &lastStage_->root()) return false;
  Affine m;
  double alpha = 1;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const DisplayObject& o = **it;
    if (o.isDestroyed() || !o.isVisible() || o.mask()) return false;
    alpha *= o.alpha();
    m = m * o.localTransform();
  }
  const Affine own = m * object->localTransform();
  if (alpha * object->alpha() <= 0 || !own.axisAligned() || own.a <= 0 || std::abs(own.a - own.d) > 1e-9) return false;
  // Nothing is drawn under it.
  for (const DisplayObject* o = object.get(); o->parent(); o = o->parent()) {
    for (const auto& sibling : o->parent()->children()) {
      if (sibling.get() == o) break;
      if (drawsSomething(*sibling)) return false;
    }
  }
  const int bw = std::max(1, static_cast<int>(std::ceil(width_ * res - 1e-6)));
  const int bh = std::max(1, static_cast<int>(std::ceil(height_ * res - 1e-6)));
  if (!backdrop_ || backdrop_->width_ != bw || backdrop_->height_ != bh) {
    backdrop_.reset();
    if (backdropTarget_) SDL_DestroyTexture(backdropTarget_);
    // In the target's channel order, so that pictures copy into it as into the target.
    backdropTarget_ = SDL_CreateTexture(renderer_, token_->alphaFormat ? token_->alphaFormat : Uint32{SDL_PIXELFORMAT_ABGR8888},
                                        SDL_TEXTUREACCESS_TARGET, bw, bh);
    if (!backdropTarget_) {
      log(std::string("Renderer: no backdrop layer: ") + SDL_GetError());
      backdropObject_.reset();
      return false;
    }
    backdrop_ = std::make_unique<Renderer>(renderer_, false);
    // Its pictures are this renderer's.
    backdrop_->token_ = token_;
    backdrop_->sharedToken_ = true;
    backdrop_->software_ = true;
    backdrop_->copies_.setFormat(token_->alphaFormat);
    backdrop_->width_ = bw;
    backdrop_->height_ = bh;
    backdrop_->partial_ = true;
    backdrop_->clear_ = Color{clear_.r, clear_.g, clear_.b, 1};
    backdropPixels_.assign(static_cast<std::size_t>(bw) * bh, 0xff000000u);
  }
  backdrop_->only_ = object.get();
  backdrop_->onlyBase_ = Affine{res, 0, 0, res, 0, 0} * m;
  backdrop_->onlyAlpha_ = alpha;
  skip_ = object.get();
  return true;
}

#ifdef __EMSCRIPTEN__
void Renderer::presentLayers() {
  SDL_RenderFlush(renderer_);
  auto clamped = [](std::vector<PixelRect> boxes, int w, int h) {
    if (boxes.empty()) boxes.push_back({0, 0, w, h});
    std::vector<int> flat;
    for (PixelRect& r : boxes) {
      const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
      const int x1 = std::min(r.x + r.w, w), y1 = std::min(r.y + r.h, h);
      if (x1 > x0 && y1 > y0) flat.insert(flat.end(), {x0, y0, x1 - x0, y1 - y0});
    }
    return flat;
  };
  if (layered_ && !backdrop_->stats_.drewNothing) {
    // The backdrop's changed rectangles, read out of its target, opaque.
    const int bw = backdrop_->width_, bh = backdrop_->height_;
    const std::vector<int> flat = clamped(backdrop_->damage_, bw, bh);
    SDL_SetRenderTarget(renderer_, backdropTarget_);
    for (std::size_t i = 0; i + 3 < flat.size(); i += 4) {
      const SDL_Rect r{flat[i], flat[i + 1], flat[i + 2], flat[i + 3]};
      std::uint32_t* at = backdropPixels_.data() + static_cast<std::size_t>(r.y) * bw + r.x;
      SDL_RenderReadPixels(renderer_, &r, SDL_PIXELFORMAT_ABGR8888, at, bw * 4);
      for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x) at[static_cast<std::size_t>(y) * bw + x] |= 0xff000000u;
    }
    SDL_SetRenderTarget(renderer_, nullptr);
    const double res = backdropResolution_;
    web::showBackdrop(backdropPixels_.data(), bw, bh, bw * 4, flat.data(), flat.size() / 4, bw / (res * width_),
                      bh / (res * height_));
  }
  if (!mainDrewNothing_) {
    const std::vector<int> flat = clamped(damage_, target_->w, target_->h);
    if (layered_) {
      // The drawing holds colours times their alpha (blended onto nothing);
      // the canvas takes them plain.
      pagePixels_.resize(static_cast<std::size_t>(target_->w) * target_->h);
      for (std::size_t i = 0; i + 3 < flat.size(); i += 4) {
        for (int y = flat[i + 1]; y < flat[i + 1] + flat[i + 3]; ++y) {
          const auto* from = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(target_->pixels) + y * target_->pitch);
          std::uint32_t* to = pagePixels_.data() + static_cast<std::size_t>(y) * target_->w;
          for (int x = flat[i]; x < flat[i] + flat[i + 2]; ++x) to[x] = unpremultiplied(from[x]);
        }
      }
      web::showPixels(pagePixels_.data(), target_->w, target_->h, target_->w * 4, flat.data(), flat.size() / 4);
    } else {
      // Opaque, as a window's pixels are, whatever alpha the drawing left.
      for (std::size_t i = 0; i + 3 < flat.size(); i += 4)
        for (int y = flat[i + 1]; y < flat[i + 1] + flat[i + 3]; ++y) {
          auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(target_->pixels) + y * target_->pitch);
          for (int x = flat[i]; x < flat[i] + flat[i + 2]; ++x) row[x] |= 0xff000000u;
        }
      web::showPixels(target_->pixels, target_->w, target_->h, target_->pitch, flat.data(), flat.size() / 4);
    }
  }
  if (!layered_) web::hideBackdrop();
  shownLayered_ = layered_;
}
#endif

SDL_Surface* Renderer::readBackdrop() {
  if (!layered_ || !backdrop_) return nullptr;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, backdrop_->width_, backdrop_->height_, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return nullptr;
  SDL_SetRenderTarget(renderer_, backdropTarget_);
  const bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) == 0;
  SDL_SetRenderTarget(renderer_, nullptr);
  if (!ok) {
    SDL_FreeSurface(s);
    return nullptr;
  }
  return s;
}

SDL_Surface* Renderer::readPixels() {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return nullptr;
  if (target_) {
    SDL_SetSurfaceBlendMode(target_, SDL_BLENDMODE_NONE);
    SDL_BlitSurface(target_, nullptr, s, nullptr);
  } else if (scaled_ && frame_) {
    // The content at its own size, as drawn before the scale.
    SDL_Texture* before = SDL_GetRenderTarget(renderer_);
    const bool ok = SDL_SetRenderTarget(renderer_, frame_) == 0 &&
                    SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) == 0;
    SDL_SetRenderTarget(renderer_, before);
    if (!ok) {
      SDL_FreeSurface(s);
      return nullptr;
    }
  } else if (!readWindow(s)) {
    SDL_FreeSurface(s);
    return nullptr;
  }
  return s;
}

bool Renderer::readWindow(SDL_Surface* out) {
  // A resized window shows the content letterboxed at the window's size: read the
  // whole output, then bring the content area back to the content size.
  int ow = 0, oh = 0;
  if (SDL_GetRendererOutputSize(renderer_, &ow, &oh) != 0 || ow <= 0 || oh <= 0) return false;
  if (ow == width_ && oh == height_)
    return SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, out->pixels, out->pitch) == 0;
  SDL_Surface* whole = SDL_CreateRGBSurfaceWithFormat(0, ow, oh, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!whole) return false;
  int lw = 0, lh = 0;
  SDL_RenderGetLogicalSize(renderer_, &lw, &lh);
  SDL_RenderSetLogicalSize(renderer_, 0, 0);
  SDL_RenderSetViewport(renderer_, nullptr);
  SDL_RenderSetScale(renderer_, 1, 1);
  bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, whole->pixels, whole->pitch) == 0;
  if (lw > 0 && lh > 0) SDL_RenderSetLogicalSize(renderer_, lw, lh);
  if (ok) {
    const double scale = std::min(static_cast<double>(ow) / width_, static_cast<double>(oh) / height_);
    const int vw = static_cast<int>(width_ * scale), vh = static_cast<int>(height_ * scale);
    SDL_Rect area{(ow - vw) / 2, (oh - vh) / 2, vw, vh};
    SDL_SetSurfaceBlendMode(whole, SDL_BLENDMODE_NONE);
    ok = SDL_BlitScaled(whole, &area, out, nullptr) == 0;
  }
  SDL_FreeSurface(whole);
  return ok;
}

bool Renderer::saveScreenshot(const std::string& path) {
  if (layered_ && lastStage_) {
    // The picture as one, as every other renderer draws it; the next drawing
    // puts the backdrop on its layer again.
    asOne_ = true;
    render(*lastStage_);
    asOne_ = false;
  }
  SDL_Surface* s = readPixels();
  if (!s) {
    log(std::string("Renderer: can not read the picture: ") + SDL_GetError());
    return false;
  }
  std::string error;
  const bool ok = writePng(s, path, error);
  if (!ok) log("Renderer: can not write " + path + ": " + error);
  SDL_FreeSurface(s);
  return ok;
}

}  // namespace engine
