/*
 * Keeps players, games and ranked boards through SQL: single lookups run on a leased connection,
 * writes and board reads inside a transaction. An accepted game goes into scores once, may raise
 * the player's one row per mode in bests, and then moves that player between the rows of
 * score_counts, which hold how many players have each best. Most ranks are sums over those counts,
 * so a change to bests must change score_counts in the same transaction or the ranks drift.
 */
#include "scores/Store.h"

#include <algorithm>

namespace scores {
namespace {

const Statement kAddPlayer{"add_player",
                           "INSERT INTO players (id, key_hash, name, created_ms) VALUES ($1, $2, $3, $4)"};
const Statement kPlayerByKey{"player_by_key", "SELECT id FROM players WHERE key_hash = $1"};
const Statement kSetName{"set_name", "UPDATE players SET name = $2 WHERE id = $1"};
// Writers of one player queue on the player's row (SQLite writers queue on the file).
const Statement kLockPlayer{"lock_player", "", "", "SELECT 1 FROM players WHERE id = $1 FOR UPDATE"};
const Statement kGameHolder{"game_holder", "SELECT player_id, score FROM scores WHERE game = $1"};
// The conflict clause settles a race for one game: the insert that wins returns the game, a later
// one returns no row, and addScore tells the two apart by that.
const Statement kAddScore{"add_score",
                          "INSERT INTO scores (game, player_id, mode, score, shots, seed, version, played, submitted_ms)"
                          " VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9) ON CONFLICT (game) DO NOTHING RETURNING game"};
const Statement kBestOf{"best_of", "SELECT score FROM bests WHERE mode = $1 AND player_id = $2"};
const Statement kAddBest{"add_best",
                         "INSERT INTO bests (mode, player_id, score, achieved_ms) VALUES ($1, $2, $3, $4)"};
const Statement kRaiseBest{"raise_best",
                           "UPDATE bests SET score = $3, achieved_ms = $4 WHERE mode = $1 AND player_id = $2"};
const Statement kCountUp{"count_up",
                         "INSERT INTO score_counts (mode, score, players) VALUES ($1, $2, 1)"
                         " ON CONFLICT (mode, score) DO UPDATE SET players = score_counts.players + 1"};
// A count that falls to 0 keeps its row, which adds nothing to the sums.
const Statement kCountDown{"count_down",
                           "UPDATE score_counts SET players = players - 1 WHERE mode = $1 AND score = $2"};
// SUM over no rows is NULL; COALESCE turns that into 0 for the highest score on a board.
const Statement kPlayersAbove{"players_above",
                              "SELECT COALESCE(SUM(players), 0) FROM score_counts WHERE mode = $1 AND score > $2"};
// Players at the lowest score $2 are above nobody on the page and are left out; those at the
// highest score $3 are above the lower entries and are counted.
const Statement kCountsWithin{"counts_within",
                               "SELECT score, players FROM score_counts WHERE mode = $1 AND score > $2 AND score <= $3"
                               " ORDER BY score DESC"};
const Statement kTop{"top",
                     "SELECT b.player_id, p.name, b.score FROM bests b JOIN players p ON p.id = b.player_id"
                     " WHERE b.mode = $1 ORDER BY b.score DESC, b.achieved_ms, b.player_id LIMIT $2"};
const Statement kPlace{"place", "SELECT score, achieved_ms FROM bests WHERE mode = $1 AND player_id = $2"};
// Board order is score down, then the earlier best, then the id; "above" walks it backwards.
const Statement kAbove{"above",
                       "SELECT b.player_id, p.name, b.score FROM bests b JOIN players p ON p.id = b.player_id"
                       " WHERE b.mode = $1 AND b.score >= $2"
                       " AND NOT (b.score = $2 AND (b.achieved_ms > $3 OR (b.achieved_ms = $3 AND b.player_id >= $4)))"
                       " ORDER BY b.score, b.achieved_ms DESC, b.player_id DESC LIMIT $5"};
// The other half of "above": it starts with the player's own row and goes down. For a player with
// score 50, time 10 and id b, a tied row with time 10 and id a is left to "above", while b itself
// comes only from here, so no row appears in both.
const Statement kFrom{"from_place",
                      "SELECT b.player_id, p.name, b.score FROM bests b JOIN players p ON p.id = b.player_id"
                      " WHERE b.mode = $1 AND b.score <= $2"
                      " AND NOT (b.score = $2 AND (b.achieved_ms < $3 OR (b.achieved_ms = $3 AND b.player_id < $4)))"
                      " ORDER BY b.score DESC, b.achieved_ms, b.player_id LIMIT $5"};
// The modes are named so that the lookup walks the primary key, not the table.
const Statement kBests{"bests",
                       "SELECT mode, score FROM bests WHERE mode IN ('classic', 'super', 'frozen') AND player_id = $1"
                       " ORDER BY mode"};
const Statement kPing{"ping", "SELECT 1"};

// A sum without GROUP BY always gives one row, so at(0) holds on an empty board too.
std::int64_t playersAbove(Connection& c, const std::string& mode, std::int64_t score) {
  return c.run(kPlayersAbove, {mode, score}).at(0).integer(0);
}

}  // namespace

void Store::addPlayer(const std::string& id, const std::string& keyHash, const std::string& name,
                      std::int64_t nowMs) {
  db_.transaction(true, [&](Connection& c) { c.run(kAddPlayer, {id, keyHash, name, nowMs}); });
}

std::optional<std::string> Store::playerByKeyHash(const std::string& keyHash) {
  auto c = db_.lease();
  auto rows = c->run(kPlayerByKey, {keyHash});
  if (rows.empty()) return std::nullopt;
  return rows[0].text(0);
}

// An unknown id changes no row and raises no error.
void Store::setName(const std::string& id, const std::string& name) {
  db_.transaction(true, [&](Connection& c) { c.run(kSetName, {id, name}); });
}

std::optional<Store::Holder> Store::gameHolder(const std::string& game) {
  auto c = db_.lease();
  auto rows = c->run(kGameHolder, {game});
  if (rows.empty()) return std::nullopt;
  return Holder{rows[0].text(0), rows[0].integer(1)};
}

// Returns nothing when the game was stored, otherwise its holder, who may be the same player
// sending it again. With an old best of 300 and a new score of 500, the bests row becomes 500, the
// count at 300 drops by one and the count at 500 grows by one. An equal or lower score is stored
// as a game but leaves the best alone, so the earlier time keeps its place among ties.
std::optional<Store::Holder> Store::addScore(const std::string& player, const ReplayFile& file, std::int64_t nowMs) {
  const bool stored = db_.transaction(true, [&](Connection& c) {
    // Must come before the best is read: two games of one player could otherwise both see the same
    // old best and both count it down.
    c.run(kLockPlayer, {player});
    auto added = c.run(kAddScore, {file.game, player, file.mode, file.score, file.shots, std::int64_t{file.seed},
                                   file.version, file.played, nowMs});
    if (added.empty()) return false;
    auto best = c.run(kBestOf, {file.mode, player});
    if (best.empty()) {
      c.run(kAddBest, {file.mode, player, file.score, nowMs});
      c.run(kCountUp, {file.mode, file.score});
    } else if (const auto old = best[0].integer(0); old < file.score) {
      c.run(kRaiseBest, {file.mode, player, file.score, nowMs});
      // Lower score first: every writer takes these rows in ascending order, so two
      // writers never wait on each other in a circle.
      c.run(kCountDown, {file.mode, old});
      c.run(kCountUp, {file.mode, file.score});
    }
    return true;
  });
  if (stored) return std::nullopt;
  auto holder = gameHolder(file.game);
  // If the holder's row cannot be found, the submitter and the submitted score are returned, so
  // the caller still learns that nothing was stored.
  return holder ? holder : Holder{player, file.score};
}

// The score need not belong to anyone: with bests of 900, 700 and 700, a score of 700 ranks 2 and
// 650 ranks 4.
std::int64_t Store::rankOf(const std::string& mode, std::int64_t score) {
  auto c = db_.lease();
  return 1 + playersAbove(*c, mode, score);
}

// Ranks a page that may start anywhere on the board. The rows must be in board order, highest
// first, and `c` should be the connection they were read on, inside the same transaction. With 10
// players above a page of 80, 80, 70 and two players at 80, the ranks are 11, 11 and 13.
std::vector<BoardEntry> Store::withRanks(Connection& c, const std::string& mode, const std::vector<Row>& rows) {
  std::vector<BoardEntry> entries;
  if (rows.empty()) return entries;
  // One sum over the board above the page, then the few counts within it.
  const std::int64_t highest = rows.front().integer(2), lowest = rows.back().integer(2);
  const std::int64_t aboveHighest = playersAbove(c, mode, highest);
  // Counted over the whole board, so players tied with the highest entry but cut off above the
  // page still push the lower entries down. Both lists fall by score, so one pass through the
  // counts is enough.
  auto counts = c.run(kCountsWithin, {mode, lowest, highest});
  std::size_t next = 0;
  std::int64_t within = 0;  // players with a best above the entry's score, up to the page's highest
  for (const auto& row : rows) {
    BoardEntry e{0, row.text(0), row.text(1), row.integer(2)};
    while (next < counts.size() && counts[next].integer(0) > e.score) within += counts[next++].integer(1);
    e.rank = 1 + aboveHighest + within;
    entries.push_back(std::move(e));
  }
  return entries;
}

std::vector<BoardEntry> Store::top(const std::string& mode, int limit) {
  return db_.transaction(false, [&](Connection& c) {
    auto rows = c.run(kTop, {mode, std::int64_t{limit}});
    // From the top, ranks follow from the order alone.
    std::vector<BoardEntry> entries;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      BoardEntry e{static_cast<std::int64_t>(i) + 1, rows[i].text(0), rows[i].text(1), rows[i].integer(2)};
      // A tie copies the rank before it, and the next lower score returns to its position: 90, 80,
      // 80, 70 rank 1, 2, 2, 4.
      if (!entries.empty() && entries.back().score == e.score) e.rank = entries.back().rank;
      entries.push_back(std::move(e));
    }
    return entries;
  });
}

