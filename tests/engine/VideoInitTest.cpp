// Video starts under a few variables of its own (an empty compose table, no
// session bus launched for it) and the environment is as it was afterwards,
// so what the game starts later inherits what the player gave the game.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/sdl/VideoInit.h"

namespace engine {
namespace {

// Copies the value out at once, because the pointer from getenv can go stale when the variable is
// changed later. An unset variable gives nullopt and an empty one gives an empty string, a
// difference the tests below rely on.
std::optional<std::string> env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::optional<std::string>(v) : std::nullopt;
}

// Undoes what env() reads: nullopt removes the variable instead of leaving it empty, so a saved
// value can be put back exactly. The 1 lets setenv replace a value that is already there.
void setEnv(const char* name, const std::optional<std::string>& value) {
  if (value) setenv(name, value->c_str(), 1);
  else unsetenv(name);
}

// Sets variables for one test and puts back what was there.
class EnvFixture {
 public:
  void set(const char* name, const std::optional<std::string>& value) {
    // Saves a name the first time only. A second set() of the same name would otherwise record the
    // test's own value and restore that.
    if (!saved_.count(name)) saved_[name] = env(name);
    setEnv(name, value);
  }
  // Restoring in the destructor also covers tests that return early through GTEST_SKIP or a failed
  // ASSERT.
  ~EnvFixture() {
    for (const auto& [name, value] : saved_) setEnv(name.c_str(), value);
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

TEST(VideoInit, OverridesOnlyWhatThePlayerLeftUnsetAndNoBusCanBeFound) {
  const std::vector<EnvironmentOverride> both = {{"XCOMPOSEFILE", "/dev/null"},
                                                 {"DBUS_SESSION_BUS_ADDRESS", "disabled:"}};
  const std::vector<EnvironmentOverride> composeOnly = {both[0]};
  const std::vector<EnvironmentOverride> busOnly = {both[1]};
  struct Case {
    const char* what;
    std::map<std::string, std::string> vars;
    std::set<std::string> paths;
    std::vector<EnvironmentOverride> expected;
  };
  // Each row gives the variables, the paths that exist and the overrides expected. In the runtime
  // folder row only /run/user/1000 exists, not /run/user/1000/bus, so the bus override still
  // applies.
  const Case cases[] = {
      {"nothing set", {}, {}, both},
      {"set but empty counts as unset", {{"XCOMPOSEFILE", ""}, {"DBUS_SESSION_BUS_ADDRESS", ""}}, {}, both},
      {"the player's compose table", {{"XCOMPOSEFILE", "/home/p/.XCompose"}}, {}, busOnly},
      {"a session bus address", {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/user/1000/bus"}}, {}, composeOnly},
      {"a per-user bus socket", {{"XDG_RUNTIME_DIR", "/run/user/1000"}}, {"/run/user/1000/bus"}, composeOnly},
      {"a runtime folder without a bus", {{"XDG_RUNTIME_DIR", "/run/user/1000"}}, {"/run/user/1000"}, both},
      {"everything the player's",
       {{"XCOMPOSEFILE", "/c"}, {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/b"}},
       {},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both lookups read the row instead of the real environment and disk, so the result does not
    // depend on the machine. The returned pointers stay valid because the row outlives the call.
    const auto out = videoInitOverrides(
        [&](const char* name) {
          auto it = c.vars.find(name);
          return it == c.vars.end() ? nullptr : it->second.c_str();
        },
        [&](const std::string& path) { return c.paths.count(path) > 0; });
    EXPECT_EQ(out, c.expected);
  }
}

TEST(VideoInit, ScopedEnvironmentPutsBackSetAndUnsetVariables) {
  // Declared outside the inner block, so it is destroyed after the scope under test and cannot
  // hide a failed restore.
  EnvFixture f;
  f.set("TINTARA_TEST_WAS_SET", "before");
  f.set("TINTARA_TEST_WAS_UNSET", std::nullopt);
  {
    ScopedEnvironment scope({{"TINTARA_TEST_WAS_SET", "during"}, {"TINTARA_TEST_WAS_UNSET", "during"}});
    EXPECT_EQ(env("TINTARA_TEST_WAS_SET"), "during");
    EXPECT_EQ(env("TINTARA_TEST_WAS_UNSET"), "during");
  }
  EXPECT_EQ(env("TINTARA_TEST_WAS_SET"), "before");
  EXPECT_EQ(env("TINTARA_TEST_WAS_UNSET"), std::nullopt) << "unset again, not left empty";
}

TEST(VideoInit, TheEnvironmentIsAsItWasOnceVideoHasStarted) {
  const struct {
    const char* what;
    std::optional<std::string> compose, bus;
  } cases[] = {
      {"both unset", std::nullopt, std::nullopt},
      {"both the player's", "/home/p/.XCompose", "unix:path=/nonexistent/bus"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EnvFixture f;
    f.set("XCOMPOSEFILE", c.compose);
    f.set("DBUS_SESSION_BUS_ADDRESS", c.bus);
    // With no runtime folder there is no per-user socket to find, so in the first case the bus
    // variable really is overridden during the start.
    f.set("XDG_RUNTIME_DIR", std::nullopt);
    if (initVideo() != 0) GTEST_SKIP() << "no video driver: " << SDL_GetError();
    // Stops video again so that the next case goes through a start of its own.
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    EXPECT_EQ(env("XCOMPOSEFILE"), c.compose);
    EXPECT_EQ(env("DBUS_SESSION_BUS_ADDRESS"), c.bus);
  }
}

}  // namespace
}  // namespace engine
