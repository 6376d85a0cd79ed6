// Checks that the cells read for every player: the five fills, measured in the generated art, stay
// apart under simulated colour vision deficiencies and under ice, and each cell carries a shape of
// its own that stands out from its fill.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "assets/ArtPixels.h"

namespace {

using tintara::assettest::FramePixels;
using tintara::assettest::framePixels;

const std::vector<std::string> kColors = {"red", "green", "blue", "orange", "purple"};

struct Rgb {
  double r, g, b;  // sRGB, 0..1
};

Rgb rgbOf(SDL_Color c) { return {c.r / 255.0, c.g / 255.0, c.b / 255.0}; }

double toLinear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double toSrgb(double c) {
  c = std::clamp(c, 0.0, 1.0);
  return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
}

enum class Vision { Normal, Protanopia, Deuteranopia, Tritanopia };

const char* nameOf(Vision v) {
  switch (v) {
    case Vision::Normal: return "normal vision";
    case Vision::Protanopia: return "protanopia";
    case Vision::Deuteranopia: return "deuteranopia";
    case Vision::Tritanopia: return "tritanopia";
  }
  return "";
}

// Machado, Oliveira and Fernandes (2009), severity 1, applied to linear RGB.
Rgb simulate(Rgb c, Vision v) {
  using M = std::array<std::array<double, 3>, 3>;
  static const M prot = {{{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}};
  static const M deut = {{{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}};
  static const M trit = {{{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}};
  const M* m = v == Vision::Protanopia ? &prot : v == Vision::Deuteranopia ? &deut : v == Vision::Tritanopia ? &trit : nullptr;
  if (!m) return c;
  const double l[3] = {toLinear(c.r), toLinear(c.g), toLinear(c.b)};
  double o[3];
  for (int i = 0; i < 3; ++i) o[i] = (*m)[i][0] * l[0] + (*m)[i][1] * l[1] + (*m)[i][2] * l[2];
  return {toSrgb(o[0]), toSrgb(o[1]), toSrgb(o[2])};
}

struct Lab {
  double L, a, b;
};

Lab toLab(Rgb c) {
  const double r = toLinear(c.r), g = toLinear(c.g), b = toLinear(c.b);
  const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
  const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
  const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
  auto f = [](double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; };
  return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

double deg(double rad) { return rad * 180 / M_PI; }
double rad(double deg) { return deg * M_PI / 180; }

// CIEDE2000 colour difference (Sharma, Wu and Dalal's formulation).
double ciede2000(Lab p, Lab q) {
  const double c1 = std::hypot(p.a, p.b), c2 = std::hypot(q.a, q.b), cBar = (c1 + c2) / 2;
  const double g = 0.5 * (1 - std::sqrt(std::pow(cBar, 7) / (std::pow(cBar, 7) + std::pow(25.0, 7))));
  const double a1 = (1 + g) * p.a, a2 = (1 + g) * q.a;
  const double c1p = std::hypot(a1, p.b), c2p = std::hypot(a2, q.b);
  auto hue = [](double b, double a) {
    if (a == 0 && b == 0) return 0.0;
    const double h = deg(std::atan2(b, a));
    return h < 0 ? h + 360 : h;
  };
  const double h1 = hue(p.b, a1), h2 = hue(q.b, a2);
  double dh = 0;
  if (c1p * c2p != 0) {
    dh = h2 - h1;
    if (dh > 180) dh -= 360;
    if (dh < -180) dh += 360;
  }
  const double dL = q.L - p.L, dC = c2p - c1p, dH = 2 * std::sqrt(c1p * c2p) * std::sin(rad(dh / 2));
  const double lBar = (p.L + q.L) / 2, cBarP = (c1p + c2p) / 2;
  double hBar = h1 + h2;
  if (c1p * c2p != 0) hBar = std::fabs(h1 - h2) <= 180 ? (h1 + h2) / 2 : (h1 + h2 < 360 ? (h1 + h2 + 360) / 2 : (h1 + h2 - 360) / 2);
  const double t = 1 - 0.17 * std::cos(rad(hBar - 30)) + 0.24 * std::cos(rad(2 * hBar)) + 0.32 * std::cos(rad(3 * hBar + 6)) -
                   0.20 * std::cos(rad(4 * hBar - 63));
  const double dTheta = 30 * std::exp(-std::pow((hBar - 275) / 25, 2));
  const double rc = 2 * std::sqrt(std::pow(cBarP, 7) / (std::pow(cBarP, 7) + std::pow(25.0, 7)));
  const double sl = 1 + 0.015 * std::pow(lBar - 50, 2) / std::sqrt(20 + std::pow(lBar - 50, 2));
  const double sc = 1 + 0.045 * cBarP, sh = 1 + 0.015 * cBarP * t;
  const double rt = -std::sin(rad(2 * dTheta)) * rc;
  return std::sqrt(std::pow(dL / sl, 2) + std::pow(dC / sc, 2) + std::pow(dH / sh, 2) + rt * (dC / sc) * (dH / sh));
}

double luminance(Rgb c) { return 0.2126 * toLinear(c.r) + 0.7152 * toLinear(c.g) + 0.0722 * toLinear(c.b); }
double contrastRatio(Rgb a, Rgb b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

uint32_t key(SDL_Color c) { return (uint32_t(c.r) << 24) | (uint32_t(c.g) << 16) | (uint32_t(c.b) << 8) | c.a; }
SDL_Color unkey(uint32_t k) { return {uint8_t(k >> 24), uint8_t(k >> 16), uint8_t(k >> 8), uint8_t(k)}; }

// The most frequent colour among the pixels that `take` accepts.
template <class Take>
SDL_Color modalColor(const FramePixels& f, Take take) {
  std::map<uint32_t, int> counts;
  for (int y = 0; y < f.h; ++y)
    for (int x = 0; x < f.w; ++x)
      if (take(x, y)) ++counts[key(f.at(x, y))];
  if (counts.empty()) return {0, 0, 0, 0};
  return unkey(std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first);
}

// A cell's fill: its most frequent opaque colour.
SDL_Color fillOf(const FramePixels& f) {
  return modalColor(f, [&](int x, int y) { return f.at(x, y).a == 255; });
}

int distance(SDL_Color a, SDL_Color b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

struct Box {
  int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;  // inclusive
  int width() const { return x1 - x0 + 1; }
  int height() const { return y1 - y0 + 1; }
  bool empty() const { return x1 < x0; }
  void add(int x, int y) {
    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  }
  bool overlaps(const Box& o) const { return !(o.x0 > x1 || o.x1 < x0 || o.y0 > y1 || o.y1 < y0); }
};

// The shape of a picture: the region of the ink colour joined to the probe point (the middle of
// the shape in the picture's template), with the ink colour found there.
struct Shape {
  SDL_Color ink{};
  Box box;
};

Shape shapeAt(const FramePixels& f, double px, double py) {
  Shape s;
  const int sx = static_cast<int>(px * f.w), sy = static_cast<int>(py * f.h);
  s.ink = f.at(sx, sy);
  std::vector<char> seen(f.px.size(), 0);
  std::vector<std::pair<int, int>> stack = {{sx, sy}};
  while (!stack.empty()) {
    auto [x, y] = stack.back();
    stack.pop_back();
    if (x < 0 || y < 0 || x >= f.w || y >= f.h || seen[size_t(y) * f.w + x]) continue;
    seen[size_t(y) * f.w + x] = 1;
    if (distance(f.at(x, y), s.ink) > 60) continue;
    s.box.add(x, y);
    stack.insert(stack.end(), {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}});
  }
  return s;
}

// The fills of the five cells as they are seen bare, or under the ice overlay `ice`: the overlay is
// laid over the cell and the most frequent colour of the fill's pixels taken.
std::vector<Rgb> seenFills(const std::string& set, const std::string& ice) {
  std::vector<Rgb> out;
  const FramePixels overlay = ice.empty() ? FramePixels{} : framePixels("ingameNoelTexture", set, ice);
  for (const auto& color : kColors) {
    const FramePixels cell = framePixels("ingameTexture", set, color + ".png");
    if (cell.w == 0 || (!ice.empty() && overlay.w == 0)) {
      ADD_FAILURE() << "missing " << color << ".png or " << ice << " in " << set;
      return {};
    }
    const SDL_Color fill = fillOf(cell);
    if (ice.empty()) {
      out.push_back(rgbOf(fill));
      continue;
    }
    FramePixels seen = cell;
    for (int y = 0; y < std::min(cell.h, overlay.h); ++y)
      for (int x = 0; x < std::min(cell.w, overlay.w); ++x) {
        const SDL_Color o = overlay.at(x, y), c = cell.at(x, y);
        const double a = o.a / 255.0;
        auto mix = [a](uint8_t top, uint8_t under) { return uint8_t(std::lround(top * a + under * (1 - a))); };
        seen.px[size_t(y) * cell.w + x] = {mix(o.r, c.r), mix(o.g, c.g), mix(o.b, c.b), c.a};
      }
    out.push_back(rgbOf(modalColor(seen, [&](int x, int y) { return key(cell.at(x, y)) == key(fill); })));
  }
  return out;
}

struct Closest {
  double delta = 1e9;
  std::string pair;
};

Closest closestPair(const std::vector<Rgb>& fills, Vision v) {
  Closest c;
  for (size_t i = 0; i < fills.size(); ++i)
    for (size_t j = i + 1; j < fills.size(); ++j) {
      const double d = ciede2000(toLab(simulate(fills[i], v)), toLab(simulate(fills[j], v)));
      if (d < c.delta) c = {d, kColors[i] + "-" + kColors[j]};
    }
  return c;
}

// The measure itself, on colours with published differences: the sample pairs of Sharma, Wu and
// Dalal's CIEDE2000 data, and the simulation keeping grey grey.
TEST(Palette, MeasuresAgreeWithPublishedValues) {
  struct Pair {
    Lab a, b;
    double delta;
  };
  for (const Pair& p : {Pair{{50, 2.6772, -79.7751}, {50, 0, -82.7485}, 2.0425},
                        Pair{{50, 2.5, 0}, {73, 25, -18}, 27.1492},
                        Pair{{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
                        Pair{{22.7233, 20.0904, -46.6940}, {23.0331, 14.9730, -42.5619}, 2.0373}})
    EXPECT_NEAR(ciede2000(p.a, p.b), p.delta, 1e-4);
  for (Vision v : {Vision::Protanopia, Vision::Deuteranopia, Vision::Tritanopia}) {
    const Rgb grey = simulate({0.5, 0.5, 0.5}, v);
    EXPECT_NEAR(grey.r, 0.5, 0.01) << nameOf(v);
    EXPECT_NEAR(grey.b, 0.5, 0.01) << nameOf(v);
  }
  // A red and a green of one lightness, told apart in normal vision, merge under deuteranopia.
  const std::vector<Rgb> redGreen = {{0.8, 0.3, 0.2}, {0.45, 0.5, 0.2}};
  EXPECT_GT(ciede2000(toLab(redGreen[0]), toLab(redGreen[1])), 20);
  EXPECT_LT(ciede2000(toLab(simulate(redGreen[0], Vision::Deuteranopia)), toLab(simulate(redGreen[1], Vision::Deuteranopia))), 8);
}

TEST(Palette, FillsStayApartForEveryVisionAndUnderIce) {
  struct Case {
    std::string ice;  // overlay frame, or none
    Vision vision;
    double least;  // smallest CIEDE2000 allowed between two fills
  };
  const std::vector<Case> cases = {
      {"", Vision::Normal, 30},          {"", Vision::Protanopia, 12},          {"", Vision::Deuteranopia, 12},
      {"", Vision::Tritanopia, 12},      {"ice2_1.png", Vision::Normal, 8},     {"ice2_1.png", Vision::Protanopia, 8},
      {"ice2_1.png", Vision::Deuteranopia, 8}, {"ice2_1.png", Vision::Tritanopia, 8}, {"ice1_1.png", Vision::Normal, 8},
      {"ice1_1.png", Vision::Protanopia, 8},   {"ice1_1.png", Vision::Deuteranopia, 8}, {"ice1_1.png", Vision::Tritanopia, 8},
  };
  for (const std::string set : {"hd", "sd"})
    for (const Case& c : cases) {
      const auto fills = seenFills(set, c.ice);
      ASSERT_EQ(fills.size(), kColors.size());
      const Closest closest = closestPair(fills, c.vision);
      const std::string what = set + ", " + nameOf(c.vision) + (c.ice.empty() ? "" : ", under " + c.ice);
      RecordProperty(what, std::to_string(closest.delta) + " " + closest.pair);
      EXPECT_GE(closest.delta, c.least) << what << ": " << closest.pair << " are only " << closest.delta << " apart";
    }
}

// Lightness alone tells the cells apart where hue fails (and in a grey screenshot).
TEST(Palette, FillsSpreadOverTheLightnessScale) {
  const auto fills = seenFills("hd", "");
  ASSERT_EQ(fills.size(), kColors.size());
  double lo = 100, hi = 0;
  for (const Rgb& f : fills) {
    lo = std::min(lo, toLab(f).L);
    hi = std::max(hi, toLab(f).L);
  }
  RecordProperty("lightness spread", std::to_string(hi - lo));
  EXPECT_GE(hi - lo, 35) << "L* from " << lo << " to " << hi;
}

// One layer of ice and two are told apart on the small art set, where a cell is 43 px: the
// single layer shows its cracks at rest, the double one none yet but a rim twice as heavy.
TEST(Palette, IceLayersAreToldApartOnTheSmallArt) {
  // "ice1" is the first of two layers, "ice2" the second and last (the cell shows "ice" + (3 - layers)).
  const FramePixels two = framePixels("ingameNoelTexture", "sd", "ice1_1.png");
  const FramePixels one = framePixels("ingameNoelTexture", "sd", "ice2_1.png");
  ASSERT_GT(one.w, 0);
  ASSERT_EQ(one.w, two.w);
  auto white = [](SDL_Color p) { return p.a > 150 && p.r > 200 && p.g > 200 && p.b > 200; };
  // Crack ink: near-white inside the rim, away from the gloss streak in the top-left corner.
  auto cracks = [&](const FramePixels& f) {
    int n = 0;
    for (int y = f.h / 4; y < f.h * 3 / 4; ++y)
      for (int x = f.w / 4; x < f.w * 3 / 4; ++x) n += white(f.at(x, y));
    return n;
  };
  // Rim: near-white columns from the left edge along the middle row, in the rim's band.
  auto rim = [&](const FramePixels& f) {
    int n = 0;
    for (int x = 0; x < f.w / 5; ++x) n += white(f.at(x, f.h / 2));
    return n;
  };
  EXPECT_GT(cracks(one), cracks(two) + 8) << "the last layer shows its cracks";
  EXPECT_GE(rim(two), rim(one) + 2) << "the double layer's rim is heavier";
}

// A matched cell is lit, not pale: its face keeps the colour's chroma (a pale face loses it and
// looks like ice), a little brighter than the cell at rest, and a rim in a warm light marks it.
TEST(Palette, MatchedCellsAreLitNotPale) {
  for (const std::string set : {"hd", "sd"})
    for (const auto& color : kColors) {
      SCOPED_TRACE(set + " " + color);
      const FramePixels rest = framePixels("ingameTexture", set, color + ".png");
      const FramePixels lit = framePixels("ingameTexture", set, color + "_active.png");
      ASSERT_GT(lit.w, 0);
      const Lab a = toLab(rgbOf(fillOf(rest))), b = toLab(rgbOf(fillOf(lit)));
      const double chromaRest = std::hypot(a.a, a.b), chromaLit = std::hypot(b.a, b.b);
      EXPECT_GE(chromaLit, 0.75 * chromaRest) << "the colour stays";
      EXPECT_GT(b.L, a.L) << "a little brighter";
      EXPECT_LT(b.L - a.L, 20) << "not washed out";
      // The rim, a few pixels in from the left edge on the middle row: warm (red over blue).
      bool warm = false;
      for (int x = 0; x < lit.w / 6; ++x) {
        const SDL_Color p = lit.at(x, lit.h / 2);
        warm = warm || (p.a > 200 && p.r > 230 && p.g > 215 && p.b < 200);
      }
      EXPECT_TRUE(warm);
    }
}

// Every picture of a colour carries its shape in an ink that stands out from the fill; on the cell
// the shape is about half the cell and clear of the gloss, on the next-colour cell it sits in the
// disk's middle, well inside its rim.
TEST(Palette, ShapesStandOutFromTheirFill) {
  struct Kind {
    std::string suffix;
    double probeX, probeY;  // the middle of the shape, as a share of the picture
  };
  for (const std::string set : {"hd", "sd"})
    for (const Kind& k : {Kind{".png", 0.5, 0.465}, Kind{"_next.png", 0.5, 0.5}, Kind{"_bottom.png", 0.5, 0.6}})
      for (const auto& color : kColors) {
        const std::string name = color + k.suffix;
        SCOPED_TRACE(set + " " + name);
        const FramePixels f = framePixels("ingameTexture", set, name);
        ASSERT_GT(f.w, 0);
        const SDL_Color fill = fillOf(f);
        const Shape shape = shapeAt(f, k.probeX, k.probeY);
        ASSERT_GT(distance(shape.ink, fill), 60) << "no shape at the middle of the picture";
        EXPECT_GE(contrastRatio(rgbOf(shape.ink), rgbOf(fill)), 3.0);
        if (k.suffix == ".png") {
          const double size = std::max(shape.box.width(), shape.box.height()) / double(f.w);
          EXPECT_GE(size, 0.45);
          EXPECT_LE(size, 0.50);
          // Beside the shape, on its rows, there is only fill: no gloss laps over it.
          const int fillSum = fill.r + fill.g + fill.b;
          for (int y = shape.box.y0; y <= shape.box.y1; ++y)
            for (int x = 0; x < f.w; ++x) {
              if (x >= shape.box.x0 - 2 && x <= shape.box.x1 + 2) continue;
              const SDL_Color p = f.at(x, y);
              if (p.a == 255 && p.r + p.g + p.b > fillSum + 30) {
                ADD_FAILURE() << "gloss at " << x << "," << y << " beside the shape";
                y = shape.box.y1 + 1;
                break;
              }
            }
        }
        if (k.suffix == "_next.png") {
          const double cx = (shape.box.x0 + shape.box.x1 + 1) / 2.0, cy = (shape.box.y0 + shape.box.y1 + 1) / 2.0;
          EXPECT_NEAR(cx, f.w / 2.0, 1.5) << "centred across";
          EXPECT_NEAR(cy, f.h / 2.0, 1.5) << "centred down";
          // Every corner of the shape's box lies inside the disk, clear of its white ring.
          const double r = f.w / 2.0 - 7 * f.w / 96.0;
          for (const double x : {double(shape.box.x0), shape.box.x1 + 1.0})
            for (const double y : {double(shape.box.y0), shape.box.y1 + 1.0})
              EXPECT_LT(std::hypot(x - f.w / 2.0, y - f.h / 2.0), r) << "a corner at " << x << "," << y;
        }
      }
}

}  // namespace
