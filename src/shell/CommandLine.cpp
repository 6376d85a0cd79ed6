/*
 * Turns the program's arguments into Options and a script's text into numbered commands, and lays
 * out the help. Both parsers throw UsageError at the first thing they can't accept, so a caller
 * gets a complete result or none. Numbers go through two strict helpers that must use up the whole
 * text. Options are read in one pass, and the rules about which of them go together are checked
 * once that pass is over.
 */
#include "shell/CommandLine.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#ifdef __EMSCRIPTEN__
#include <cctype>
#include <cerrno>
#include <cstdlib>
#endif
#include <sstream>

#include "base/FileReader.h"
#include "base/UsageText.h"
#include "persistence/GameDataManager.h"
#include "shell/Usage.h"

namespace tintara {
namespace {

// A number must fill the whole text, so "12px" fails. The isfinite test refuses "inf" and "nan",
// which the library calls themselves accept.
bool parseNumber(const std::string& text, double& out) {
  if (text.empty()) return false;
  const char* begin = text.data();
  const char* end = begin + text.size();
#ifdef __EMSCRIPTEN__
  // The browser's C++ library has no from_chars for double; strtod in the "C"
  // locale reads the same decimal forms once what from_chars refuses is refused
  // here: leading space or '+', and hexadecimal.
  if (std::isspace(static_cast<unsigned char>(text[0])) || text[0] == '+') return false;
  if (text.find_first_of("xXpP") != std::string::npos) return false;
  char* stop = nullptr;
  // strtod sets errno on a range error but never clears it, so a value left by an earlier call
  // would fail a good number.
  errno = 0;
  out = std::strtod(begin, &stop);
  return errno == 0 && stop == end && std::isfinite(out);
#else
  auto [ptr, ec] = std::from_chars(begin, end, out);
  return ec == std::errc() && ptr == end && std::isfinite(out);
#endif
}

// Both bounds are inclusive. A number too large for long long fails through ec, but one that is
// merely out of range is already in out when this returns false, so out counts only after true.
bool parseWhole(const std::string& text, long long lo, long long hi, long long& out) {
  if (text.empty()) return false;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && ptr == text.data() + text.size() && out >= lo && out <= hi;
}

using engine::quoteText;

// Moves i onto the value, so the caller's loop steps past it and does not read it as an option.
// The next argument is taken as it stands: "--script --headless" names a script file "--headless".
std::string needValue(const std::vector<std::string>& args, std::size_t& i) {
  if (i + 1 >= args.size()) throw UsageError{"tintara: option " + args[i] + " needs a value"};
  // An empty value would silently mean the default.
  if (args[i + 1].empty()) throw UsageError{"tintara: option " + args[i] + " needs a value, not an empty one"};
  return args[++i];
}

}  // namespace

Options parseCommandLine(const std::vector<std::string>& args) {
  Options o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--size") {
      std::string v = needValue(args, i);
      auto x = v.find('x');
      long long w = 0, h = 0;
      // "720x1280" splits at the first x into 720 and 1280. In "720x1280x2" the second half is
      // "1280x2", which parseWhole refuses.
      if (x == std::string::npos || !parseWhole(v.substr(0, x), 16, 16384, w) ||
          !parseWhole(v.substr(x + 1), 16, 16384, h)) {
        throw UsageError{"tintara: bad --size " + quoteText(v) + " (expected WxH, e.g. 720x1280)"};
      }
      o.width = static_cast<int>(w);
      o.height = static_cast<int>(h);
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--script") {
      o.scriptPath = needValue(args, i);
    } else if (a == "--data-dir") {
      o.dataDir = needValue(args, i);
    } else if (a == "--res") {
      o.resDir = needValue(args, i);
    } else if (a == "--seed") {
      std::string v = needValue(args, i);
      long long s = 0;
      // The upper bound is the largest 32-bit value, so the cast below loses nothing. 0 is a seed
      // like the others; the optional tells it apart from no seed.
      if (!parseWhole(v, 0, 0xFFFFFFFFLL, s)) throw UsageError{"tintara: bad --seed " + quoteText(v) + " (expected 0 to 4294967295)"};
      o.seed = static_cast<std::uint32_t>(s);
    } else if (a == "--renderer") {
      o.renderer = needValue(args, i);
      if (o.renderer != "software" && o.renderer != "accelerated")
        throw UsageError{"tintara: bad --renderer " + quoteText(o.renderer) + " (expected software or accelerated)"};
    } else if (a == "--play") {
      o.playMode = needValue(args, i);
      if (!isGameMode(o.playMode)) throw UsageError{"tintara: bad --play " + quoteText(o.playMode) + " (expected classic, super or frozen)"};
    } else if (a == "--verify") {
      o.verifyPath = needValue(args, i);
    } else if (a == "--replay") {
      o.replayPath = needValue(args, i);
    } else if (a == "--export") {
      o.exportPath = needValue(args, i);
    } else if (a == "--import") {
      o.importPath = needValue(args, i);
    } else if (a == "--autoplay") {
      o.autoplay = true;
    } else if (a == "--games") {
      std::string v = needValue(args, i);
      long long n = 0;
      if (!parseWhole(v, 1, 10'000'000, n)) throw UsageError{"tintara: bad --games " + quoteText(v) + " (expected 1 to 10000000)"};
      o.games = static_cast<int>(n);
    } else if (a == "--mode") {
      o.autoplayMode = needValue(args, i);
      if (!isGameMode(o.autoplayMode)) throw UsageError{"tintara: bad --mode " + quoteText(o.autoplayMode) + " (expected classic, super or frozen)"};
    } else if (a == "--debug") {
      o.debug = true;
    } else if (a == "--fixed-step") {
      o.fixedStep = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else {
      throw UsageError{"tintara: unknown option " + quoteText(a) + " (see --help)"};
    }
  }
  // Each of these decides what the run plays; two of them would leave one unsaid.
  const int plays = !o.playMode.empty() + !o.replayPath.empty() + o.autoplay + !o.verifyPath.empty() +
                    !o.exportPath.empty() + !o.importPath.empty();
  // Each term is 0 or 1, so --play classic with --autoplay makes 2 and is refused. The same option
  // given twice counts once, and its last value stands.
  if (plays > 1) {
    throw UsageError{"tintara: --play, --replay, --autoplay, --verify, --export and --import go one at a time"};
  }
  // o.games asks whether a count was given, not what it is. As the loop is over, "--mode classic
  // --autoplay" and the reverse order both pass.
  if ((o.games || !o.autoplayMode.empty()) && !o.autoplay) {
    throw UsageError{"tintara: --games and --mode go with --autoplay"};
  }
  if (o.games && !(o.headless && o.scriptPath.empty())) {
    throw UsageError{"tintara: --games counts the games of --headless --autoplay (the demo plays on until stopped)"};
  }
  // --play and --replay are not among the exceptions: they start a game but don't drive it, so
  // "--headless --play classic" still needs a script.
  if (o.headless && o.scriptPath.empty() && !o.help && !o.version && !o.autoplay && o.verifyPath.empty() &&
      o.exportPath.empty() && o.importPath.empty()) {
    throw UsageError{"tintara: --headless needs --script FILE (nothing would drive the game)"};
  }
  return o;
}

