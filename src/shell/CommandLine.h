#pragma once
// The options of the tintara binary and the scripts that drive it.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tintara {

struct Options {
  std::optional<int> width;   // --size WxH; absent: fitted to the display
  std::optional<int> height;
  bool headless = false;
  std::string scriptPath;
  std::string dataDir;        // empty: the user's preference folder
  std::string resDir;         // empty: res/ next to the binary
  std::optional<std::uint32_t> seed;
  std::string renderer;  // --renderer software|accelerated; empty: chosen by the engine
  bool debug = false;
  bool fixedStep = false;     // --fixed-step: a window's frames move the clock by one frame each
  std::string playMode;       // --play MODE: straight into a game of that mode; empty: the menu
  std::string verifyPath;      // --verify FILE: check a replay on the model and exit
  std::string replayPath;      // --replay FILE: watch a replay in the game scene
  bool autoplay = false;       // --autoplay: the bot's demo (headless without a script: on the model alone)
  std::optional<int> games;    // --games N
  std::string autoplayMode;    // --mode M; empty: each mode in turn
  std::string exportPath;      // --export FILE: the player's data into one archive
  std::string importPath;      // --import FILE: an archive's data in place of the current
  bool help = false;
  bool version = false;
};

// Thrown for a bad option or script line; main prints what() and exits with 2.
struct UsageError {
  std::string message;
};

Options parseCommandLine(const std::vector<std::string>& args);
std::string usageText();

namespace script {
struct Wait { double ms; };
struct Tap { double x, y; };
struct Drag { double x1, y1, x2, y2, ms; };
struct Key { std::string name; };  // "back" for "escape"
struct Pad { std::string button; };  // "a", "left", ...; "added" / "removed" plug one in or out
struct Screenshot { std::string path; };
// A wait or a drag steps frames on the manual clock: an hour of game time is
// about 216,000 frames, more than any script needs, and a bound on the run.
inline constexpr double kMaxWaitMs = 3600.0 * 1000.0;
struct Dump { std::string path; };
struct Quit {};
using Command = std::variant<Wait, Tap, Drag, Key, Pad, Screenshot, Dump, Quit>;
struct Line {
  int number;
  Command command;
};
}  // namespace script

// Parses a whole script; a bad line throws UsageError naming the file and line.
std::vector<script::Line> parseScript(const std::string& text, const std::string& fileName);

}  // namespace tintara
