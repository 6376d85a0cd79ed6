/*
 * Turns linear progress into eased progress with stateless curves, and finds a curve by its text
 * name. Each curve clamps its input to 0..1 first, so progress past the end still gives the end
 * value. The Back and Elastic curves leave 0..1 on the way, so whoever uses a result must accept
 * values below 0 or above 1. byName and has search the same table, so they agree on which names
 * exist.
 */
#include "engine/anim/Easing.h"

#include <cmath>
#include <stdexcept>
#include <utility>

namespace engine::easing {
namespace {
constexpr double kBack = 1.70158;
double clamp01(double t) { return t < 0 ? 0 : t > 1 ? 1 : t; }
}  // namespace

double linear(double t) { return clamp01(t); }
double inQuad(double t) { t = clamp01(t); return t * t; }
double outQuad(double t) { t = clamp01(t); return t * (2 - t); }
double inOutQuad(double t) { t = clamp01(t); return t < 0.5 ? 2 * t * t : -1 + (4 - 2 * t) * t; }
double outInQuad(double t) { t = clamp01(t); return t < 0.5 ? outQuad(2 * t) / 2 : 0.5 + inQuad(2 * t - 1) / 2; }
double inCubic(double t) { t = clamp01(t); return t * t * t; }
double outCubic(double t) { t = clamp01(t) - 1; return t * t * t + 1; }
double inOutCubic(double t) { t = clamp01(t); return t < 0.5 ? 4 * t * t * t : 1 + 4 * std::pow(t - 1, 3); }
double inQuart(double t) { t = clamp01(t); return t * t * t * t; }
double outQuart(double t) { t = clamp01(t) - 1; return 1 - t * t * t * t; }
double inOutQuart(double t) { t = clamp01(t); return t < 0.5 ? 8 * std::pow(t, 4) : 1 - 8 * std::pow(t - 1, 4); }
double inQuint(double t) { t = clamp01(t); return std::pow(t, 5); }
double outQuint(double t) { t = clamp01(t) - 1; return 1 + std::pow(t, 5); }
double inOutQuint(double t) { t = clamp01(t); return t < 0.5 ? 16 * std::pow(t, 5) : 1 + 16 * std::pow(t - 1, 5); }
double inSine(double t) { t = clamp01(t); return 1 - std::cos(t * M_PI / 2); }
double outSine(double t) { t = clamp01(t); return std::sin(t * M_PI / 2); }
double inOutSine(double t) { t = clamp01(t); return -(std::cos(M_PI * t) - 1) / 2; }
// The power alone would give 2^-10, about 0.001, at t = 0, so the start is returned exactly.
double inExpo(double t) { t = clamp01(t); return t == 0 ? 0 : std::pow(2, 10 * (t - 1)); }
double outExpo(double t) { t = clamp01(t); return t == 1 ? 1 : 1 - std::pow(2, -10 * t); }
double inOutExpo(double t) {
  t = clamp01(t);
  if (t == 0 || t == 1) return t;
  return t < 0.5 ? std::pow(2, 20 * t - 10) / 2 : (2 - std::pow(2, -20 * t + 10)) / 2;
}
double inCirc(double t) { t = clamp01(t); return 1 - std::sqrt(1 - t * t); }
double outCirc(double t) { t = clamp01(t) - 1; return std::sqrt(1 - t * t); }
double inOutCirc(double t) {
  t = clamp01(t);
  return t < 0.5 ? (1 - std::sqrt(1 - 4 * t * t)) / 2 : (std::sqrt(1 - std::pow(-2 * t + 2, 2)) + 1) / 2;
}
double inBack(double t) { t = clamp01(t); return t * t * ((kBack + 1) * t - kBack); }
double outBack(double t) { t = clamp01(t) - 1; return t * t * ((kBack + 1) * t + kBack) + 1; }
double inOutBack(double t) {
  t = clamp01(t);
  // Each half is drawn at half height, which would halve the overshoot too; the larger s, about
  // 2.595, keeps it near 0.1.
  const double s = kBack * 1.525;
  return t < 0.5 ? (std::pow(2 * t, 2) * ((s + 1) * 2 * t - s)) / 2
                 : (std::pow(2 * t - 2, 2) * ((s + 1) * (t * 2 - 2) + s) + 2) / 2;
}
double outElastic(double t) {
  t = clamp01(t);
  if (t == 0 || t == 1) return t;
  // At t = 1 the decaying wave still adds about 0.0005, which is why the ends return early above.
  return std::pow(2, -10 * t) * std::sin((t * 10 - 0.75) * (2 * M_PI / 3)) + 1;
}
double inElastic(double t) {
  t = clamp01(t);
  if (t == 0 || t == 1) return t;
  return -std::pow(2, 10 * t - 10) * std::sin((t * 10 - 10.75) * (2 * M_PI / 3));
}
double inOutElastic(double t) {
  t = clamp01(t);
  if (t == 0 || t == 1) return t;
  const double c = 2 * M_PI / 4.5;
  return t < 0.5 ? -(std::pow(2, 20 * t - 10) * std::sin((20 * t - 11.125) * c)) / 2
                 : (std::pow(2, -20 * t + 10) * std::sin((20 * t - 11.125) * c)) / 2 + 1;
}
double outBounce(double t) {
  t = clamp01(t);
  // Four parabolas of equal steepness that meet at 1, with low points 0, 0.75, 0.9375 and
  // 0.984375. For t = 0.5 the second applies: t becomes about -0.045, and the result is 0.0156 +
  // 0.75, about 0.766.
  const double n = 7.5625, d = 2.75;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) { t -= 1.5 / d; return n * t * t + 0.75; }
  if (t < 2.5 / d) { t -= 2.25 / d; return n * t * t + 0.9375; }
  t -= 2.625 / d;
  return n * t * t + 0.984375;
}
// The out curve turned around in both time and value, so the small bounces come first.
double inBounce(double t) { return 1 - outBounce(1 - clamp01(t)); }
double inOutBounce(double t) {
  t = clamp01(t);
  return t < 0.5 ? (1 - outBounce(1 - 2 * t)) / 2 : (1 + outBounce(2 * t - 1)) / 2;
}

