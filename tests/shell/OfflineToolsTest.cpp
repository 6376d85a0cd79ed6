// `--verify` and the headless bot through the binary's entry point: the line
// said, the exit status, and nothing touched.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

#include "base/Envelope.h"
#include "model/Bot.h"
#include "model/Replay.h"
#include "persistence/GameConfig.h"
#include "shell/Main.h"

namespace tintara {
namespace {

namespace fs = std::filesystem;

// What one call of runMain left behind: its return value and the text it wrote to each stream,
// kept apart so that a test can require one of them to be empty.
struct Ran {
  int status;
  std::string out, err;
};

// Calls runMain inside the test process, so a crash there ends the whole test binary. The
// arguments come by value because argv points into these very strings. The program name has to go
// in before the pointers are taken, since an insert may move the strings.
Ran run(std::vector<std::string> args) {
  args.insert(args.begin(), "tintara");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int status = runMain(static_cast<int>(argv.size()), argv.data());
  std::string out = testing::internal::GetCapturedStdout();
  return {status, out, testing::internal::GetCapturedStderr()};
}

// Wraps a replay with the configured salts, so the check value fits whatever the replay holds. A
// replay changed before this call passes the check; text changed after it does not.
std::string fileText(const model::Replay& replay) {
  const auto& config = gameConfig();
  return envelope::wrap(model::writeReplay(replay), {config.checkSaltLead, config.checkSaltTrail});
}

// Status 0 means the inputs reach the recorded score, 1 that they were played but reach another,
// and 2 that the file was refused or could not be read.
TEST(Verify, SaysOneLineAndExitsByTheOutcome) {
  // The process id keeps test binaries running at the same time out of each other's folders.
  const fs::path dir = fs::temp_directory_path() / ("tintara-verify-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  model::Game game(model::Config{model::Mode::Classic, 9, model::kColumns, model::kRows});
  const int shots = model::Bot().playToEnd(game);
  const model::Replay good = model::recordReplay(game, nullptr, shots, "2027-01-02T12:00:00Z");
  model::Replay raised = good;
  raised.score += 100;  // and the check value made again to match
  model::Replay otherVersion = good;
  otherVersion.version = "0.9";
  const std::string goodText = fileText(good);
  std::string edited = goodText;
  // The replay sits in the envelope as a JSON string, so its quotes are escaped. The searched text
  // is 10 characters long, which puts the replacement on the score's first digit. That digit must
  // not be 9 already, or the text stays as it was and the case no longer tests an edit.
  edited.replace(edited.find("\\\"score\\\":") + 10, 1, "9");

  // For a refusal, err holds only what follows the file's name; the loop puts the program name and
  // path in front. The size case adds 1,048,576 spaces to a good file, so it is over the limit by
  // the good text's own length.
  struct Case {
    const char* name;
    std::string text;
    int status;
    std::string out, err;
  } cases[] = {
      {"reached", goodText, 0,
       "classic score " + std::to_string(good.score) + " shots " + std::to_string(shots) + " reached\n", ""},
      {"score raised, check made again", fileText(raised), 1,
       "classic score " + std::to_string(raised.score) + " shots " + std::to_string(shots) +
           " not reached (the inputs reach " + std::to_string(good.score) + ")\n",
       ""},
      {"edited", edited, 2, "", "refused, edited (its check value does not match) (check)\n"},
      {"cut short", goodText.substr(0, goodText.size() / 2), 2, "", "refused, damaged or cut short (malformed)\n"},
      {"another version", fileText(otherVersion), 2, "", "refused, of another version (version)\n"},
      {"over 1 MB", goodText + std::string(1 << 20, ' '), 2, "", "refused, over 1 MB (size)\n"},
  };
  for (const auto& c : cases) {
    const fs::path file = dir / "game.replay";
    // The unnamed stream closes at the end of this statement, so the bytes are on disk before the
    // write time is read and the command runs. Opening it also empties the file left by the
    // previous case.
    std::ofstream(file, std::ios::binary) << c.text;
    const auto before = fs::last_write_time(file);
    const Ran r = run({"--verify", file.string()});
    EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
    EXPECT_EQ(r.out, c.out) << c.name;
    if (c.err.empty()) {
      EXPECT_EQ(r.err, "") << c.name;
    } else {
      EXPECT_EQ(r.err, "tintara: '" + file.string() + "': " + c.err) << c.name;
    }
    EXPECT_EQ(fs::last_write_time(file), before) << c.name;
    // The folder holds game.replay alone, so a count of 1 shows that verifying left no second file
    // beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << c.name << ": nothing else made";
  }
  const Ran missing = run({"--verify", (dir / "none.replay").string()});
  EXPECT_EQ(missing.status, 2);
  fs::remove_all(dir);
}

// Four games with first seed 20 use seeds 20 to 23. There are three modes, so the fourth game is
// classic again.
TEST(Autoplay, HeadlessPlaysEachModeInTurnOneLineAGame) {
  const Ran r = run({"--headless", "--autoplay", "--games", "4", "--seed", "20"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream lines(r.out);
  std::string line;
  const char* modes[] = {"classic", "super", "frozen", "classic"};
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(std::getline(lines, line));
    std::istringstream words(line);
    std::string mode, seedWord, scoreWord, levelWord, shotsWord, wallWord, ms;
    long long seed = 0, score = 0, level = 0, shots = 0;
    double wall = 0;
    // A line reads as mode, then a label and a number for seed, score, level, shots and wall, then
    // the unit. If a number fails to parse, the stream stops there and the later words stay empty,
    // which the joined label check below catches.
    words >> mode >> seedWord >> seed >> scoreWord >> score >> levelWord >> level >> shotsWord >> shots >> wallWord >> wall >> ms;
    EXPECT_EQ(mode, modes[i]) << line;
    EXPECT_EQ(seed, 20 + i) << line;
    EXPECT_EQ(seedWord + scoreWord + levelWord + shotsWord + wallWord + ms, "seedscorelevelshotswallms") << line;
    EXPECT_GE(level, 1) << line;
    EXPECT_GT(shots, 0) << line;
    // The line agrees with the same game played again.
    model::Game game(model::Config{*model::modeFromName(mode), static_cast<std::uint32_t>(seed), 7, 10});
    // This relies on the bot choosing the same shots for the same mode, seed and grid; anything
    // random outside the seed would make the two scores differ.
    model::Bot().playToEnd(game);
    EXPECT_EQ(score, game.score()) << line;
  }
  // No fifth line: the run prints one line for each game and no summary.
  EXPECT_FALSE(std::getline(lines, line));
  EXPECT_EQ(run({"--headless", "--autoplay", "--mode", "turbo"}).status, 2);
  // The count of games is refused without the headless autoplay it belongs to.
  EXPECT_EQ(run({"--games", "3"}).status, 2);
}

// The archive is written beside the two data folders, not inside them, so the export counts just
// the one setting file and the import target starts empty.
TEST(MovingData, ExportThenImportThroughTheCommandLine) {
  const fs::path dir = fs::temp_directory_path() / ("tintara-move-" + std::to_string(::getpid()));
  fs::create_directories(dir / "from");
  fs::create_directories(dir / "to");
  std::ofstream(dir / "from" / "setting") << R"({"sound":true})";
  const std::string archiveFile = (dir / "data.archive").string();
  const Ran exported = run({"--export", archiveFile, "--data-dir", (dir / "from").string()});
  ASSERT_EQ(exported.status, 0) << exported.err;
  EXPECT_EQ(exported.out, "exported 1 files to " + archiveFile + "\n");

  // A damaged archive: one line, exit 2, the folder untouched.
  std::ofstream(dir / "bad.archive") << R"({"archive":1,"files":{"setting":"{"}})";
  // The outer JSON of this archive is well formed; only the text of its one member, a lone brace,
  // is not. The refusal therefore shows that members are checked before anything is written.
  const Ran bad = run({"--import", (dir / "bad.archive").string(), "--data-dir", (dir / "to").string()});
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.err, "tintara: import refused, member setting: not JSON\n");
  EXPECT_TRUE(fs::is_empty(dir / "to"));

  const Ran imported = run({"--import", archiveFile, "--data-dir", (dir / "to").string()});
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(imported.out, "imported 1 files\n");
  std::ifstream in(dir / "to" / "setting");
  // Compared as raw text, so the import may not reformat the JSON it carries.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), R"({"sound":true})");
  // Import and export exclude each other on one command line.
  EXPECT_EQ(run({"--import", archiveFile, "--export", archiveFile}).status, 2);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace tintara

namespace tintara {
namespace {

// A replay the game cannot play is said in --verify's words before any window
// opens or the data folder is made.
TEST(ReplayOption, ARefusedFileExitsTwoWithOneLine) {
  const fs::path dir = fs::temp_directory_path() / ("tintara-replay-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  model::Game game(model::Config{model::Mode::Frozen, 4, model::kColumns, model::kRows});
  const int shots = model::Bot().playToEnd(game);
  const std::string good = fileText(model::recordReplay(game, nullptr, shots, "2027-01-02T12:00:00Z"));
  std::string edited = good;
  // The searched text is 9 characters long, so this lands on the seed's first digit and turns the
  // game's seed 4 into 8 while the check value stays the old one.
  edited.replace(edited.find("\\\"seed\\\":") + 9, 1, "8");
  const fs::path file = dir / "game.replay";
  struct Case {
    const char* name;
    std::string text;
    std::string err;
  } cases[] = {
      {"edited", edited, "'" + file.string() + "': refused, edited (its check value does not match) (check)\n"},
      {"cut short", good.substr(0, 40), "'" + file.string() + "': refused, damaged or cut short (malformed)\n"},
      {"empty", "", "'" + file.string() + "': refused, damaged or cut short (malformed)\n"},
  };
  // Named but not created, so that finding it later would show that a refused replay had got as
  // far as making its data folder.
  const fs::path data = dir / "data";
  for (const auto& c : cases) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.text;
    const Ran r = run({"--replay", file.string(), "--data-dir", data.string()});
    EXPECT_EQ(r.status, 2) << c.name;
    EXPECT_EQ(r.out, "") << c.name;
    EXPECT_EQ(r.err, "tintara: " + c.err) << c.name;
    EXPECT_FALSE(fs::exists(data)) << c.name;
  }
  const Ran missing = run({"--replay", (dir / "none.replay").string(), "--data-dir", data.string()});
  EXPECT_EQ(missing.status, 2);
  // Only the shape is fixed for a file that isn't there: exactly one line on stderr, whatever its
  // wording.
  EXPECT_EQ(std::count(missing.err.begin(), missing.err.end(), '\n'), 1) << missing.err;
  fs::remove_all(dir);
}

// The same commands as a process of their own, with no test's services around them.
TEST(OfflineBinary, VerifyReplayExportAndImportRunOnTheirOwn) {
  const fs::path dir = fs::temp_directory_path() / ("tintara-binary-" + std::to_string(::getpid()));
  // Process ids come round again, and run.log is appended to, so lines left by an earlier run
  // would upset the count at the end.
  fs::remove_all(dir);
  fs::create_directories(dir / "data");
  model::Game game(model::Config{model::Mode::Super, 6, model::kColumns, model::kRows});
  const int shots = model::Bot().playToEnd(game);
  std::ofstream(dir / "game.replay", std::ios::binary)
      << fileText(model::recordReplay(game, nullptr, shots, "2027-01-02T12:00:00Z"));
  // Gives the export a kept game to carry; the import is later checked for this same name.
  std::ofstream(dir / "data" / "replay-1.replay", std::ios::binary) << std::ifstream(dir / "game.replay").rdbuf();
  std::ofstream(dir / "bad.replay", std::ios::binary) << "{";
  const std::string tintara = "'" + (fs::path(TINTARA_TEST_BUILD_DIR) / "tintara").string() + "'";
  // Runs the binary through the shell from inside the test folder, so the relative names below
  // resolve there, and appends both output streams to run.log. A command that did not exit
  // normally gives -1, which matches no expected status.
  auto status = [&](const std::string& args) {
    const int s = std::system(("cd '" + dir.string() + "' && " + tintara + " " + args + " >> run.log 2>&1").c_str());
    return WIFEXITED(s) ? WEXITSTATUS(s) : -1;
  };
  EXPECT_EQ(status("--verify game.replay"), 0);
  EXPECT_EQ(status("--verify bad.replay"), 2);
  EXPECT_EQ(status("--replay bad.replay --data-dir none"), 2);
  EXPECT_FALSE(fs::exists(dir / "none"));
  EXPECT_EQ(status("--export all.json --data-dir data"), 0);
  EXPECT_EQ(status("--import all.json --data-dir copy"), 0);
  EXPECT_TRUE(fs::exists(dir / "copy" / "replay-1.replay"));
  std::ifstream log(dir / "run.log");
  std::string line;
  int lines = 0;
  while (std::getline(log, line)) {
    ++lines;
    // The C++ runtime typically prints this word when an exception goes uncaught.
    EXPECT_EQ(line.find("terminate"), std::string::npos) << line;
  }
  // Five commands ran, refused ones included, and each may say one line.
  EXPECT_EQ(lines, 5) << "one line each";
  fs::remove_all(dir);
}

}  // namespace
}  // namespace tintara
