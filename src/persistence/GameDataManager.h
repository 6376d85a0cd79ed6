#pragma once
// The saved game of each mode: "classic.save", "super.save", "frozen.save", protected,
// with an in-memory cache of the record last read or written per mode.
#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "persistence/utils.h"

namespace tintara {

class ColorBoard;

// The modes, which key every per-mode table.
inline const std::array<std::string, 3> gameModes{"classic", "super", "frozen"};
bool isGameMode(std::string_view mode);

// A saved-game record read with the defaults of absent (or unusable) members.
struct SavedGame {
  std::string mode;
  int level = 1;
  int score = 0;
  double progress = 1.0;
  std::string color = "r";
  int slowTime = 0;                 // seconds; 0 for no slow time
  nlohmann::json boardData;         // the board snapshot: an object by index or an array

  // Places the saved cells on a grid (entries outside it or malformed are skipped).
  int restoreBoard(ColorBoard& board) const;
};

// The record as a resumable game, or nullopt when it holds none: not an object, or
// without a `boardData` collection (the empty record of a missing file starts a new game).
std::optional<SavedGame> readSavedGame(const nlohmann::json& record);

// The record to save for a game in progress.
nlohmann::json makeSavedGameRecord(const SavedGame& game);

class GameDataManager {
 public:
  // The one store of the program.
  static GameDataManager& instance();

  struct Result {
    std::optional<nlohmann::json> record;  // absent when the file was modified
    bool modified = false;
  };

  // Reads the three files; each one not reported as modified is cached (possibly empty).
  void loadDatas();

  // The cached record of the mode, else the mode's file: a modified file gives no record
  // and the flag (nothing is cached); otherwise the record (an empty map when there is
  // none) is cached and returned. An unknown mode gives an empty map.
  Result getData(const std::string& mode);

  // Caches the record under its `mode` and writes it, protected, through the save queue.
  // A record without one of the three modes is refused (logged, `onComplete` told).
  void saveData(const nlohmann::json& record, utils::SaveCallback onComplete = {});

  // Drops the mode's cache entry and deletes its file.
  void removeData(const std::string& mode);

  // The file of a mode: the mode name followed by ".save".
  static std::string fileName(const std::string& mode) { return mode + ".save"; }

  bool isCached(const std::string& mode) const { return cache_.count(mode) != 0; }

 private:
  // Reads the mode's file into the cache and gives the cached record; a modified file
  // leaves the mode uncached and gives null.
  const nlohmann::json* loadFile(const std::string& mode);

  std::map<std::string, nlohmann::json> cache_;
};

}  // namespace tintara
