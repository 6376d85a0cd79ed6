#pragma once
// Easing curves: progress 0..1 in, eased progress out (1 at the end; some
// overshoot on the way).
#include <string>
#include <string_view>

namespace engine {

using Easing = double (*)(double);

namespace easing {
double linear(double t);
double inQuad(double t);
double outQuad(double t);
double inOutQuad(double t);
double outInQuad(double t);
double inCubic(double t);
double outCubic(double t);
double inOutCubic(double t);
double inQuart(double t);
double outQuart(double t);
double inOutQuart(double t);
double inQuint(double t);
double outQuint(double t);
double inOutQuint(double t);
double inSine(double t);
double outSine(double t);
double inOutSine(double t);
double inExpo(double t);
double outExpo(double t);
double inOutExpo(double t);
double inCirc(double t);
double outCirc(double t);
double inOutCirc(double t);
double inBack(double t);
double outBack(double t);
double inOutBack(double t);
double inElastic(double t);
double outElastic(double t);
double inOutElastic(double t);
double inBounce(double t);
double outBounce(double t);
double inOutBounce(double t);

// By the names above ("outExpo"); throws std::invalid_argument naming an unknown one.
Easing byName(std::string_view name);
bool has(std::string_view name);
}  // namespace easing

}  // namespace engine
