#include "engine/render/Renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Log.h"
#include "engine/display/Display.h"

namespace engine {
namespace {

Uint8 to255(double v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); }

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

// Draws a picture region into the transformed box; straight copy when neither
// rotated nor faded nor tinted.
void drawPicture(SDL_Renderer* r, SDL_Texture* tex, const SDL_Rect* src, const Affine& m, const Bounds& box,
                 const Color& tint, double alpha, bool quarterTurn, bool opaque, RenderStats& stats) {
  if (!tex) return;
  const Uint8 a = to255(tint.a * alpha);
  if (a == 0) return;
  SDL_SetTextureAlphaMod(tex, a);
  SDL_SetTextureColorMod(tex, to255(tint.r), to255(tint.g), to255(tint.b));
  ++stats.objects;
  if (m.axisAligned() && !quarterTurn && m.a > 0 && m.d > 0) {
    const Point p0 = m.apply(box.xMin, box.yMin), p1 = m.apply(box.xMax, box.yMax);
    const SDL_FRect dst{static_cast<float>(p0.x), static_cast<float>(p0.y), static_cast<float>(p1.x - p0.x),
                        static_cast<float>(p1.y - p0.y)};
    if (a != 255) ++stats.rotatedOrFaded;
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
  SDL_RenderCopyExF(r, tex, src, &dst, angle, nullptr, static_cast<SDL_RendererFlip>(flip));
}

}  // namespace

Renderer::Renderer(SDL_Renderer* renderer, bool owns)
    : renderer_(renderer), owns_(owns), token_(std::make_shared<RendererToken>()) {
  token_->renderer = renderer_;
  SDL_RendererInfo info{};
  if (renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0) software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  if (renderer_) SDL_GetRendererOutputSize(renderer_, &width_, &height_);
  if (renderer_) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

std::unique_ptr<Renderer> Renderer::createOffscreen(int width, int height) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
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
  out->width_ = width;
  out->height_ = height;
  return out;
}

Renderer::~Renderer() {
  token_->renderer = nullptr;
  token_.reset();  // pictures see their textures gone with the renderer
  if (owns_ && renderer_) SDL_DestroyRenderer(renderer_);
  if (target_) SDL_FreeSurface(target_);
}

void Renderer::render(Stage& stage) {
  stats_ = {};
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, to255(clear_.r), to255(clear_.g), to255(clear_.b), to255(clear_.a));
  SDL_RenderClear(renderer_);
  draw(stage.root(), Affine{}, 1.0, nullptr);
  draw(stage.topLayer(), Affine{}, 1.0, nullptr);
  SDL_RenderSetClipRect(renderer_, nullptr);
}

void Renderer::present() { SDL_RenderPresent(renderer_); }

void Renderer::draw(const DisplayObject& o, const Affine& parent, double parentAlpha, const Bounds* clip) {
  if (o.isDestroyed() || !o.isVisible()) return;
  const double alpha = parentAlpha * o.alpha();
  if (alpha <= 0) return;
  const Affine m = parent * o.localTransform();

  Bounds ownClip;
  const Bounds* activeClip = clip;
  if (auto mb = o.maskContentBounds()) {
    ownClip = clip ? clip->intersected(*mb) : *mb;
    if (ownClip.empty()) return;
    activeClip = &ownClip;
    const SDL_Rect rc = clipRect(ownClip);
    SDL_RenderSetClipRect(renderer_, &rc);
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
      drawPicture(renderer_, img.picture()->texture(token_), nullptr, m, o.localBox(), o.fillColor(), alpha, false,
                  img.picture()->opaque(), stats_);
      break;
    }
    case ObjectKind::Sprite: {
      const auto& sp = static_cast<const Sprite&>(o);
      const SheetFrame& f = sp.currentSheetFrame();
      const SDL_Rect src{f.x, f.y, f.width, f.height};
      drawPicture(renderer_, sp.sheet()->picture()->texture(token_), &src, m, o.localBox(), o.fillColor(), alpha,
                  f.rotated, sp.sheet()->picture()->opaque(), stats_);
      break;
    }
    case ObjectKind::Text: {
      const auto& t = static_cast<const Text&>(o);
      const auto& pic = t.picture();
      if (!pic) break;
      const Bounds box = o.localBox();
      const double x0 = box.xMin + t.pictureOffsetX();
      const Bounds picBox{x0, box.yMin, x0 + pic->width(), box.yMin + pic->height()};
      drawPicture(renderer_, pic->texture(token_), nullptr, m, picBox, o.fillColor(), alpha, false, false, stats_);
      break;
    }
  }

  if (activeClip != clip) {
    if (clip) {
      const SDL_Rect rc = clipRect(*clip);
      SDL_RenderSetClipRect(renderer_, &rc);
    } else {
      SDL_RenderSetClipRect(renderer_, nullptr);
    }
  }
}

SDL_Surface* Renderer::readPixels() {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return nullptr;
  if (target_) {
    SDL_SetSurfaceBlendMode(target_, SDL_BLENDMODE_NONE);
    SDL_BlitSurface(target_, nullptr, s, nullptr);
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
  SDL_Surface* s = readPixels();
  if (!s) {
    log(std::string("Renderer: can not read the picture: ") + SDL_GetError());
    return false;
  }
  const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
  if (!ok) log("Renderer: can not write " + path + ": " + IMG_GetError());
  SDL_FreeSurface(s);
  return ok;
}

}  // namespace engine
