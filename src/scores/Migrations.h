#pragma once
// The schema, as numbered steps. A database holds the number of every step applied;
// a server applies the missing ones at start, in order, one transaction for all, and
// refuses a database from a newer server. Steps are only ever added, never edited.
#include <vector>

#include "scores/Database.h"

namespace scores {

struct Migration {
  int version;
  std::vector<Statement> steps;
};

const std::vector<Migration>& migrations();

// Brings the database to the newest version; several servers starting at once apply
// each step once.
void migrate(Database& db);

}  // namespace scores
