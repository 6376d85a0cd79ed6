#pragma once
// Starting SDL's video without two costs a game that takes no typed text pays
// for nothing: libX11 parsing the locale's whole compose table for the local
// input method, and libdbus trying to launch a session bus when there is
// none (an autolaunched bus has no screen saver or input method behind it).
// Both are steered by the environment, which is changed only while video
// starts and then put back, so programs the game starts later (the browser)
// see the environment the game was given.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct EnvironmentOverride {
  std::string name;
  std::string value;
  bool operator==(const EnvironmentOverride&) const = default;
};

// The variables video init is given. A value the player set is kept.
// `lookup` reads a variable (null when unset), `exists` tells whether a path exists.
std::vector<EnvironmentOverride> videoInitOverrides(const std::function<const char*(const char*)>& lookup,
                                                    const std::function<bool(const std::string&)>& exists);

// Sets the variables for its lifetime, then restores each one (its old value, or unset).
// Only while no other thread reads the environment.
class ScopedEnvironment {
 public:
  explicit ScopedEnvironment(const std::vector<EnvironmentOverride>& overrides);
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// SDL_InitSubSystem(VIDEO | EVENTS) under videoInitOverrides of this process's
// environment; 0 on success, as SDL answers.
int initVideo();

}  // namespace engine
