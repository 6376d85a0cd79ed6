#pragma once
// Points, axis-aligned bounds and 2D affine transforms in content pixels.
#include <algorithm>
#include <cmath>

namespace engine {

struct Point {
  double x = 0;
  double y = 0;
};

struct Bounds {
  double xMin = 0;
  double yMin = 0;
  double xMax = 0;
  double yMax = 0;
  double width() const { return xMax - xMin; }
  double height() const { return yMax - yMin; }
  bool contains(double x, double y) const { return x >= xMin && x <= xMax && y >= yMin && y <= yMax; }
  bool empty() const { return xMax <= xMin || yMax <= yMin; }
  Bounds united(const Bounds& o) const {
    return {std::min(xMin, o.xMin), std::min(yMin, o.yMin), std::max(xMax, o.xMax), std::max(yMax, o.yMax)};
  }
  Bounds intersected(const Bounds& o) const {
    Bounds r{std::max(xMin, o.xMin), std::max(yMin, o.yMin), std::min(xMax, o.xMax), std::min(yMax, o.yMax)};
    if (r.xMax < r.xMin) r.xMax = r.xMin;
    if (r.yMax < r.yMin) r.yMax = r.yMin;
    return r;
  }
};

// x' = a*x + c*y + tx, y' = b*x + d*y + ty
struct Affine {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static Affine translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
  // Translate, then rotate (degrees, clockwise on screen), then scale.
  static Affine make(double x, double y, double rotationDeg, double sx, double sy) {
    // Whole turns and quarter turns are exact, so that a spin that ends on a
    // multiple of 90 degrees draws upright again (the renderer's fast path).
    const double turns = std::fmod(rotationDeg, 360.0);
    if (turns == 0) return {sx, 0, 0, sy, x, y};
    double cs, sn;
    if (std::fmod(turns, 90.0) == 0) {
      const int q = (static_cast<int>(turns / 90.0) + 4) % 4;
      cs = q == 0 ? 1 : q == 2 ? -1 : 0;
      sn = q == 1 ? 1 : q == 3 ? -1 : 0;
    } else {
      const double r = turns * M_PI / 180.0;
      cs = std::cos(r);
      sn = std::sin(r);
    }
    return {cs * sx, sn * sx, -sn * sy, cs * sy, x, y};
  }
  Point apply(double x, double y) const { return {a * x + c * y + tx, b * x + d * y + ty}; }
  Affine operator*(const Affine& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
            a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  double determinant() const { return a * d - b * c; }
  bool invertible() const { return std::abs(determinant()) > 1e-12; }
  Affine inverted() const {
    const double det = determinant();
    if (std::abs(det) <= 1e-12) return {0, 0, 0, 0, 0, 0};
    const double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
  }
  // Axis-aligned bounds of a transformed rectangle.
  Bounds mapBounds(const Bounds& r) const {
    const Point p[4] = {apply(r.xMin, r.yMin), apply(r.xMax, r.yMin), apply(r.xMax, r.yMax), apply(r.xMin, r.yMax)};
    Bounds out{p[0].x, p[0].y, p[0].x, p[0].y};
    for (const Point& q : p) {
      out.xMin = std::min(out.xMin, q.x);
      out.yMin = std::min(out.yMin, q.y);
      out.xMax = std::max(out.xMax, q.x);
      out.yMax = std::max(out.yMax, q.y);
    }
    return out;
  }
  // Only scale and translation (no rotation or skew).
  bool axisAligned() const { return b == 0 && c == 0; }
};

}  // namespace engine