std::vector<BoardEntry> Store::around(const std::string& mode, const std::string& player, int limit) {
  return db_.transaction(false, [&](Connection& c) {
    auto place = c.run(kPlace, {mode, player});
    if (place.empty()) return std::vector<BoardEntry>{};
    const auto score = place[0].integer(0);
    const auto achieved = place[0].integer(1);
    const std::int64_t wantAbove = (limit - 1) / 2;
    auto above = c.run(kAbove, {mode, score, achieved, player, wantAbove});
    // Rows missing above are made up below: with a limit of 5, two are wanted above, and if only
    // one exists, four are read from the player down.
    const std::int64_t wantFrom = limit - static_cast<std::int64_t>(above.size());
    auto from = c.run(kFrom, {mode, score, achieved, player, wantFrom});
    // Near the bottom of the board, the rows the lower half lacks come from above.
    if (static_cast<std::int64_t>(from.size()) < wantFrom && static_cast<std::int64_t>(above.size()) == wantAbove)
      above = c.run(kAbove, {mode, score, achieved, player, limit - static_cast<std::int64_t>(from.size())});
    // "above" comes nearest first, so it is reversed into board order. At the bottom with a limit
    // of 5, two above and only the player below, it was read again for four rows, which fills the
    // page.
    std::vector<Row> rows(above.rbegin(), above.rend());
    rows.insert(rows.end(), from.begin(), from.end());
    return withRanks(c, mode, rows);
  });
}

// Modes without a best are absent from the result. The query names its modes, so a new mode shows
// up here only once it is added to kBests.
std::map<std::string, Best> Store::bests(const std::string& player) {
  return db_.transaction(false, [&](Connection& c) {
    std::map<std::string, Best> result;
    for (const auto& row : c.run(kBests, {player})) {
      const auto score = row.integer(1);
      result[row.text(0)] = Best{score, 1 + playersAbove(c, row.text(0), score)};
    }
    return result;
  });
}

// Only a DatabaseError, from the lease or from the query, counts as unreachable; any other
// exception goes on to the caller.
bool Store::reachable() {
  try {
    auto c = db_.lease();
    c->run(kPing);
    return true;
  } catch (const DatabaseError&) {
    return false;
  }
}

}  // namespace scores
