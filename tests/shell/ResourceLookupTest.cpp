// Where the binary finds its resources without --res, and what --help promises.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "shell/CommandLine.h"
#include "shell/Main.h"
#include "shell/Usage.h"

namespace tintara {
namespace {

namespace fs = std::filesystem;

// Gives each test an empty root with a games folder standing in for the binary's own, so that
// ../share/tintara also falls inside the root and real installed resources play no part.
class ResourceLookup : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("tintara-lookup-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "games");
  }
  void TearDown() override {
    // The error code overload reports a failed removal without throwing, so cleaning up can't fail
    // a test.
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  // A resource tree at dir: the art folder is what marks it.
  void tree(const fs::path& dir) { fs::create_directories(dir / "gfx"); }
  fs::path root_;
};

// The gfx folder decides: a res/ without it does not count as a resource tree. With no tree in
// either place the build path is still returned, so the caller has a path to name.
TEST_F(ResourceLookup, BuildTreeInstalledTreeOrNeither) {
  const fs::path bin = root_ / "games";
  const fs::path built = bin / "res", installed = root_ / "share" / "tintara";
  struct Case {
    const char* what;
    bool hasBuilt, hasInstalled, builtIsEmpty;
    fs::path expected;
  } cases[] = {
      {"a build tree: res/ beside the binary", true, false, false, built},
      {"installed: ../share/tintara", false, true, false, installed},
      {"both: the build tree's own wins", true, true, false, built},
      {"an empty res/ beside an installed binary is passed over", false, true, true, installed},
      {"neither: the build tree's path, for the error line", false, false, false, built},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both places are cleared first, or a tree made for one case would still be found by the next.
    fs::remove_all(built);
    fs::remove_all(root_ / "share");
    if (c.hasBuilt) tree(built);
    if (c.builtIsEmpty) fs::create_directories(built);
    if (c.hasInstalled) tree(installed);
    EXPECT_EQ(findResourceDirectory(bin), c.expected);
  }
}

// Started without --res where neither place holds resources, the error names both and the status is 1.
TEST_F(ResourceLookup, NoResourcesNamesBothPlaces) {
  std::error_code ec;
  // The lookup under test starts from the running executable's folder, which here is the test
  // binary's, so the expected paths are worked out from the same place.
  const fs::path bin = fs::canonical("/proc/self/exe", ec).parent_path();
  for (const auto& dir : resourceCandidates(bin)) {
    // With resources in either place runMain would find them and the error would not appear, so
    // the test is skipped.
    if (fs::is_directory(dir / "gfx")) GTEST_SKIP() << "resources beside the test binary: " << dir;
  }
  const fs::path script = root_ / "play.txt";
  std::ofstream(script) << "quit\n";
  std::vector<std::string> args = {"tintara", "--headless", "--script", script.string()};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  testing::internal::CaptureStderr();
  const int status = runMain(static_cast<int>(argv.size()), argv.data());
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 1);
  const auto candidates = resourceCandidates(bin);
  EXPECT_EQ(err, "tintara: no resource folder '" + candidates[0].string() + "' or '" + candidates[1].string() +
                     "' (build the game first, or name the folder with --res DIR)\n");
  // Normalising works on the text alone, so /a/bin/../share/tintara becomes /a/share/tintara even
  // when no such folder exists.
  EXPECT_EQ(candidates[1], (bin / ".." / "share" / "tintara").lexically_normal());
}

// Every option --help lists is one the parser takes, with the value it shows.
TEST(Usage, EveryListedOptionIsAccepted) {
  // Maps each placeholder in the help to a value the parser takes. An option with a new
  // placeholder needs an entry here, or the assertion below stops the test.
  const std::map<std::string, std::string> sample = {
      {"WxH", "720x1280"}, {"FILE", "s.txt"}, {"DIR", "d"}, {"N", "7"}, {"R", "software"}, {"MODE", "super"}};
  for (const usage::Option& o : usage::kOptions) {
    SCOPED_TRACE(o.name);
    std::vector<std::string> args = {o.name};
    if (o.value) {
      ASSERT_TRUE(sample.count(o.value)) << "no sample for " << o.value;
      args.push_back(sample.at(o.value));
    }
    // Options that only mean something beside others get those others.
    const std::map<std::string, std::vector<std::string>> companions = {
        {"--headless", {"--script", "s.txt"}},
        {"--autoplay", {"--headless"}},
        {"--games", {"--headless", "--autoplay"}},
        {"--mode", {"--headless", "--autoplay"}},
    };
    // The others go after the option and its value, so --games is parsed as --games 7 --headless
    // --autoplay.
    if (auto c = companions.find(o.name); c != companions.end()) args.insert(args.end(), c->second.begin(), c->second.end());
    EXPECT_NO_THROW(parseCommandLine(args));
    if (o.alias) {
      // The alias is parsed with no value and no companions, so this holds only for options that
      // can stand alone.
      EXPECT_NO_THROW(parseCommandLine({o.alias}));
    }
    EXPECT_NE(usageText().find(o.name), std::string::npos);
  }
  for (const usage::ScriptLine& l : usage::kScriptLines) {
    EXPECT_NE(usageText().find(l.syntax), std::string::npos) << l.syntax;
  }
}

// Each script line's own form, filled in, parses: the help's syntax is the parser's.
TEST(Usage, EveryListedScriptLineParses) {
  const std::map<std::string, std::string> sample = {
      {"MS", "10"}, {"X", "1"}, {"Y", "2"}, {"X1", "1"}, {"Y1", "2"}, {"X2", "3"}, {"Y2", "4"},
      {"NAME", "enter"}, {"BUTTON", "a"}, {"FILE.png", "a.png"}, {"FILE.json", "a.json"}};
  for (const usage::ScriptLine& l : usage::kScriptLines) {
    std::istringstream words(l.syntax);
    std::string line;
    // Swaps placeholders word by word and keeps words that have no sample, so a form like "wait
    // MS" becomes "wait 10". The first word is the command and is never swapped.
    for (std::string w; words >> w;) line += (line.empty() ? w : " " + (sample.count(w) ? sample.at(w) : w));
    EXPECT_NO_THROW(parseScript(line + "\n", "help")) << line;
  }
  // The forms above try one key and one button; these loops try every listed name.
  for (const char* key : usage::kScriptKeys) EXPECT_NO_THROW(parseScript(std::string("key ") + key, "help")) << key;
  for (const char* b : usage::kScriptPadButtons) EXPECT_NO_THROW(parseScript(std::string("pad ") + b, "help")) << b;
}

// The help fits a terminal.
TEST(Usage, LinesFitEightyColumns) {
  std::istringstream in(usageText());
  // The limit of 79 leaves the last of eighty columns free.
  for (std::string line; std::getline(in, line);) EXPECT_LE(line.size(), 79u) << line;
}

}  // namespace
}  // namespace tintara
