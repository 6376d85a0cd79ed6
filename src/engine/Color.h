#pragma once
// Colours as the engine stores them: components from 0 to 1.
#include <functional>
#include <optional>

namespace engine {

struct Color {
  double r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;
};

// Turns the arguments of a fill-colour setter into a colour. The engine's own
// convention takes 0-1 components (alpha 1 when absent); the game installs a
// hook of its own (for example 0-255) through Display::setColorHook.
using ColorHook = std::function<Color(double r, double g, double b, std::optional<double> a)>;

inline Color unitColor(double r, double g, double b, std::optional<double> a) {
  return {r, g, b, a.value_or(1.0)};
}

}  // namespace engine
