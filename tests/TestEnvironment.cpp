// Compiled into every test binary, so a test runs the same from ctest, from a
// shell or under a debugger: the dummy SDL drivers, a private home and the
// paths of the test data are set before main, unless the caller set them.
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct TestEnvironment {
  TestEnvironment() {
    const std::string build = TINTARA_TEST_BUILD_DIR;
    const std::string home = build + "/test-home";
    std::filesystem::create_directories(home + "/data");
    std::filesystem::create_directories(home + "/cache");
    const std::pair<const char*, std::string> vars[] = {
        {"SDL_VIDEODRIVER", "dummy"},
        {"SDL_AUDIODRIVER", "dummy"},
        {"MESA_SHADER_CACHE_DISABLE", "true"},
        {"XDG_DATA_HOME", home + "/data"},
        {"XDG_CACHE_HOME", home + "/cache"},
        {"HOME", home},
        {"TINTARA_TEST_RES", build + "/res"},
        {"TINTARA_TEST_DATA", TINTARA_TEST_DATA_DIR},
    };
    for (const auto& [name, value] : vars) setenv(name, value.c_str(), 0);
  }
};
const TestEnvironment environment;

}  // namespace

// The sanitizers read these before any constructor runs.
extern "C" const char* __asan_default_options() { return "detect_leaks=1:strict_string_checks=1"; }
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
extern "C" const char* __lsan_default_options() {
  return "suppressions=" TINTARA_TEST_LSAN_SUPP ":print_suppressions=0";
}
