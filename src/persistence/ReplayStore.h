#pragma once
// The replays the game keeps in the documents folder: one protected file per
// finished game, "replay-N.replay" with N counting up, so the newest has the
// highest number. The last 20 games are kept, and the best game of each mode
// however old it is; a new replay's write (through the save queue) is followed
// by letting go of the rest.
#include <optional>
#include <string>
#include <vector>

#include "model/Replay.h"
#include "persistence/utils.h"

namespace tintara::replays {

inline constexpr int kKeptRecent = 20;

// A kept replay as the list shows it.
struct Kept {
  std::string file;
  long long number = 0;
  model::Replay replay;
  bool best = false;  // the best of its mode
};

// The kept replays, newest first; files edited or not readable as replays are left out.
std::vector<Kept> list();

// The replay of the file, when it is a kept one whose check holds.
std::optional<model::Replay> load(const std::string& file);

// The name the next replay is written under.
std::string nextFileName();

// Writes the replay through the save queue, then removes what is no longer kept.
// `onComplete` hears the write's outcome.
void save(const model::Replay& replay, utils::SaveCallback onComplete = {});

// Removes every replay file that is neither among the last kKeptRecent nor the best of
// its mode (the earliest of equal bests); returns how many went.
int prune();

// "replay-N.replay": N, else nullopt.
std::optional<long long> numberOf(const std::string& file);

}  // namespace tintara::replays
