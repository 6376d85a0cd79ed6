/*
 * Holds each mode's best score in memory and reconciles three sources for it: the finished game,
 * the file and the leaderboard. A new best is marked pending, saved and submitted; the mark falls
 * when the leaderboard acknowledges that same score, and until then the mode can be submitted
 * again. Saving merges with the file twice, before queuing and again at the write, so that the
 * higher value wins. checkLocalData replaces the records, so it belongs before the calls that
 * compare against them.
 */
#include "persistence/ScoreManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/JsonNumber.h"
#include "base/Log.h"
#include "base/Services.h"
#include "persistence/GameConfig.h"
#include "persistence/GameDataManager.h"
#include "persistence/utils.h"

namespace tintara {
namespace {

constexpr int kIntMax = std::numeric_limits<int>::max();
const std::vector<double> kConfirmationColor{10, 255, 10};

ScoreManager::Hooks defaultHooks() {
  ScoreManager::Hooks hooks;
  hooks.toast = [](const std::string& message, const std::vector<double>&) {
    engine::log("ScoreManager: toast " + message);
  };
  hooks.notice = [](const std::string& tittle, const std::string& message, bool) {
    engine::log("ScoreManager: notice " + tittle + " " + message);
  };
  // The completion is dropped uncalled, so a record made before the real hook is installed stays
  // pending and checkUploadHighScore can send it later.
  hooks.submitHighScore = [](const std::string&, double, std::function<void(bool)>) {};
  hooks.getCurrentUserHighScore = [](const std::string&, std::function<void(bool, std::optional<double>)>) {};
  return hooks;
}

// A leaderboard score the local record can hold: whole, 0 or more, within an int.
std::optional<int> usableScore(const std::optional<double>& score) {
  // The range is tested before the cast, since converting a double that does not fit an int is
  // undefined. 12.0 gives 12; 12.5, -1 and NaN give nothing.
  if (!score || !std::isfinite(*score) || *score < 0 || *score > kIntMax || std::floor(*score) != *score)
    return std::nullopt;
  return static_cast<int>(*score);
}

}  // namespace

ScoreManager& ScoreManager::instance() { return services().get<ScoreManager>(); }

ScoreManager::ScoreManager() : hooks_(defaultHooks()) { setDefault(); }

void ScoreManager::setHooks(Hooks hooks) {
  // An empty hook is skipped, not stored, so together with the constructor's defaults each hook
  // can be called without a test.
  if (hooks.toast) hooks_.toast = std::move(hooks.toast);
  if (hooks.notice) hooks_.notice = std::move(hooks.notice);
  if (hooks.submitHighScore) hooks_.submitHighScore = std::move(hooks.submitHighScore);
  if (hooks.getCurrentUserHighScore) hooks_.getCurrentUserHighScore = std::move(hooks.getCurrentUserHighScore);
}

void ScoreManager::setDefault() {
  records_.clear();
  for (const auto& mode : gameModes) records_[mode] = ModeRecord{};
}

std::string ScoreManager::confirmationMessage(const std::string& mode) {
  if (mode == "classic") return "Your new record in Classic Mode has been submitted to Leaderboard!";
  if (mode == "super") return "Your new record in Super Mode has been submitted to Leaderboard!";
  if (mode == "frozen") return "Your new record in Frozen Mode has been submitted to Leaderboard!";
  return "";
}

std::string ScoreManager::leaderboardOf(const std::string& mode) {
  if (mode == "classic") return gameConfig().classicLeaderboard;
  if (mode == "super") return gameConfig().superLeaderboard;
  if (mode == "frozen") return gameConfig().frozenLeaderboard;
  return "";
}

void ScoreManager::checkLocalData() {
  auto loaded = utils::loadData(kFileName, true);
  // The defaults go in before the early returns, so an edited, missing or unreadable file leaves
  // zeroed records and not those of an earlier read.
  setDefault();
  if (loaded.modified.value_or(false)) {
    hooks_.notice("Warning!", "Saved data has been modified, your cached high score will be removed!", true);
    return;
  }
  const nlohmann::json payload = loaded.value.value_or(nlohmann::json::object());
  auto it = payload.is_object() ? payload.find("yourHighScore") : payload.end();
  if (it == payload.end() || !it->is_object()) return;
  // From here the file decides which modes have a record. One it leaves out reads as 0 through
  // getHighScore and gets its record again when a score for it arrives.
  records_.clear();
  for (const auto& [mode, entry] : it->items()) {
    if (!entry.is_object()) continue;
    ModeRecord record;
    // A value that is refused counts as 0 for this mode alone; the other modes are still read.
    if (auto v = entry.find("value"); v != entry.end()) record.value = jsonWholeNumber(*v, 0, kIntMax).value_or(0);
    if (auto p = entry.find("isPending"); p != entry.end() && p->is_boolean()) record.isPending = p->get<bool>();
    records_[mode] = record;
  }
}

HighScoreCheck ScoreManager::checkNewHighScore(const std::string& mode, int score) {
  // Creates a zero record for a mode that has none, so its first score above 0 is a new best.
  auto& record = records_[mode];
  const int previous = record.value;
  // An equal score is no record: with a best of 500, a score of 500 answers {false, 500} and 501
  // answers {true, 500}.
  if (previous >= score) return {false, previous};
  record.value = score;
  record.isPending = true;
  // The save may raise the record to a higher best found on disk. The submit reads the record
  // afterwards, so it sends the higher of the two.
  saveData();
  submitHighScore(mode);
  return {true, previous};
}

void ScoreManager::submitHighScore(const std::string& mode) {
  auto it = records_.find(mode);
  const std::string board = leaderboardOf(mode);
  if (it == records_.end() || board.empty()) {
    engine::log("ScoreManager: no leaderboard for " + mode);
    return;
  }
  // The completion compares this copy with the record as it stands when the answer comes: if 500
  // was sent and 700 was made meanwhile, the answer for 500 leaves 700 pending. It also holds
  // `this`, so the store must outlive an open answer.
  const int submitted = it->second.value;
  hooks_.submitHighScore(board, submitted, [this, mode, submitted](bool isError) {
    if (isError) return;  // stays pending, silently
    auto& record = records_[mode];
    // A later record made while this one travelled is still to be acknowledged.
    if (record.value == submitted) {
      record.isPending = false;
      saveData();
    }
    hooks_.toast(confirmationMessage(mode), kConfirmationColor);
  });
}

void ScoreManager::checkUploadHighScore() {
  // Walks the fixed list of modes and not records_, so a completion that answers at once may
  // change the records without disturbing the loop.
  for (const auto& mode : gameModes) {
    auto it = records_.find(mode);
    if (it != records_.end() && it->second.isPending) submitHighScore(mode);
  }
}

void ScoreManager::loadCurrentPlayerHighScore() {
  for (const auto& mode : gameModes) {
    hooks_.getCurrentUserHighScore(mode, [this, mode](bool isError, std::optional<double> playerScore) {
      applyLeaderboardScore(mode, isError, playerScore);
    });
  }
}

void ScoreManager::applyLeaderboardScore(const std::string& mode, bool isError,
                                         const std::optional<double>& playerScore) {
  if (isError) return;
  const auto score = usableScore(playerScore);
  if (!score) {
    if (playerScore) engine::log("ScoreManager: unusable leaderboard score for " + mode);
    return;
  }
  auto& record = records_[mode];
  // A lower or equal answer changes nothing, so a pending local best above it keeps its mark and
  // can still be submitted.
  if (*score <= record.value) return;
  record.value = *score;
  record.isPending = false;  // the leaderboard already holds it
  saveData();
}

nlohmann::json ScoreManager::highScoreData() const {
  nlohmann::json modes = nlohmann::json::object();
  for (const auto& [mode, record] : records_) {
    nlohmann::json entry = {{"value", record.value}};
    // Written only when set; checkLocalData reads a missing mark as not pending.
    if (record.isPending) entry["isPending"] = true;
    modes[mode] = std::move(entry);
  }
  return {{"yourHighScore", std::move(modes)}};
}

void ScoreManager::mergeBest(nlohmann::json& data, const utils::LoadResult& onDisk) {
  // An edited file is discarded, never merged.
  if (onDisk.modified.value_or(false) || !onDisk.value || !onDisk.value->is_object() || !data.is_object()) return;
  auto disk = onDisk.value->find("yourHighScore");
  if (disk == onDisk.value->end() || !disk->is_object()) return;
  auto& mine = data["yourHighScore"];
  if (!mine.is_object()) mine = nlohmann::json::object();
  for (const auto& [mode, entry] : disk->items()) {
    if (!entry.is_object()) continue;
    auto value = entry.find("value");
    const int theirs = value == entry.end() ? 0 : jsonWholeNumber(*value, 0, kIntMax).value_or(0);
    auto& own = mine[mode];
    const int ours = own.is_object() && own.contains("value") ? jsonWholeNumber(own["value"], 0, kIntMax).value_or(0) : 0;
    if (theirs <= ours) continue;
    // The disk's entry replaces ours whole, pending mark included: ours 300 and pending against
    // 500 without a mark gives 500, not pending.
    own = nlohmann::json{{"value", theirs}};
    if (auto p = entry.find("isPending"); p != entry.end() && p->is_boolean() && p->get<bool>()) own["isPending"] = true;
  }
}

void ScoreManager::saveData() {
  // Another copy of the game (or an older one) may have written a higher best meanwhile.
  nlohmann::json merged = highScoreData();
  // This first merge brings the records in memory up to date, so getHighScore and a submit that
  // follows see the higher best.
  mergeBest(merged, utils::loadData(kFileName, true));
  for (const auto& [mode, entry] : merged["yourHighScore"].items()) {
    auto& record = records_[mode];
    const int value = entry.value("value", 0);
    // On an equal value the record in memory keeps its own mark. Without that, an acknowledged 500
    // would turn pending again from the 500 still marked on disk.
    if (value > record.value) {
      record.value = value;
      record.isPending = entry.value("isPending", false);
    }
  }
  // The task may wait in the queue or be retried much later, so mergeBest goes along and reads the
  // file again just before the write. That second merge raises what is written, not records_.
  utils::saveData(highScoreData(), kFileName, true, false, {}, mergeBest);
}

bool ScoreManager::isWritten() const {
  const auto unsaved = utils::unsavedFiles();
  // The record counts as unwritten while utils keeps a refused write under this name; the name
  // goes when a later write succeeds.
  return std::find(unsaved.begin(), unsaved.end(), kFileName) == unsaved.end();
}

int ScoreManager::getHighScore(const std::string& mode) const {
  auto it = records_.find(mode);
  return it == records_.end() ? 0 : it->second.value;
}

bool ScoreManager::isPending(const std::string& mode) const {
  auto it = records_.find(mode);
  return it != records_.end() && it->second.isPending;
}

}  // namespace tintara