namespace {
// A new curve can be found by name only once it has an entry here.
const std::pair<const char*, Easing> kTable[] = {
    {"linear", linear},       {"inQuad", inQuad},         {"outQuad", outQuad},       {"inOutQuad", inOutQuad},
    {"outInQuad", outInQuad}, {"inCubic", inCubic},       {"outCubic", outCubic},     {"inOutCubic", inOutCubic},
    {"inQuart", inQuart},     {"outQuart", outQuart},     {"inOutQuart", inOutQuart}, {"inQuint", inQuint},
    {"outQuint", outQuint},   {"inOutQuint", inOutQuint}, {"inSine", inSine},         {"outSine", outSine},
    {"inOutSine", inOutSine}, {"inExpo", inExpo},         {"outExpo", outExpo},       {"inOutExpo", inOutExpo},
    {"inCirc", inCirc},       {"outCirc", outCirc},       {"inOutCirc", inOutCirc},   {"inBack", inBack},
    {"outBack", outBack},     {"inOutBack", inOutBack},   {"inElastic", inElastic},   {"outElastic", outElastic},
    {"inOutElastic", inOutElastic}, {"inBounce", inBounce}, {"outBounce", outBounce}, {"inOutBounce", inOutBounce},
};
}  // namespace

// Compares the text exactly, case included, in a linear scan; keep the returned pointer rather
// than looking it up every frame.
Easing byName(std::string_view name) {
  for (const auto& [n, fn] : kTable)
    if (name == n) return fn;
  throw std::invalid_argument("Easing: unknown easing " + std::string(name));
}

bool has(std::string_view name) {
  for (const auto& [n, fn] : kTable)
    if (name == n) return true;
  return false;
}

}  // namespace engine::easing