namespace {

// The layout of --help, shared with the scores server.
constexpr auto wrapped = &wrappedText;
constexpr auto column = &usageColumn;

// Taking the array by reference lets N follow from the table, so a longer table needs no change
// here.
template <std::size_t N>
std::string joined(const char* const (&words)[N]) {
  std::string out;
  for (const char* w : words) out += (out.empty() ? "" : ", ") + std::string(w);
  return out;
}

}  // namespace

std::string usageText() {
  constexpr std::size_t kIndent = 24, kWidth = 79;
  std::string out = "usage: tintara [options]\n";
  out += optionLines(usage::kOptions, kIndent, kWidth);
  out += "script lines:\n";
  for (const usage::ScriptLine& l : usage::kScriptLines)
    out += column(std::string("  ") + l.syntax, kIndent) + wrapped(l.text, kIndent, kWidth);
  // These names come from the same table that scriptKeyName searches, so the help can't list a key
  // that a script then refuses.
  out += wrapped("keys: " + joined(usage::kScriptKeys) + " (escape is back)", 2, kWidth);
  out += wrapped("controller: " + joined(usage::kScriptPadButtons), 2, kWidth);
  out += wrapped(usage::kScriptNotes, 0, kWidth);
  return out;
}

namespace {

using usage::kScriptKeys;
using usage::kScriptPadButtons;

// The result points into static storage and stays valid after the return, as long as names is not
// changed once filled. "escape" is mapped before the search, so it needs no entry in the table.
// Null means an unknown key.
const std::string* scriptKeyName(const std::string& word) {
  static const std::string back = "back";
  static std::vector<std::string> names(std::begin(kScriptKeys), std::end(kScriptKeys));
  if (word == "escape") return &back;
  auto it = std::find(names.begin(), names.end(), word);
  return it == names.end() ? nullptr : &*it;
}

}  // namespace

