#include "scores/Migrations.h"

#include <chrono>
#include <string>

namespace scores {

const std::vector<Migration>& migrations() {
  static const std::vector<Migration> all = {
      {1,
       {
           {"m1_players",
            "CREATE TABLE players ("
            " id TEXT PRIMARY KEY,"
            " key_hash TEXT NOT NULL UNIQUE,"  // SHA-256 of the key; the key itself is never stored
            " name TEXT NOT NULL,"
            " created_ms BIGINT NOT NULL)"},
           // Every accepted game once, named by the hash of what makes it the same game.
           {"m1_scores",
            "CREATE TABLE scores ("
            " game TEXT PRIMARY KEY,"
            " player_id TEXT NOT NULL REFERENCES players(id),"
            " mode TEXT NOT NULL,"
            " score BIGINT NOT NULL,"
            " shots BIGINT NOT NULL,"
            " seed BIGINT NOT NULL,"
            " version TEXT NOT NULL,"
            " played TEXT NOT NULL,"
            " submitted_ms BIGINT NOT NULL)"},
           {"m1_scores_player", "CREATE INDEX scores_player ON scores (player_id, mode, score)"},
           // The boards: each player's best per mode.
           {"m1_bests",
            "CREATE TABLE bests ("
            " mode TEXT NOT NULL,"
            " player_id TEXT NOT NULL REFERENCES players(id),"
            " score BIGINT NOT NULL,"
            " achieved_ms BIGINT NOT NULL,"
            " PRIMARY KEY (mode, player_id))"},
           {"m1_bests_board", "CREATE INDEX bests_board ON bests (mode, score DESC, achieved_ms, player_id)"},
           // How many players' bests stand at each score: a rank is a sum over the
           // distinct scores above, not a count over the players above.
           {"m1_score_counts",
            "CREATE TABLE score_counts ("
            " mode TEXT NOT NULL,"
            " score BIGINT NOT NULL,"
            " players BIGINT NOT NULL,"
            " PRIMARY KEY (mode, score))"},
       }},
  };
  return all;
}

namespace {

const Statement kLock{"migrate_lock", "", "", "SELECT pg_advisory_xact_lock(4276315)"};
const Statement kTable{"migrate_table",
                       "CREATE TABLE IF NOT EXISTS schema_migrations (version BIGINT PRIMARY KEY, applied_ms BIGINT NOT NULL)"};
const Statement kApplied{"migrate_applied", "SELECT COALESCE(MAX(version), 0) FROM schema_migrations"};
const Statement kRecord{"migrate_record",
                        "INSERT INTO schema_migrations (version, applied_ms) VALUES ($1, $2)"};

}  // namespace

void migrate(Database& db) {
  const std::int64_t nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
  db.transaction(true, [nowMs](Connection& c) {
    c.run(kLock);
    c.run(kTable);
    const auto applied = c.run(kApplied).at(0).integer(0);
    const int newest = migrations().back().version;
    if (applied > newest)
      throw DatabaseError("the database is at schema version " + std::to_string(applied) +
                          ", newer than this server's " + std::to_string(newest));
    for (const auto& m : migrations()) {
      if (m.version <= applied) continue;
      for (const auto& step : m.steps) c.run(step);
      c.run(kRecord, {std::int64_t{m.version}, nowMs});
    }
  });
}

}  // namespace scores
