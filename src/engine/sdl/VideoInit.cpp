#include "engine/sdl/VideoInit.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>

namespace engine {

std::vector<EnvironmentOverride> videoInitOverrides(const std::function<const char*(const char*)>& lookup,
                                                    const std::function<bool(const std::string&)>& exists) {
  std::vector<EnvironmentOverride> out;
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  auto unset = [&](const char* name) {
    const char* v = lookup(name);
    return !v || !*v;
  };
  // An empty compose table: keys still arrive, only composed text (never asked for) would differ.
  if (unset("XCOMPOSEFILE")) out.push_back({"XCOMPOSEFILE", "/dev/null"});
  // No session bus to find (no address, no per-user bus socket): an address that fails at
  // once instead of libdbus starting a bus of its own for this display.
  if (unset("DBUS_SESSION_BUS_ADDRESS")) {
    const char* runtime = lookup("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime || !exists(std::string(runtime) + "/bus"))
      out.push_back({"DBUS_SESSION_BUS_ADDRESS", "disabled:"});
  }
#else
  (void)lookup;
  (void)exists;
#endif
  return out;
}

ScopedEnvironment::ScopedEnvironment(const std::vector<EnvironmentOverride>& overrides) {
  for (const auto& o : overrides) {
    const char* old = std::getenv(o.name.c_str());
    saved_.emplace_back(o.name, old ? std::optional<std::string>(old) : std::nullopt);
    setenv(o.name.c_str(), o.value.c_str(), 1);
  }
}

ScopedEnvironment::~ScopedEnvironment() {
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
    if (it->second) setenv(it->first.c_str(), it->second->c_str(), 1);
    else unsetenv(it->first.c_str());
  }
}

int initVideo() {
  const auto overrides = videoInitOverrides([](const char* name) { return std::getenv(name); },
                                            [](const std::string& path) {
                                              std::error_code ec;
                                              return std::filesystem::exists(path, ec);
                                            });
  ScopedEnvironment scope(overrides);
  return SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

}  // namespace engine