std::vector<script::Line> parseScript(const std::string& text, const std::string& fileName) {
  std::vector<script::Line> lines;
  std::istringstream in(text);
  std::string raw;
  int number = 0;
  while (std::getline(in, raw)) {
    ++number;
    // The word split would drop the carriage return of a CRLF file anyway, but raw is also quoted
    // in error messages.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    std::istringstream words(raw);
    std::vector<std::string> w;
    for (std::string t; words >> t;) w.push_back(t);
    // Skipped lines have already been counted, so number still matches the file. The empty test
    // must come first, since a blank line has no w[0]. Only a # at the start makes a comment:
    // after a command it is one more word, and the count check refuses it.
    if (w.empty() || w[0][0] == '#') continue;
    auto bad = [&](const std::string& why) {
      return UsageError{fileName + ":" + std::to_string(number) + ": " + why + ": " + quoteText(raw)};
    };
    auto numbers = [&](std::size_t count, bool nonNegative) {
      // The count comes first because the loop and the callers index w by it: a drag takes 5
      // numbers, so w must hold 6 words.
      if (w.size() != count + 1) throw bad(quoteText(w[0]) + " takes " + std::to_string(count) + " number(s)");
      std::vector<double> v(count);
      for (std::size_t k = 0; k < count; ++k) {
        if (!parseNumber(w[k + 1], v[k])) throw bad("not a number " + quoteText(w[k + 1]));
        if (nonNegative && v[k] < 0) throw bad("negative value " + quoteText(w[k + 1]));
      }
      return v;
    };
    auto fileArg = [&](const std::string& ext) {
      if (w.size() != 2) throw bad(quoteText(w[0]) + " takes one file name");
      const std::string& p = w[1];
      // The name must be longer than its extension, so ".png" alone is refused, and the
      // subtraction can't wrap below zero. Case counts: "a.PNG" is refused too.
      if (p.size() <= ext.size() || p.compare(p.size() - ext.size(), ext.size(), ext) != 0) {
        throw bad(quoteText(w[0]) + " writes a " + ext + " file");
      }
      return p;
    };
    const std::string& cmd = w[0];
    script::Command c;
    if (cmd == "wait") {
      const double ms = numbers(1, true)[0];
      // Exactly an hour, 3600000 ms, still passes.
      if (!(ms <= script::kMaxWaitMs)) throw bad("a wait longer than an hour " + quoteText(w[1]));
      c = script::Wait{ms};
    } else if (cmd == "tap") {
      auto v = numbers(2, false);
      c = script::Tap{v[0], v[1]};
    } else if (cmd == "drag") {
      // Coordinates may be negative, so numbers skips its sign check and only the duration, v[4],
      // is tested below.
      auto v = numbers(5, false);
      if (v[4] < 0) throw bad("negative duration");
      if (!(v[4] <= script::kMaxWaitMs)) throw bad("a drag longer than an hour " + quoteText(w[5]));
      c = script::Drag{v[0], v[1], v[2], v[3], v[4]};
    } else if (cmd == "key") {
      if (w.size() != 2) throw bad("'key' takes one key name");
      const std::string* name = scriptKeyName(w[1]);
      if (!name) throw bad("unknown key " + quoteText(w[1]) + " (" + joined(kScriptKeys) + ")");
      c = script::Key{*name};
    } else if (cmd == "pad") {
      if (w.size() != 2) throw bad("'pad' takes one button name");
      if (std::find(std::begin(kScriptPadButtons), std::end(kScriptPadButtons), w[1]) == std::end(kScriptPadButtons))
        throw bad("unknown controller button " + quoteText(w[1]) + " (" + joined(kScriptPadButtons) + ")");
      c = script::Pad{w[1]};
    } else if (cmd == "screenshot") {
      c = script::Screenshot{fileArg(".png")};
    } else if (cmd == "dump") {
      c = script::Dump{fileArg(".json")};
    } else if (cmd == "quit") {
      if (w.size() != 1) throw bad("'quit' takes nothing");
      c = script::Quit{};
    } else {
      throw bad("unknown command " + quoteText(cmd));
    }
    lines.push_back({number, std::move(c)});
  }
  // A script that is empty or holds only comments gives an empty list, not an error.
  return lines;
}

}  // namespace tintara
