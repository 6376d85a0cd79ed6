#include "shell/CommandLine.h"

#include <gtest/gtest.h>

namespace tintara {
namespace {

Options parse(std::vector<std::string> args) { return parseCommandLine(args); }

TEST(CommandLine, ReadsEveryOption) {
  Options o = parse({"--size", "720x1280", "--headless", "--script", "s.txt", "--data-dir", "/tmp/d",
                     "--res", "r", "--seed", "42", "--debug"});
  EXPECT_EQ(o.width, 720);
  EXPECT_EQ(o.height, 1280);
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.scriptPath, "s.txt");
  EXPECT_EQ(o.dataDir, "/tmp/d");
  EXPECT_EQ(o.resDir, "r");
  EXPECT_EQ(o.seed, 42u);
  EXPECT_TRUE(o.debug);
  EXPECT_FALSE(parse({}).width.has_value());
  EXPECT_TRUE(parse({"--help"}).help);
  EXPECT_TRUE(parse({"--version"}).version);
}

TEST(CommandLine, BadOptionsNameTheCulprit) {
  struct Case {
    std::vector<std::string> args;
    std::string mentions;
  };
  const Case cases[] = {
      {{"--bogus"}, "--bogus"},
      {{"--size"}, "--size"},
      {{"--size", "720"}, "720"},
      {{"--size", "0x100"}, "0x100"},
      {{"--size", "720x1280x3"}, "720x1280x3"},
      {{"--size", "-720x1280"}, "-720x1280"},
      {{"--seed", "abc"}, "abc"},
      {{"--seed", "99999999999"}, "99999999999"},
      {{"--script"}, "--script"},
      {{"--headless"}, "--headless"},
  };
  for (const auto& c : cases) {
    try {
      parse(c.args);
      ADD_FAILURE() << "accepted " << c.args[0];
    } catch (const UsageError& e) {
      EXPECT_NE(e.message.find(c.mentions), std::string::npos) << e.message;
      EXPECT_EQ(e.message.find('\n'), std::string::npos) << "one line: " << e.message;
    }
  }
}

TEST(CommandLine, PlayTakesOneOfTheThreeModes) {
  for (const char* mode : {"classic", "super", "frozen"}) EXPECT_EQ(parse({"--play", mode}).playMode, mode);
  EXPECT_EQ(parse({}).playMode, "");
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
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0].number, 2);
  EXPECT_DOUBLE_EQ(std::get<script::Wait>(lines[0].command).ms, 500);
  EXPECT_DOUBLE_EQ(std::get<script::Tap>(lines[1].command).y, 480);
  auto d = std::get<script::Drag>(lines[2].command);
  EXPECT_DOUBLE_EQ(d.x2, 30);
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

}  // namespace
}  // namespace tintara
