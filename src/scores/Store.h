#pragma once
// What the server keeps: players (a key hash and a display name), every accepted game
// once, each player's best per mode and the boards built from the bests. All of it in
// the database, nothing in the process, so any number of servers may share one.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "scores/Database.h"
#include "scores/ReplayFile.h"

namespace scores {

struct BoardEntry {
  std::int64_t rank = 0;  // 1 + the number of players with a higher best (ties share a rank)
  std::string id;
  std::string name;
  std::int64_t score = 0;
};

struct Best {
  std::int64_t score = 0;
  std::int64_t rank = 0;
};

class Store {
 public:
  explicit Store(Database& db) : db_(db) {}

  void addPlayer(const std::string& id, const std::string& keyHash, const std::string& name, std::int64_t nowMs);
  // The player a key hash belongs to.
  std::optional<std::string> playerByKeyHash(const std::string& keyHash);
  void setName(const std::string& id, const std::string& name);

  // Who already holds a game, and the score it was stored with.
  struct Holder {
    std::string player;
    std::int64_t score = 0;
  };
  std::optional<Holder> gameHolder(const std::string& game);

  // Stores a verified game. When another submission of the same game got there first,
  // nothing is stored and its holder is returned instead.
  std::optional<Holder> addScore(const std::string& player, const ReplayFile& file, std::int64_t nowMs);

  // The rank a score has on a mode's board.
  std::int64_t rankOf(const std::string& mode, std::int64_t score);
  std::vector<BoardEntry> top(const std::string& mode, int limit);
  // Up to `limit` entries centred on the player; empty when the player has no best there.
  std::vector<BoardEntry> around(const std::string& mode, const std::string& player, int limit);
  std::map<std::string, Best> bests(const std::string& player);

  bool reachable();

 private:
  std::vector<BoardEntry> withRanks(Connection& c, const std::string& mode, const std::vector<Row>& rows);
  Database& db_;
};

}  // namespace scores
