/*
 * Holds the command-line and script help as constant data, with no parsing or printing of its own.
 * One table describes the options and another the script lines, while two plain name lists supply
 * the words that the key and pad lines accept. The texts point at one another: the script option
 * speaks of "the lines below" and the key and pad lines of "the names below", so output has to run
 * options, script lines, then names for the wording to hold.
 */
#pragma once
// The options and script lines as the player reads them: --help prints these
// tables and the manual page (tintara.6) is made from them at build time, so
// the two cannot disagree. Header only: the page's generator builds from it
// alone.
#include "base/UsageTable.h"

namespace tintara::usage {

using Option = UsageOption;

// Each row gives the option, a second spelling, the placeholder for its value and the description.
// A null second field means there is no other spelling, and a null third means the option takes no
// value: --seed shows N, --debug shows nothing. Long descriptions are adjacent literals joined
// without a separator, so the space before each break must stay or two words run together.
inline constexpr Option kOptions[] = {
    {"--size", nullptr, "WxH", "content size in pixels (default: fitted to the display, portrait)"},
    {"--headless", nullptr, nullptr, "no window and no audio device; a manual clock driven by the script"},
    {"--script", nullptr, "FILE", "drive the game from a script of the lines below"},
    {"--data-dir", nullptr, "DIR", "where saved games and settings live (default: the user's preference folder)"},
    {"--res", nullptr, "DIR",
     "the generated resources (default: res/ next to the binary, else ../share/tintara from it)"},
    {"--seed", nullptr, "N", "seed of the random generator, 0 to 4294967295"},
    {"--renderer", nullptr, "R", "software or accelerated (default: software where GL runs on the processor)"},
    {"--play", nullptr, "MODE", "start a game of that mode at once: classic, super or frozen"},
    {"--debug", nullptr, nullptr, "keep log output on"},
    {"--fixed-step", nullptr, nullptr,
     "in a window, each frame moves the game's time by one frame, however long it took: a script "
     "then runs as with --headless"},
    {"--verify", nullptr, "FILE",
     "check a replay on the rules alone: exit 0 when it reaches its score, 1 when not, 2 when the file is refused"},
    {"--replay", nullptr, "FILE",
     "watch a replay in the game, then the main menu; keys 1, 2 and 4 (or the shoulder buttons) play it at "
     "1x, 2x and 4x; exit 2 when the file is refused, as with --verify"},
    {"--autoplay", nullptr, nullptr,
     "the bot's demo, each mode in turn until a key or a touch ends it (with --headless and no --script: on "
     "the rules alone, one line a game)"},
    {"--games", nullptr, "N", "with --headless --autoplay, how many games (default 3)"},
    {"--mode", nullptr, "MODE", "with --autoplay, only that mode (the demo: the first; default: each in turn)"},
    {"--export", nullptr, "FILE", "write saved games, settings, scores, statistics and replays to one file"},
    {"--import", nullptr, "FILE", "replace them with an exported file's, all or nothing (a backup is kept)"},
    {"--help", "-h", nullptr, "this text"},
    {"--version", nullptr, nullptr, "the version"},
};

// Both pointers refer to string literals, which last for the whole run, so nothing here is owned
// or freed.
struct ScriptLine {
  const char* syntax;  // "tap X Y"
  const char* text;
};

// The keys a script presses; "escape" is the back key, as on the keyboard.
inline constexpr const char* kScriptKeys[] = {"left", "right", "up", "down", "a", "d", "space", "enter",
                                              "tab", "b", "p", "back", "escape", "pageup", "pagedown", "f11",
                                              "wheelup", "wheeldown", "1", "2", "4"};
// Controller buttons, and "added" / "removed" for plugging one in or out.
inline constexpr const char* kScriptPadButtons[] = {"a", "b", "x", "y", "start", "back",
                                                    "left", "right", "up", "down", "leftshoulder",
                                                    "rightshoulder", "added", "removed"};

// In the syntax the lower-case first word is typed as it stands and the capitals are placeholders.
// For example, "drag 10 20 110 20 500" moves the touch 100 pixels to the right in half a second.
inline constexpr ScriptLine kScriptLines[] = {
    {"wait MS", "let MS milliseconds of game time pass"},
    {"tap X Y", "touch and release the point X, Y (content pixels)"},
    {"drag X1 Y1 X2 Y2 MS", "touch X1, Y1, move to X2, Y2 over MS milliseconds and release"},
    {"key NAME", "press and release a key (the names below)"},
    {"pad BUTTON", "press and release a controller button, or plug one in or out (the names below)"},
    {"screenshot FILE.png", "write the screen as a picture"},
    {"dump FILE.json", "write what is on the screen as JSON: scene, popups, buttons and the scene's state"},
    {"quit", "end the run"},
};

// A single string without a line break at its end, so whoever prints it has to add one.
inline constexpr const char* kScriptNotes =
    "Blank lines and lines starting with # are ignored. A bad option or script line gets a "
    "one-line error and exit status 2.";

}  // namespace tintara::usage
