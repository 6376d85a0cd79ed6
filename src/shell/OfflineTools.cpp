/*
 * Runs the game's model and its saved data from the command line, with results on `out`, refusals
 * on `err` and the process status as the return value. Verifying replays a recorded file and
 * compares the score it reaches with the recorded one. Autoplay spreads bot games over threads
 * that share a counter and a table of finished lines. Export and import point the documents folder
 * at the one given before they touch the archive, and that setting stays in force after they
 * return.
 */
#include "shell/OfflineTools.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "base/FileReader.h"
#include "ingame/ReplayDriver.h"
#include "model/Bot.h"
#include "model/Replay.h"
#include "persistence/DataArchive.h"
#include "persistence/GameConfig.h"
#include "persistence/utils.h"

namespace tintara {

// Refusals come from two places, opening the file and replaying its payload. Both end in status 2,
// so status 1 is left for a replay that ran but fell short of its score.
int runVerify(const std::filesystem::path& file, std::ostream& out, std::ostream& err) {
  const ReplayFile opened = openReplay(file);
  if (!opened.refusal.empty()) {
    err << "tintara: " << opened.refusal << '\n';
    return 2;
  }
  const model::VerifyLimits limits;
  const model::ReplayCheck check = model::verifyReplay(opened.payload, limits);
  if (check.status == model::ReplayCheck::Status::Refused) {
    err << "tintara: " << refusalLine(file, check.reason) << '\n';
    return 2;
  }
  out << check.mode << " score " << check.recordedScore << " shots " << check.shots;
  if (check.status == model::ReplayCheck::Status::Reached) {
    out << " reached\n";
    return 0;
  }
  out << " not reached (the inputs reach " << check.reachedScore << ")\n";
  return 1;
}

int runAutoplayHeadless(const AutoplayRun& run, std::ostream& out) {
  struct Line {
    std::string text;
    bool done = false;
  };
  // One slot per game, fixed in size before the threads start, so the table never reallocates
  // under them. A negative count gives no slots, and the worker loop then ends at once.
  std::vector<Line> lines(static_cast<std::size_t>(std::max(0, run.games)));
  std::atomic<int> next{0};
  std::mutex mutex;
  std::size_t printed = 0;
  auto worker = [&] {
    // The atomic increment hands each index to one worker only, so a thread that draws short games
    // simply takes more of them.
    for (int i = next++; i < run.games; i = next++) {
      // With no mode given, games 0, 1 and 2 take the three modes in turn and game 3 starts again
      // at the first.
      const std::string mode = run.mode.empty() ? std::string(model::modeName(static_cast<model::Mode>(i % 3))) : run.mode;
      // The seed depends on the index, not on the thread: from firstSeed 1, game 4 gets seed 5
      // however many threads run.
      const std::uint32_t seed = run.firstSeed + static_cast<std::uint32_t>(i);
      const auto start = std::chrono::steady_clock::now();
      model::Game game(model::Config{*model::modeFromName(mode), seed, model::kColumns, model::kRows});
      const int shots = model::Bot().playToEnd(game);
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      char wall[32];
      std::snprintf(wall, sizeof wall, "%.2f", ms);
      std::string text = mode + " seed " + std::to_string(seed) + " score " + std::to_string(game.score()) + " level " +
                         std::to_string(game.level()) + " shots " + std::to_string(shots) + " wall " + wall + " ms\n";
      // Lines go out in game order as soon as every earlier game has finished.
      std::lock_guard lock(mutex);
      lines[static_cast<std::size_t>(i)] = {std::move(text), true};
      while (printed < lines.size() && lines[printed].done) out << lines[printed++].text;
    }
  };
  std::vector<std::thread> pool;
  // The calling thread is a worker too, so the count starts at 1: four threads start three more,
  // and 0 or 1 starts none.
  for (unsigned t = 1; t < std::max(1u, run.threads); ++t) pool.emplace_back(worker);
  worker();
  // The workers hold references to this function's locals, so they must all end before it returns.
  for (auto& t : pool) t.join();
  out.flush();
  return 0;
}

int runExport(const std::filesystem::path& documents, const std::filesystem::path& file, std::ostream& out,
              std::ostream& err) {
  utils::setDocumentsDirectory(documents);
  const std::string text = archive::exportText();
  const std::size_t files = archive::dataFiles().size();
  // Written beside the target and renamed over it, so a failed export leaves no half archive.
  const std::filesystem::path part = file.string() + ".part";
  {
    std::ofstream stream(part, std::ios::binary | std::ios::trunc);
    stream << text;
    // Closing flushes the last buffered bytes, so the test below also catches a disk that fills up
    // at the very end.
    stream.close();
    if (!stream) {
      std::error_code ec;
      std::filesystem::remove(part, ec);
      err << "tintara: cannot write " << engine::quoteText(file.string(), 200) << '\n';
      return 2;
    }
  }
  std::error_code ec;
  // The error_code forms report failure instead of throwing, so the part file can be removed and
  // the reason printed.
  std::filesystem::rename(part, file, ec);
  if (ec) {
    std::filesystem::remove(part, ec);
    err << "tintara: cannot write " << engine::quoteText(file.string(), 200) << ": " << ec.message() << '\n';
    return 2;
  }
  out << "exported " << files << " files to " << file.string() << '\n';
  return 0;
}

int runImport(const std::filesystem::path& documents, const std::filesystem::path& file, std::ostream& out,
              std::ostream& err) {
  // The file is read, up to the archive limit, before the documents folder is set, so an
  // unreadable file ends the command with that setting untouched.
  engine::FileRead read = engine::readFile(file, engine::FileKind::Data, archive::kArchiveLimit);
  if (!read.ok()) {
    err << "tintara: import refused, cannot read " << read.error << '\n';
    return 2;
  }
  utils::setDocumentsDirectory(documents);
  const archive::Imported imported = archive::importText(read.bytes);
  if (!imported.ok) {
    err << "tintara: import refused, " << imported.reason << '\n';
    return 2;
  }
  out << "imported " << imported.files << " files";
  if (!imported.backup.empty()) out << "; the data it replaced is kept in " << imported.backup.string();
  out << '\n';
  return 0;
}

}  // namespace tintara
