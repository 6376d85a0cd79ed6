// Scripts press keys and controller buttons: `key NAME` and `pad BUTTON`
// lines, and dumps that name the focused button and the highlighted cell.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "shell/CommandLine.h"
#include "shell/ControlsFixture.h"

namespace tintara {
namespace {

using controlstest::ControlsGame;

// Each line is parsed on its own and the command it yields is compared first by kind, then by
// name. "key escape" is expected to come out as the key "back", so both spellings reach the game
// as one key.
TEST(ScriptKeys, KeyAndPadLinesNameWhatTheyPress) {
  struct Case {
    const char* line;
    script::Command expected;
  };
  const Case cases[] = {
      {"key left", script::Key{"left"}},   {"key right", script::Key{"right"}}, {"key space", script::Key{"space"}},
      {"key enter", script::Key{"enter"}}, {"key tab", script::Key{"tab"}},     {"key b", script::Key{"b"}},
      {"key p", script::Key{"p"}},         {"key f11", script::Key{"f11"}},     {"key back", script::Key{"back"}},
      {"key escape", script::Key{"back"}}, {"key pagedown", script::Key{"pagedown"}},
      {"pad a", script::Pad{"a"}},         {"pad left", script::Pad{"left"}},   {"pad start", script::Pad{"start"}},
      {"pad removed", script::Pad{"removed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const auto lines = parseScript(c.line, "s.script");
    ASSERT_EQ(lines.size(), 1u);
    if (auto* key = std::get_if<script::Key>(&lines[0].command)) {
      ASSERT_TRUE(std::holds_alternative<script::Key>(c.expected));
      EXPECT_EQ(key->name, std::get<script::Key>(c.expected).name);
    } else if (auto* pad = std::get_if<script::Pad>(&lines[0].command)) {
      ASSERT_TRUE(std::holds_alternative<script::Pad>(c.expected));
      EXPECT_EQ(pad->button, std::get<script::Pad>(c.expected).button);
    } else {
      ADD_FAILURE() << "neither a key nor a pad line";
    }
  }
}

TEST(ScriptKeys, UnknownKeysAndButtonsAreRefusedWithTheirLine) {
  // The refusals cover a missing name, one name too many, an unknown name, a name in the wrong
  // case ("LEFT", though "left" is accepted) and a button spelled with a prefix ("pad_a", though
  // "a" is accepted).
  for (const char* line : {"key", "key left right", "key q", "key LEFT", "pad", "pad z", "pad a b", "pad pad_a"}) {
    SCOPED_TRACE(line);
    try {
      // The bad line comes second, after a valid wait, so "s.script:2" in the message shows that
      // lines count from 1 and that the error names the failing line, not just the file.
      parseScript(std::string("wait 1\n") + line + "\n", "s.script");
      ADD_FAILURE() << "accepted";
    } catch (const UsageError& e) {
      EXPECT_NE(e.message.find("s.script:2"), std::string::npos) << e.message;
      EXPECT_EQ(e.message.find('\n'), std::string::npos) << e.message;
    }
  }
}

TEST(ScriptKeys, AScriptPlaysWithKeysAndPadAndDumpsTheFocusAndTheHighlight) {
  ControlsGame game;
  game.saveGame("super", {"rgbopgx", "boPgr.o"});
  auto s = game.play("super");
  ASSERT_TRUE(s && s->playing());
  // The process id in the folder name keeps test processes running side by side from overwriting
  // each other's dumps.
  const auto dir = std::filesystem::temp_directory_path() / ("tintara-keys-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The order matters: the first dump is taken while the highlight is lit, before the escape that
  // drops it, and the second after the pad has paused the game and moved the focus.
  const std::string text = "key right\n"
                           "key space\n"
                           "wait 700\n"
                           "key b\n"
                           "dump " + (dir / "lit.json").string() + "\n"
                           "key escape\n"
                           "pad start\n"
                           "wait 700\n"
                           "pad down\n"
                           "dump " + (dir / "paused.json").string() + "\n";
  // Counted before the runner plays its first line, so the one extra cell found later can only
  // come from the script's shot.
  const int cells = game.cellCount();
  ScriptRunner runner(game.h().engine(), parseScript(text, "k.script"), "k.script");
  // The runner sees the clock before each frame is advanced. The cap of 200 frames turns a script
  // that never ends into a failed assertion below instead of a hang.
  for (int frame = 0; frame < 200 && !runner.finished(); ++frame) {
    runner.onFrame(game.h().now());
    game.h().frames(1);
  }
  ASSERT_TRUE(runner.finished());
  ASSERT_TRUE(runner.error().empty()) << runner.error();
  auto read = [&](const char* name) {
    std::ifstream in(dir / name);
    return engine::Json::parse(in);
  };
  const auto lit = read("lit.json");
  EXPECT_EQ(lit["highlight"], engine::Json({{"row", 1}, {"column", 7}}));
  EXPECT_EQ(lit["focus"], nullptr) << "in play nothing has the focus";
  EXPECT_EQ(game.cellCount(), cells + 1) << "the shot went in";
  const auto paused = read("paused.json");
  EXPECT_EQ(paused["popups"], engine::Json::array({"MenuIngame"}));
  EXPECT_EQ(paused["focus"], "btnMainmenu");
  EXPECT_EQ(paused["highlight"], nullptr) << "the escape dropped it";
  EXPECT_FALSE(paused["pauseReason"].is_null());
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tintara
