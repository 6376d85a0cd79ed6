// A whole classic game through the binary, as a person or a script drives it:
// tests/data/e2e/classic.script shoots at the columns the dump gives, pauses and
// resumes with the back key, plays to game over, retries and quits. The dumps
// it writes are checked here; its screenshots stay in <build>/e2e for a look.
#include <gtest/gtest.h>

#include <sys/wait.h>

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

nlohmann::json readDump(const fs::path& p) {
  std::ifstream in(p);
  if (!in) {
    ADD_FAILURE() << "no dump " << p;
    return nlohmann::json::object();
  }
  return nlohmann::json::parse(in);
}

std::vector<std::string> buttonNames(const nlohmann::json& dump) {
  std::vector<std::string> out;
  for (const auto& b : dump["buttons"]) out.push_back(b["name"]);
  return out;
}

TEST(EndToEnd, AClassicGameThroughTheBinary) {
  const fs::path build = TINTARA_TEST_BUILD_DIR;
  const fs::path script = fs::path(TINTARA_TEST_DATA_DIR) / "e2e" / "classic.script";
  const fs::path dir = test::outputRoot() / "e2e";
  fs::remove_all(dir);
  fs::create_directories(dir / "data");
  const std::string command = "cd '" + dir.string() + "' && '" + (build / "tintara").string() +
                              "' --headless --size 720x1280 --seed 7 --play classic --data-dir data --script '" +
                              script.string() + "' > run.log 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << "see " << (dir / "run.log");

  const auto start = readDump(dir / "start.json");
  EXPECT_EQ(start["scene"], "IngameScene");
  EXPECT_EQ(start["mode"], "classic");
  EXPECT_EQ(start["playing"], true);
  EXPECT_EQ(start["level"], 1);
  // The script aims with these numbers; a changed layout needs a new script.
  EXPECT_EQ(start["board"]["columns"],
            nlohmann::json::parse("[69.8, 166.5, 263.3, 360.0, 456.8, 553.5, 650.3]"));
  EXPECT_EQ(start["board"]["aimY"], 1161.0);
  EXPECT_EQ(buttonNames(start), (std::vector<std::string>{"btnPause", "NextColorCell"}));

  // The displayed score follows the board's as its pops land.
  const auto pops = readDump(dir / "pops.json");
  EXPECT_GE(pops["score"]["board"].get<int>(), pops["score"]["displayed"].get<int>());

  const auto pause = readDump(dir / "pause.json");
  EXPECT_EQ(pause["popups"], nlohmann::json::array({"MenuIngame"}));
  EXPECT_EQ(pause["pauseReason"], "unknow");
  EXPECT_EQ(buttonNames(pause), (std::vector<std::string>{"btnResume", "btnMainmenu"}));
  const auto resumed = readDump(dir / "resumed.json");
  EXPECT_TRUE(resumed["pauseReason"].is_null());
  EXPECT_EQ(resumed["popups"], nlohmann::json::array());

  const auto result = readDump(dir / "result.json");
  EXPECT_EQ(result["popups"], nlohmann::json::array({"PopupResult"}));
  EXPECT_EQ(result["board"]["isOver"], true);
  EXPECT_EQ(result["playing"], false);
  EXPECT_GE(result["score"]["displayed"].get<int>(), pops["score"]["board"].get<int>());
  EXPECT_EQ(buttonNames(result), (std::vector<std::string>{"btnShare", "btnRetry", "btnQuit"}));

  const auto retry = readDump(dir / "retry.json");
  EXPECT_EQ(retry["playing"], true);
  EXPECT_EQ(retry["level"], 1);
  EXPECT_EQ(retry["score"]["board"], 0);
  EXPECT_EQ(retry["popups"], nlohmann::json::array());

  // Quitting the application saved the running game; the best score was kept.
  EXPECT_TRUE(fs::exists(dir / "data" / "classic.save"));
  EXPECT_TRUE(fs::exists(dir / "data" / "highScore.inf"));
  for (const char* shot : {"ingame_pops.png", "pause.png", "result.png"}) EXPECT_TRUE(fs::exists(dir / shot)) << shot;
}

TEST(EndToEnd, AnUnknownModeIsAUsageError) {
  const fs::path build = TINTARA_TEST_BUILD_DIR;
  const std::string command = "'" + (build / "tintara").string() + "' --play arcade > /dev/null 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
}

}  // namespace
}  // namespace tintara
