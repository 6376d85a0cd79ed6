/*
 * Turns the scene's JSON parameters into a replay or demo driver, or into nothing when they ask
 * for neither or hold a value that cannot be used.
 */
#include "ingame/GameDrivers.h"

#include <limits>

#include "ingame/DemoDriver.h"
#include "ingame/ReplayDriver.h"
#include "model/JsonNumber.h"

namespace tintara {

std::optional<GameDriver> driverFor(const nlohmann::json& params) {
  if (!params.is_object()) return std::nullopt;
  // A "replay" key settles the matter: if its file cannot be played, "autoplay" is not tried.
  if (auto it = params.find("replay"); it != params.end()) {
    if (!it->is_string()) return std::nullopt;
    auto replay = findReplay(it->get<std::string>());
    return replay ? replayDriver(*replay) : std::nullopt;
  }
  if (auto it = params.find("autoplay"); it != params.end() && *it == true) {
    // A missing mode means classic, but a mode that is present and unknown gives no driver.
    auto mode = std::optional(model::Mode::Classic);
    if (auto m = params.find("mode"); m != params.end())
      mode = m->is_string() ? model::modeFromName(m->get_ref<const std::string&>()) : std::nullopt;
    std::uint32_t seed = 1;
    if (auto s = params.find("seed"); s != params.end()) {
      // The seed must be a whole number from 0 to 4294967295; anything else gives no driver rather
      // than a changed seed.
      auto value = jsonInteger(*s, 0, std::numeric_limits<std::uint32_t>::max());
      if (!value) return std::nullopt;
      seed = static_cast<std::uint32_t>(*value);
    }
    if (!mode) return std::nullopt;
    return demoDriver(*mode, seed);
  }
  return std::nullopt;
}

}  // namespace tintara
