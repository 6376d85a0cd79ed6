/*
 * Checks how command lines and script text turn into options and commands, and how whole runs
 * behave when a script or a data folder is bad. The parser tests call the two parse functions
 * directly; a refusal arrives as a UsageError, whose message must name the fault in one short
 * line. The later tests build an argv, run the program in this process through runMain and capture
 * its stderr. They work in temporary folders named after the process id, which they remove
 * themselves, and the data folder tests need TINTARA_TEST_DATA to point at the test data.
 */
#include "shell/CommandLine.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "HostileFiles.h"
#include "base/FileReader.h"
#include "shell/Main.h"

namespace tintara {
namespace {

// Lets a test write its words as a braced list. Unlike the argv given to runMain, the list has no
// program name in front.
Options parse(std::vector<std::string> args) { return parseCommandLine(args); }

TEST(CommandLine, ReadsEveryOption) {
  Options o = parse({"--size", "720x1280", "--headless", "--script", "s.txt", "--data-dir", "/tmp/d",
                     "--res", "r", "--seed", "42", "--debug", "--fixed-step"});
  EXPECT_EQ(o.width, 720);
  EXPECT_EQ(o.height, 1280);
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.scriptPath, "s.txt");
  EXPECT_EQ(o.dataDir, "/tmp/d");
  EXPECT_EQ(o.resDir, "r");
  EXPECT_EQ(o.seed, 42u);
  EXPECT_TRUE(o.debug);
  EXPECT_TRUE(o.fixedStep);
  // No value at all, so a size left out can be told from any size given.
  EXPECT_FALSE(parse({}).width.has_value());
  EXPECT_FALSE(parse({}).fixedStep);
  EXPECT_TRUE(parse({"--help"}).help);
  EXPECT_TRUE(parse({"--version"}).version);
}

TEST(CommandLine, BadOptionsNameTheCulprit) {
  struct Case {
    std::vector<std::string> args;
    std::string mentions;
  };
  // The long option is 2 dashes and 100000 letters, hence 100002 bytes; its quoted 80 characters
  // are the dashes and 78 letters. 0x100 is a width of 0 by 100, and 99999999999 is all digits but
  // more than 32 bits hold.
  const Case cases[] = {
      {{"--bogus"}, "--bogus"},
      {{"--size"}, "--size"},
      {{"--size", "720"}, "720"},
      {{"--size", "0x100"}, "0x100"},
      {{"--size", "720x1280x3"}, "720x1280x3"},
      {{"--size", "-720x1280"}, "-720x1280"},
      {{"--seed", "abc"}, "abc"},
      {{"--seed", "99999999999"}, "99999999999"},
      {{"--renderer", "gl"}, "gl"},
      {{"--renderer"}, "--renderer"},
      {{"--script"}, "--script"},
      {{"--headless"}, "--headless"},
      // An empty value would silently mean the default.
      {{"--data-dir", ""}, "--data-dir needs a value, not an empty one"},
      {{"--res", ""}, "--res needs a value, not an empty one"},
      {{"--script", ""}, "--script needs a value, not an empty one"},
      {{"--size", ""}, "--size needs a value"},
      {{"--seed", ""}, "--seed needs a value"},
      // What is quoted is cut to 80 characters.
      {{"--" + std::string(100000, 'x')}, "'--" + std::string(78, 'x') + "...' (100002 bytes)"},
      {{"--size", std::string(5000, '9')}, "(5000 bytes)"},
      // Control characters stand escaped: the error stays one line.
      {{"--seed", "7\n"}, "bad --seed '7\\n'"},
      {{"--play", "classic\x1b[2J"}, "'classic\\x1b[2J'"},
      {{"--renderer", "soft\tware"}, "'soft\\tware'"},
      // What the run plays is said once.
      {{"--replay", "a.replay", "--play", "super"}, "one at a time"},
      {{"--replay", "a.replay", "--autoplay"}, "one at a time"},
      {{"--autoplay", "--verify", "a.replay"}, "one at a time"},
      {{"--export", "a", "--import", "b"}, "one at a time"},
      {{"--replay"}, "--replay needs a value"},
      {{"--headless", "--replay", "a.replay"}, "--headless needs --script"},
      // The window's demo plays on until stopped.
      {{"--autoplay", "--games", "3"}, "--games counts the games of --headless --autoplay"},
      {{"--headless", "--script", "s.txt", "--autoplay", "--games", "3"}, "--games counts"},
  };
  for (const auto& c : cases) {
    try {
      parse(c.args);
      ADD_FAILURE() << "accepted " << c.args[0];
    } catch (const UsageError& e) {
      // The message is cut in the report, so that a quote gone wrong does not print 100 KB.
      EXPECT_NE(e.message.find(c.mentions), std::string::npos) << e.message.substr(0, 300);
      EXPECT_EQ(e.message.find('\n'), std::string::npos) << "one line: " << e.message.substr(0, 300);
      // Holds even for the 100002-byte option, because what is quoted is cut.
      EXPECT_LT(e.message.size(), 200u);
    }
  }
}

TEST(CommandLine, ReplayAndTheDemoRunInTheWindowOrWithAScript) {
  EXPECT_EQ(parse({"--replay", "a.replay"}).replayPath, "a.replay");
  EXPECT_EQ(parse({"--headless", "--script", "s.txt", "--replay", "a.replay"}).replayPath, "a.replay");
  const Options demo = parse({"--autoplay", "--mode", "frozen", "--seed", "9"});
  EXPECT_TRUE(demo.autoplay);
  EXPECT_FALSE(demo.headless);
  EXPECT_EQ(demo.autoplayMode, "frozen");
  EXPECT_TRUE(parse({"--headless", "--script", "s.txt", "--autoplay"}).autoplay);
  // Here --headless does without --script, and --games sets how many games are played; with a
  // script or in the window the same option is refused, as the table above shows.
  EXPECT_EQ(parse({"--headless", "--autoplay", "--games", "5"}).games, 5);
}

TEST(CommandLine, RendererIsSoftwareAcceleratedOrLeftToTheEngine) {
  EXPECT_EQ(parse({"--renderer", "software"}).renderer, "software");
  EXPECT_EQ(parse({"--renderer", "accelerated"}).renderer, "accelerated");
  EXPECT_EQ(parse({}).renderer, "");
}

TEST(CommandLine, PlayTakesOneOfTheThreeModes) {
  for (const char* mode : {"classic", "super", "frozen"}) EXPECT_EQ(parse({"--play", mode}).playMode, mode);
  EXPECT_EQ(parse({}).playMode, "");
  // Modes are matched by case, so "Classic" is no mode. The first list spells out its type because
  // the bare braces after it give the loop nothing to deduce from.
  for (std::vector<std::string> bad : {std::vector<std::string>{"--play"}, {"--play", "Classic"}, {"--play", ""}}) {
    EXPECT_THROW(parse(bad), UsageError) << (bad.size() > 1 ? bad[1] : "no value");
  }
}

TEST(Script, ParsesEveryCommand) {
  auto lines = parseScript(
      "# a comment\n"
      "wait 500\n"
      "\n"
      "tap 320 480\n"
      "drag 10 20 30 40 250\r\n"
      "key back\n"
      "screenshot out/menu.png\n"
      "dump state.json\n"
      "quit\n",
      "s.txt");
  // Nine lines give seven commands: the comment and the blank line produce none.
  ASSERT_EQ(lines.size(), 7u);
  // Numbers count from 1 and include skipped lines, so that an error points at the line an editor
  // shows.
  EXPECT_EQ(lines[0].number, 2);
  // std::get throws if the command is of another kind, so this checks the kind as well as the
  // value.
  EXPECT_DOUBLE_EQ(std::get<script::Wait>(lines[0].command).ms, 500);
  EXPECT_DOUBLE_EQ(std::get<script::Tap>(lines[1].command).y, 480);
  auto d = std::get<script::Drag>(lines[2].command);
  EXPECT_DOUBLE_EQ(d.x2, 30);
  // Its line ends in \r\n; the carriage return must not cling to the last number.
  EXPECT_DOUBLE_EQ(d.ms, 250);
  EXPECT_EQ(std::get<script::Key>(lines[3].command).name, "back");
  EXPECT_EQ(std::get<script::Screenshot>(lines[4].command).path, "out/menu.png");
  EXPECT_EQ(std::get<script::Dump>(lines[5].command).path, "state.json");
  EXPECT_TRUE(std::holds_alternative<script::Quit>(lines[6].command));
}

TEST(Script, BadLinesNameFileAndLine) {
  const char* bad[] = {
      "jump 3",        "wait",          "wait -5",          "wait 1e999", "tap 1",
      "tap a b",       "drag 1 2 3 4",  "drag 1 2 3 4 -1",  "key home",   "screenshot x.jpg",
      "screenshot",    "dump out.png",  "quit now",         "wait 10ms",
      // Longer than an hour of frames: the run would outlast anyone watching it.
      "wait 3600001",  "wait 99999999999999999999",       "drag 1 2 3 4 10000000000",
  };
  for (const char* line : bad) {
    try {
      parseScript(std::string("wait 1\n") + line + "\n", "play.txt");
      ADD_FAILURE() << "accepted " << line;
    } catch (const UsageError& e) {
      EXPECT_EQ(e.message.rfind("play.txt:2: ", 0), 0u) << e.message;
      EXPECT_NE(e.message.find(line), std::string::npos) << e.message;
    }
  }
}

TEST(Script, AnHourIsTheLongestWait) {
  // 60 x 60 x 1000 ms; the limit itself is allowed, while 3600001 is refused above.
  const auto lines = parseScript("wait 3600000\ndrag 1 2 3 4 3600000\n", "play.txt");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(std::get<script::Wait>(lines[0].command).ms, 3600000.0);
}

// A long bad line is quoted in part, once for the word at fault and once for the line.
TEST(Script, LongBadLinesAreQuotedInPart) {
  // 50 x 2^20 = 52428800 bytes, the size the messages must give though they show only 80 letters.
  const std::string word(50 << 20, 'x');
  const struct {
    std::string line;
    // The beginning only, as the line quoted after it is cut. In the third case the count of words
    // is what fails, so the long word is quoted just with its line.
    std::string start;
  } cases[] = {
      {"tap 1 " + word, "s.txt:1: not a number '" + std::string(80, 'x') + "...' (52428800 bytes): 'tap 1 "},
      {word, "s.txt:1: unknown command '" + std::string(80, 'x') + "...' (52428800 bytes): '"},
      {"wait 1 " + word, "s.txt:1: 'wait' takes 1 number(s): 'wait 1 "},
  };
  for (const auto& c : cases) {
    try {
      parseScript(c.line, "s.txt");
      ADD_FAILURE() << "accepted";
    } catch (const UsageError& e) {
      EXPECT_EQ(e.message.rfind(c.start, 0), 0u) << e.message.substr(0, 300);
      EXPECT_LT(e.message.size(), 300u);
    }
  }
}

// The binary reads its script through the bounded reader: a refused file is a usage error
// that names it, at once; a good one gets as far as the resource folder.
TEST(ScriptFile, HostileScriptsAreRefusedAtOnce) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("tintara-script-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path script = dir / "play.txt";
  // Not created by the test. A script that is read in full gets past the reader and stops here
  // instead, which shows that the read succeeded.
  const std::string noRes = (dir / "no-res").string();
  struct Expect {
    test::Hostile kind;
    const char* says;
  };
  // 4 MB is 4194304 bytes: a file of just that size is read, and one byte more is refused. A link
  // to a regular file is followed.
  const Expect expected[] = {
      {test::Hostile::DevZero, ": not a regular file (a character device)"},
      {test::Hostile::Fifo, ": not a regular file (a FIFO)"},
      {test::Hostile::Directory, ": not a regular file (a directory)"},
      {test::Hostile::DanglingLink, ": a link to nothing"},
      {test::Hostile::LinkToRegular, "tintara: no resource folder"},
      {test::Hostile::OverLimit, ": 4194305 bytes, over the 4 MB limit for a script"},
      {test::Hostile::AtLimit, "tintara: no resource folder"},
  };
  for (const auto& c : test::hostileCases()) {
    SCOPED_TRACE(c.what);
    test::makeHostile(c.kind, script, "wait 1\nquit\n", engine::kScriptFileLimit);
    std::vector<std::string> args = {"tintara", "--headless", "--res", noRes, "--script", script.string()};
    std::vector<char*> argv;
    // The pointers lead into `args`, which must not change from here until runMain returns.
    for (auto& a : args) argv.push_back(a.data());
    testing::internal::CaptureStderr();
    const int status = runMain(static_cast<int>(argv.size()), argv.data());
    const std::string err = testing::internal::GetCapturedStderr();
    // A refused script and a missing resource folder both exit with 2, so only the text on stderr
    // tells them apart.
    EXPECT_EQ(status, 2);
    for (const auto& e : expected) {
      if (e.kind != c.kind) continue;
      EXPECT_NE(err.find(e.says), std::string::npos) << err;
      // For a refused script the whole of stderr is compared, so any extra line fails.
      if (!c.readable) {
        EXPECT_EQ(err, "tintara: cannot read script " + script.string() + e.says + "\n");
      }
    }
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
}

// Saving into a folder that cannot be used is said once on stderr whether or not the log
// is on, and the game still starts.
TEST(DataDir, AnUnusableFolderIsSaidOnceAndTheGameRuns) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("tintara-datadir-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // A regular file stands where the data folder should be, so creating the folder fails with "Not
  // a directory".
  std::ofstream(dir / "file") << "x";
  std::ofstream(dir / "play.txt") << "wait 10\nquit\n";
  const std::string res = (fs::path(std::getenv("TINTARA_TEST_DATA")) / "ui/res").string();
  for (const bool debug : {false, true}) {
    SCOPED_TRACE(debug ? "--debug" : "quiet");
    std::vector<std::string> args = {"tintara",    "--headless", "--res", res, "--script", (dir / "play.txt").string(),
                                     "--data-dir", (dir / "file").string()};
    // Added before the pointers are taken, since push_back may move the strings.
    if (debug) args.push_back("--debug");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    testing::internal::CaptureStderr();
    const int status = runMain(static_cast<int>(argv.size()), argv.data());
    const std::string err = testing::internal::GetCapturedStderr();
    // 2 is what the refused scripts above return; a bad data folder must not end the run that way.
    EXPECT_NE(status, 2) << err;
    const std::string warning = "tintara: warning: saved games and settings cannot be kept in '" +
                                (dir / "file").string() + "': cannot create it: Not a directory\n";
    EXPECT_NE(err.find(warning), std::string::npos) << err;
    // The first and the last find agree only if the path occurs once.
    EXPECT_EQ(err.find((dir / "file").string()), err.rfind((dir / "file").string())) << "named once: " << err;
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
}

// A start sweeps the documents folder of old temporary files of killed writes.
TEST(DataDir, AStartSweepsOldLeftovers) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("tintara-sweep-" + std::to_string(::getpid()));
  fs::create_directories(dir / "data");
  std::ofstream(dir / "play.txt") << "wait 10\nquit\n";
  std::ofstream(dir / "data" / ".classic.save.Ab12Cd") << "left over";
  std::ofstream(dir / "data" / ".super.save.Ef34Gh") << "being written";
  // Five minutes back makes this one old enough to sweep; the other keeps its fresh time and must
  // stay.
  fs::last_write_time(dir / "data" / ".classic.save.Ab12Cd", fs::file_time_type::clock::now() - std::chrono::minutes(5));
  const std::string res = (fs::path(std::getenv("TINTARA_TEST_DATA")) / "ui/res").string();
  std::vector<std::string> args = {"tintara",    "--headless", "--res", res, "--script", (dir / "play.txt").string(),
                                   "--data-dir", (dir / "data").string()};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  testing::internal::CaptureStderr();
  runMain(static_cast<int>(argv.size()), argv.data());
  testing::internal::GetCapturedStderr();
  EXPECT_FALSE(fs::exists(dir / "data" / ".classic.save.Ab12Cd"));
  EXPECT_TRUE(fs::exists(dir / "data" / ".super.save.Ef34Gh")) << "too young: another copy may be writing it";
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
}  // namespace tintara
