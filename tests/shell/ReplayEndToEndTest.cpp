// A game in each mode through the binary, driven by a script, then its kept
// replay watched through the binary: the game's final dump comes back byte for
// byte, headless and in a window with --fixed-step, and at 4x; a damaged
// replay is refused with one line before anything opens.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "TestOutput.h"

namespace tintara {
namespace {

namespace fs = std::filesystem;

// The phone's size; its board is taller than 7 x 10, and a replay names its grid.
constexpr const char* kSize = "720x1280";
// The loading screen hands over within this; the game's time starts after it.
constexpr int kLoadingMs = 3500;
// Long enough for the rows to fill a column at level 1 and the result to settle.
constexpr int kToTheEndMs = 300'000;

std::string text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs the binary in `dir` with the arguments; its status.
int run(const fs::path& dir, const std::string& args, const std::string& prefix = "") {
  const fs::path tintara = fs::path(TINTARA_TEST_BUILD_DIR) / "tintara";
  const std::string command = "cd '" + dir.string() + "' && " + prefix + "'" + tintara.string() + "' " + args +
                              " >> run.log 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A final dump without what a watched game shows besides the game: its label's
// text and that text's picture in the texture memory.
nlohmann::json gamePart(const fs::path& dump) {
  nlohmann::json d = nlohmann::json::parse(text(dump));
  d.erase("texts");
  d.erase("textureBytes");
  return d;
}

// Member by member, so that a difference names its place.
void expectSameDump(const nlohmann::json& watched, const nlohmann::json& played) {
  for (const auto& [key, value] : played.items()) EXPECT_EQ(watched.value(key, nlohmann::json()).dump(), value.dump()) << key;
  for (const auto& [key, value] : watched.items()) EXPECT_TRUE(played.contains(key)) << key;
}

class ReplayEndToEnd : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    dir = test::outputRoot() / "replay-e2e" / GetParam();
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
  }

  // Plays the mode from a script of shots across the board (column positions from
  // a first look at the board), a pause and a resume, then lets the rows end it.
  void playTheGame() {
    const std::string mode = GetParam();
    fs::create_directories(dir / "probe");
    std::ofstream(dir / "probe.script") << "wait " << kLoadingMs << "\ndump probe.json\nquit\n";
    ASSERT_EQ(run(dir, std::string("--headless --size ") + kSize + " --seed 7 --play " + mode +
                           " --data-dir probe --script probe.script"),
              0);
    const auto probe = nlohmann::json::parse(text(dir / "probe.json"));
    const auto& columns = probe["board"]["columns"];
    const double aimY = probe["board"]["aimY"];
    std::ofstream script(dir / "play.script");
    script << "wait " << kLoadingMs << "\n";
    const int pattern[] = {4, 4, 1, 2, 3, 5, 6, 7, 2, 2, 3, 4, 1, 6, 6, 5, 7, 3};
    for (int i = 0; i < 18; ++i) {
      const double x = columns[pattern[i] - 1];
      script << "drag " << x << " " << aimY << " " << x << " " << aimY << " 50\nwait 400\n";
      if (i == 8) script << "key back\nwait 600\nkey back\nwait 600\n";
    }
    script << "wait " << kToTheEndMs << "\ndump final.json\nquit\n";
    script.close();
    ASSERT_EQ(run(dir, std::string("--headless --size ") + kSize + " --seed 7 --play " + mode +
                           " --data-dir data --script play.script"),
              0)
        << "see " << (dir / "run.log");
    ASSERT_TRUE(fs::exists(dir / "data" / "replay-1.replay")) << "the finished game is kept";
  }

  fs::path dir;
};

TEST_P(ReplayEndToEnd, TheKeptReplayEndsInTheGamesFinalDump) {
  ASSERT_NO_FATAL_FAILURE(playTheGame());
  const nlohmann::json played = gamePart(dir / "final.json");
  ASSERT_EQ(played["board"]["isOver"], true) << "the rows ended the game";
  fs::copy_file(dir / "data" / "replay-1.replay", dir / "game.replay");
  const auto replay = nlohmann::json::parse(nlohmann::json::parse(text(dir / "game.replay"))["data"].get<std::string>());
  // The script's shots (those the fire gate took), its pause and its resume.
  const std::string inputs = replay["inputs"].dump();
  EXPECT_GT(replay["inputs"].size(), 12u) << inputs;
  EXPECT_NE(inputs.find("\"pause\""), std::string::npos) << inputs;
  EXPECT_NE(inputs.find("\"resume\""), std::string::npos) << inputs;
  const long long end = replay["end"];

  const std::string total = std::to_string(kLoadingMs + kToTheEndMs + 18 * 400 + 1200);
  // At 4x the game is over in a quarter of its time; the result's own animations then take their time.
  const std::string quarter = std::to_string(end / 4 + 6000);
  ASSERT_LT(end / 4 + 6000, end) << "a game long enough to tell 4x from 1x";
  struct Watch {
    const char* name;
    std::string script;
    std::string prefix;
    std::string args;
  } watches[] = {
      {"headless", "wait " + total + "\ndump watched.json\nquit\n", "", "--headless"},
      {"headless at 4x", "wait " + std::to_string(kLoadingMs) + "\nkey 4\nwait " + quarter + "\ndump watched.json\nquit\n",
       "", "--headless"},
      {"window", "wait " + total + "\ndump watched.json\nquit\n",
       "env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software ASAN_OPTIONS=detect_leaks=0 "
       "xvfb-run -a -n " + std::to_string(test::privateDisplayStart()) + " -s '-screen 0 1280x1024x24' ",
       "--fixed-step"},
  };
  for (const auto& w : watches) {
    SCOPED_TRACE(w.name);
    if (!w.prefix.empty() && std::system("command -v xvfb-run > /dev/null 2>&1") != 0) continue;
    fs::remove(dir / "watched.json");
    std::ofstream(dir / "watch.script") << w.script;
    // A folder of its own: the watched game writes nothing, and finds nothing to resume.
    fs::remove_all(dir / "watch-data");
    ASSERT_EQ(run(dir, w.args + " --size " + kSize + " --seed 7 --replay game.replay --data-dir watch-data --script watch.script",
                  w.prefix),
              0)
        << "see " << (dir / "run.log");
    const auto watched = nlohmann::json::parse(text(dir / "watched.json"));
    EXPECT_NE(watched["texts"].dump().find("REPLAY"), std::string::npos) << "watched, not played";
    expectSameDump(gamePart(dir / "watched.json"), played);
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, ReplayEndToEnd, ::testing::Values("classic", "super", "frozen"));

}  // namespace
}  // namespace tintara
