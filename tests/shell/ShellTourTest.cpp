// The whole application through the binary, at a tall hd size and a small sd
// one: tests/data/e2e/tour_<size>.script goes from the logo through every
// screen to the quit popup's OK. Headless, every screen is checked from its
// dump and its screenshot; in a real window under Xvfb (software renderer) the
// same script has to reach the same screens and end the process with status 0.
// The pictures stay in <build>/tour/<size>/ for a look.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "TestOutput.h"

namespace tintara {
namespace {

namespace fs = std::filesystem;

const char* const kRegenerate = "a layout changed: run scripts/make-tour-script";

struct Screen {
  const char* name;
  const char* scene;
  std::vector<std::string> popups;
};

// Every screen the script photographs, in order.
const std::vector<Screen> kScreens = {
    {"01_logo", "LoadingScene", {}},
    {"02_loading", "LoadingScene", {}},
    {"03_menu", "MainmenuScene", {}},
    {"04_modes_classic", "MainmenuScene", {"PopupGameMode"}},
    {"05_classic_game", "IngameScene", {}},
    {"06_classic_pause", "IngameScene", {"MenuIngame"}},
    {"07_menu_after_classic", "MainmenuScene", {}},
    {"08_modes_super", "MainmenuScene", {"PopupGameMode"}},
    {"09_super_game", "IngameScene", {}},
    {"10_super_pause", "IngameScene", {"MenuIngame"}},
    {"11_menu_after_super", "MainmenuScene", {}},
    {"12_modes_frozen", "MainmenuScene", {"PopupGameMode"}},
    {"13_frozen_game", "IngameScene", {}},
    {"14_frozen_pause", "IngameScene", {"MenuIngame"}},
    {"15_menu_after_frozen", "MainmenuScene", {}},
    {"16_help", "HelpScene", {}},
    {"17_menu_after_help", "MainmenuScene", {}},
    {"18_quit", "MainmenuScene", {"PopupQuitgame"}},
};

nlohmann::json readJson(const fs::path& p) {
  std::ifstream in(p);
  if (!in) return nlohmann::json();
  return nlohmann::json::parse(in, nullptr, false);
}

std::string shell(const std::string& s) { return "'" + s + "'"; }

struct Tour {
  std::string size;
  int width, height;
  fs::path dir;
  fs::path script;

  explicit Tour(const std::string& sizeName, const std::string& variant) : size(sizeName) {
    std::sscanf(size.c_str(), "%dx%d", &width, &height);
    dir = test::outputRoot() / "tour" / (variant + "_" + size);
    script = fs::path(TINTARA_TEST_DATA_DIR) / "e2e" / ("tour_" + size + ".script");
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
  }
  // The exit status of the binary, or -1 when it did not exit.
  int run(const std::string& prefix, const std::string& options) const {
    const fs::path binary = fs::path(TINTARA_TEST_BUILD_DIR) / "tintara";
    // A tap that misses leaves the game running: the time limit turns that into a failure.
    const std::string command = "cd " + shell(dir.string()) + " && timeout 100 " + prefix + shell(binary.string()) +
                                " --size " + size + " --seed 7 --data-dir data " + options + " --script " +
                                shell(script.string()) + " > run.log 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  nlohmann::json dump(const std::string& name) const { return readJson(dir / (name + ".json")); }

  void expectScreens(bool exactFrames) const {
    for (const Screen& s : kScreens) {
      SCOPED_TRACE(s.name);
      // "Loading..." stands for one frame; a real clock may step over it.
      if (!exactFrames && std::string(s.name) == "02_loading") continue;
      const auto d = dump(s.name);
      ASSERT_TRUE(d.is_object()) << "no dump";
      EXPECT_EQ(d["scene"], s.scene);
      EXPECT_EQ(d["popups"], nlohmann::json(s.popups));
      SDL_Surface* picture = IMG_Load((dir / (std::string(s.name) + ".png")).c_str());
      ASSERT_NE(picture, nullptr) << IMG_GetError();
      EXPECT_EQ(picture->w, width);
      EXPECT_EQ(picture->h, height);
      SDL_FreeSurface(picture);
    }
    // A left game is kept for its mode; the settings are on disk.
    for (const char* file : {"classic.save", "super.save", "frozen.save", "setting"})
      EXPECT_TRUE(fs::exists(dir / "data" / file)) << file;
  }
};

class TourTest : public ::testing::TestWithParam<const char*> {};

TEST_P(TourTest, HeadlessReachesEveryScreenAndQuitsWithStatusZero) {
  Tour tour(GetParam(), "headless");
  ASSERT_EQ(tour.run("", "--headless"), 0) << "see " << (tour.dir / "run.log");
  tour.expectScreens(true);

  const auto loading = tour.dump("02_loading");
  EXPECT_EQ(loading["phase"], "loading") << "the frame \"Loading...\" is shown on";
  for (const auto& [name, mode] : {std::pair{"05_classic_game", "classic"}, {"09_super_game", "super"},
                                   {"13_frozen_game", "frozen"}})
    EXPECT_EQ(tour.dump(name)["mode"], mode);

  // Every tap lands on the button it names, as the dump before it lists it.
  std::ifstream in(tour.script);
  std::string line, named, lastDump;
  int taps = 0;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string word;
    words >> word;
    if (word == "dump") {
      words >> lastDump;
    } else if (word == "#") {
      words >> named;
    } else if (word == "tap") {
      double x = 0, y = 0;
      words >> x >> y;
      SCOPED_TRACE(line + " after " + lastDump);
      ASSERT_FALSE(named.empty()) << "a tap names its button";
      bool found = false;
      const auto before = readJson(tour.dir / lastDump);
      for (const auto& b : before["buttons"]) {
        if (b["name"] != named) continue;
        found = true;
        EXPECT_LE(std::abs(b["x"].get<double>() - x), b["width"].get<double>() / 2) << kRegenerate;
        EXPECT_LE(std::abs(b["y"].get<double>() - y), b["height"].get<double>() / 2) << kRegenerate;
      }
      EXPECT_TRUE(found) << named << " is not reachable there; " << kRegenerate;
      named.clear();
      ++taps;
    }
  }
  EXPECT_GT(taps, 0);
}

TEST_P(TourTest, InAWindowUnderXvfbWithTheSoftwareRenderer) {
  if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run";
  Tour tour(GetParam(), "window");
  // Leaks inside the X and GL libraries are not ours; the window test checks the run.
  const std::string prefix =
      "env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software ASAN_OPTIONS=detect_leaks=0 "
      "xvfb-run -a -n " + std::to_string(test::privateDisplayStart()) + " -s '-screen 0 1280x1024x24' ";
  ASSERT_EQ(tour.run(prefix, ""), 0) << "see " << (tour.dir / "run.log");
  tour.expectScreens(false);
}

INSTANTIATE_TEST_SUITE_P(Sizes, TourTest, ::testing::Values("720x1280", "320x480"), [](const auto& info) {
  return std::string(info.param) == "720x1280" ? "Hd720x1280" : "Sd320x480";
});

}  // namespace
}  // namespace tintara
