#include "engine/display/RoundedRect.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {
namespace {

// Signed distance from (px, py) to a rounded box centred on the origin with
// half sizes (hx, hy) and corner radius r: negative inside.
double roundedBoxDistance(double px, double py, double hx, double hy, double r) {
  const double qx = std::abs(px) - (hx - r), qy = std::abs(py) - (hy - r);
  const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
  return outside + std::min(std::max(qx, qy), 0.0) - r;
}

// Pixel coverage of a shape edge at signed distance d from the pixel's centre.
double coverage(double d) { return std::clamp(0.5 - d, 0.0, 1.0); }

}  // namespace

std::shared_ptr<Picture> RoundedRect::makePicture(int width, int height, double radius, double band) {
  width = std::max(1, width);
  height = std::max(1, height);
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return nullptr;
  const double hx = width / 2.0, hy = height / 2.0;
  const double r = std::clamp(radius, 0.0, std::min(hx, hy));
  const double innerR = std::max(0.0, r - band);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < width; ++x) {
      const double px = x + 0.5 - hx, py = y + 0.5 - hy;
      double a = coverage(roundedBoxDistance(px, py, hx, hy, r));
      if (band > 0) a -= coverage(roundedBoxDistance(px, py, hx - band, hy - band, innerR));
      const auto alpha = static_cast<std::uint32_t>(std::lround(std::clamp(a, 0.0, 1.0) * 255));
      row[x] = (alpha << 24) | 0x00ffffffu;
    }
  }
  return std::make_shared<Picture>(s, "roundedRect");
}

RoundedRect::RoundedRect(std::shared_ptr<DisplayContext> ctx, double width, double height, double radius, double band)
    : Image(std::move(ctx), makePicture(static_cast<int>(std::lround(width)), static_cast<int>(std::lround(height)),
                                        radius, band)),
      radius_(std::clamp(radius, 0.0, std::min(width, height) / 2)),
      band_(band) {
  width_ = width;
  height_ = height;
}

}  // namespace engine
