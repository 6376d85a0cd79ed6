/*
 * Keeps one saved game per mode, moving JSON records between an in-memory cache and the mode's
 * protected file. Reads are answered from the cache first and then from the file, whose record is
 * cached in turn; saves update the cache and queue the write. Separate functions convert between
 * the raw JSON and SavedGame, leaving the checks of most members to the model's reader.
 */
#include "persistence/GameDataManager.h"

#include "model/ColorBoard.h"
#include "model/Colors.h"
#include "model/SavedRecord.h"
#include "base/Log.h"
#include "base/Services.h"

namespace tintara {
namespace {

const nlohmann::json* member(const nlohmann::json& record, const char* key) {
  auto it = record.find(key);
  return it == record.end() || it->is_null() ? nullptr : &*it;
}

}  // namespace

bool isGameMode(std::string_view mode) {
  for (const auto& m : gameModes)
    if (m == mode) return true;
  return false;
}

std::optional<SavedGame> readSavedGame(const nlohmann::json& record) {
  auto read = model::readRecord(record);
  if (!read) return std::nullopt;
  SavedGame game;
  // readRecord does not read the mode, so it is taken here; when it is absent or not text, the
  // field stays empty.
  if (const auto* mode = member(record, "mode"); mode && mode->is_string()) game.mode = mode->get<std::string>();
  game.level = read->level;
  game.score = read->score;
  game.progress = read->progress;
  game.color = read->color;
  game.slowTime = read->slowTime;
  game.boardData = std::move(read->board);
  return game;
}

int SavedGame::restoreBoard(ColorBoard& board) const { return board.setData(boardData); }

// The keys must match those that readRecord and readSavedGame look up, or a saved value comes back
// as its default.
nlohmann::json makeSavedGameRecord(const SavedGame& game) {
  nlohmann::json record = {{"mode", game.mode},   {"level", game.level}, {"score", game.score},
                           {"progress", game.progress}, {"color", game.color}, {"slowTime", game.slowTime},
                           {"boardData", game.boardData}};
  return record;
}

GameDataManager& GameDataManager::instance() { return services().get<GameDataManager>(); }

// The pointer refers into cache_ and stays valid until that mode's entry is erased.
const nlohmann::json* GameDataManager::loadFile(const std::string& mode) {
  auto loaded = utils::loadData(fileName(mode), true);
  if (loaded.modified.value_or(false)) {
    // An earlier cached record must go too, or getData would still answer with it.
    cache_.erase(mode);
    return nullptr;
  }
  // A payload that is not an object holds no game.
  auto& cached = cache_[mode];
  // A file without a game is cached as an empty object, so the next getData does not read it
  // again.
  cached = loaded.value && loaded.value->is_object() ? std::move(*loaded.value) : nlohmann::json::object();
  return &cached;
}

void GameDataManager::loadDatas() {
  for (const auto& mode : gameModes) loadFile(mode);
}

GameDataManager::Result GameDataManager::getData(const std::string& mode) {
  if (auto it = cache_.find(mode); it != cache_.end()) return {it->second, false};
  // Tested before loadFile, so an unknown mode becomes neither a file name nor a cache entry.
  if (!isGameMode(mode)) return {nlohmann::json::object(), false};
  if (const auto* cached = loadFile(mode)) return {*cached, false};
  return {std::nullopt, true};
}

void GameDataManager::saveData(const nlohmann::json& record, utils::SaveCallback onComplete) {
  const nlohmann::json* mode = record.is_object() ? member(record, "mode") : nullptr;
  if (!mode || !mode->is_string() || !isGameMode(mode->get_ref<const std::string&>())) {
    engine::log("GameDataManager: a saved game without a known mode is not written");
    if (onComplete) onComplete({false, "GameDataManager: no known mode in the record"});
    return;
  }
  const std::string name = mode->get<std::string>();
  // Cached before the write reports, so getData gives the new record at once, even if the write
  // then fails.
  cache_[name] = record;
  utils::saveData(record, fileName(name), true, false, std::move(onComplete));
}

void GameDataManager::removeData(const std::string& mode) {
  cache_.erase(mode);
  // Only a known mode is turned into a file name to delete.
  if (isGameMode(mode)) utils::removeCache(fileName(mode));
}

}  // namespace tintara
