// Compiled into every test binary, so a test runs the same from ctest, from a
// shell or under a debugger: the dummy SDL drivers, a private home and the
// paths of the test data are set before main, unless the caller set them.
// Each test runs on a services object of its own, made before its fixture and
// dropped after it, so no test sees what an earlier one left in a service.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "base/Services.h"

namespace {

class FreshServices : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { services_ = std::make_unique<tintara::Services>(); }
  void OnTestEnd(const ::testing::TestInfo&) override { services_.reset(); }
  std::unique_ptr<tintara::Services> services_;
};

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
        {"TINTARA_TEST_OUT", build},
    };
    for (const auto& [name, value] : vars) setenv(name, value.c_str(), 0);
    // A run given folders of its own (the shuffled runs) has them made here.
    for (const char* folder : {"TINTARA_TEST_OUT", "TMPDIR"})
      if (const char* path = std::getenv(folder); path && *path) std::filesystem::create_directories(path);
    // The list owns it.
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshServices);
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
