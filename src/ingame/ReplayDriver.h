#pragma once
// Watching a recorded game again: reading a replay file as --verify reads it,
// and the driver that gives the game its recorded inputs at their game times.
#include <filesystem>
#include <optional>
#include <string>

#include "ingame/GameDrivers.h"
#include "model/Replay.h"

namespace tintara {

// A replay file read and opened. `payload` is the replay's JSON text; when the
// file cannot be played, `refusal` says why in one line ("'FILE': refused,
// edited (its check value does not match) (check)") and `replay` is empty.
// Reads the file and nothing else.
struct ReplayFile {
  std::string payload;
  std::optional<model::Replay> replay;
  std::string refusal;
};
// Read and opened (the envelope and its check value), not yet parsed.
ReplayFile openReplay(const std::filesystem::path& file);
// Read, opened and parsed.
ReplayFile readReplay(const std::filesystem::path& file);
// The refusal line of a file for a refusal word of the model ("size", "check", ...).
std::string refusalLine(const std::filesystem::path& file, const std::string& reason);

// The driver of a parsed replay: the recorded inputs applied at their times
// however the frames cut the time, then on until game over. Nothing for a
// resumed record that holds no game.
std::optional<GameDriver> replayDriver(const model::Replay& replay);

// A kept replay's file name ("replay-N.replay", read from the documents folder)
// or a path to a replay file.
std::optional<model::Replay> findReplay(const std::string& nameOrPath);

}  // namespace tintara
