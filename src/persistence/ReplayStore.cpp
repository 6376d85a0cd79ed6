/*
 * Turns the documents folder into a numbered store of finished games, with the file names as the
 * sole index: no counter or list stays in memory. Listing, naming and pruning each scan the folder
 * afresh through replayFiles and numberOf. A save picks its name when it is queued and prunes
 * inside the write's completion, so the new file is already on disk by then and counts among the
 * recent ones.
 */
#include "persistence/ReplayStore.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <map>

#include "base/JsonText.h"

namespace tintara::replays {
namespace {

constexpr std::string_view kPrefix = "replay-";
constexpr std::string_view kSuffix = ".replay";

// Every file of the replay name form, newest first, whatever it holds.
std::vector<std::pair<long long, std::string>> replayFiles() {
  std::vector<std::pair<long long, std::string>> files;
  const auto& dir = utils::documentsDirectory();
  if (dir.empty()) return files;
  std::error_code ec;
  // The error_code forms keep a missing or unreadable folder from throwing; the scan ends with
  // what it has found so far.
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (auto n = numberOf(name)) files.emplace_back(*n, std::move(name));
  }
  std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  return files;
}

}  // namespace

std::optional<long long> numberOf(const std::string& file) {
  std::string_view name = file;
  // The `<=` demands at least one character between prefix and suffix, so "replay-.replay" is
  // refused.
  if (name.size() <= kPrefix.size() + kSuffix.size() || !name.starts_with(kPrefix) || !name.ends_with(kSuffix))
    return std::nullopt;
  name = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
  long long n = 0;
  auto [ptr, err] = std::from_chars(name.data(), name.data() + name.size(), n);
  // A number has one spelling only: "replay-7.replay" gives 7, while "replay-07.replay",
  // "replay-7a.replay" and a number too large for long long give nothing.
  if (err != std::errc() || ptr != name.data() + name.size() || n < 1 || name.front() == '0') return std::nullopt;
  return n;
}

std::optional<model::Replay> load(const std::string& file) {
  if (!numberOf(file)) return std::nullopt;
  utils::LoadResult loaded = utils::loadData(file, true);
  // An unset `modified` counts as edited here, because loadData leaves it unset when it had no
  // check to make, as for a missing file.
  if (!loaded.value || loaded.modified.value_or(true)) return std::nullopt;
  model::ParsedReplay parsed = model::parseReplay(encodeJson(*loaded.value));
  return parsed.replay;
}

std::vector<Kept> list() {
  std::vector<Kept> kept;
  // Holds indices, not pointers, because `kept` moves its elements as it grows.
  std::map<model::Mode, std::size_t> best;
  for (auto& [number, file] : replayFiles()) {
    auto replay = load(file);
    if (!replay) continue;
    kept.push_back({file, number, std::move(*replay), false});
    // Newest first, so an equal score seen later is the earlier game.
    const Kept& k = kept.back();
    auto it = best.find(k.replay.mode);
    if (it == best.end() || k.replay.score >= kept[it->second].replay.score) best[k.replay.mode] = kept.size() - 1;
  }
  for (const auto& [mode, index] : best) kept[index].best = true;
  return kept;
}

std::string nextFileName() {
  const auto files = replayFiles();
  // The front has the highest number, so files 3 and 7 give "replay-8.replay"; gaps are not
  // filled.
  const long long next = files.empty() ? 1 : files.front().first + 1;
  return std::string(kPrefix) + std::to_string(next) + std::string(kSuffix);
}

int prune() {
  int removed = 0;
  const std::vector<Kept> kept = list();
  for (std::size_t i = 0; i < kept.size(); ++i) {
    // Index 0 is the newest, so with 22 replays only indices 20 and 21 can go, and either stays
    // when it is the best of its mode.
    if (static_cast<int>(i) < kKeptRecent || kept[i].best) continue;
    if (utils::removeCache(kept[i].file).first) ++removed;
  }
  return removed;
}

void save(const model::Replay& replay, utils::SaveCallback onComplete) {
  utils::saveData(model::replayJson(replay), nextFileName(), true, false,
                  [onComplete = std::move(onComplete)](const utils::SaveResult& result) {
                    // A failed write prunes nothing, so it cannot cost an older game.
                    if (result.success) prune();
                    if (onComplete) onComplete(result);
                  });
}

}  // namespace tintara::replays
