#pragma once
// The commands that run without a window, art or sound: checking a replay
// file and the bot's games on the model.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

namespace tintara {

// `tintara --verify FILE`: one line on `out` (mode, score, shots, reached or not);
// 0 when the replay reaches its score, 1 when not, 2 (one line on `err`) for a file
// that is not a replay to play: unreadable, over 1 MB, edited, cut short, of another
// version. Reads the file and nothing else.
int runVerify(const std::filesystem::path& file, std::ostream& out, std::ostream& err);

// `tintara --headless --autoplay`: `games` games of the bot on the model, from seed
// `firstSeed` up, in `mode` or in each mode in turn (empty); one line per game, in order:
// "MODE seed N score N level N shots N wall MS ms". Runs the games on `threads` threads.
struct AutoplayRun {
  int games = 3;
  std::string mode;
  std::uint32_t firstSeed = 1;
  unsigned threads = 1;
};
int runAutoplayHeadless(const AutoplayRun& run, std::ostream& out);

// `tintara --export FILE` and `--import FILE` on the documents folder `documents`:
// 0 with one line on `out`, or 2 with a one-line reason on `err` (an import then
// changes nothing).
int runExport(const std::filesystem::path& documents, const std::filesystem::path& file, std::ostream& out,
              std::ostream& err);
int runImport(const std::filesystem::path& documents, const std::filesystem::path& file, std::ostream& out,
              std::ostream& err);

}  // namespace tintara
