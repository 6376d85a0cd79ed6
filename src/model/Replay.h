#pragma once
// A replay: a game as its mode, its seed, the saved game it resumed from and
// its inputs at their game times, with the end, score and shots it claims.
// Written as a JSON payload inside the protected envelope (base/Envelope.h);
// checked by playing it again on the model alone, so nothing here touches a
// screen, a file or a clock.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/Envelope.h"
#include "model/Game.h"

namespace tintara::model {

// The game version that plays and checks replays; a replay of any other is refused.
inline constexpr std::string_view kGameVersion = TINTARA_VERSION;
// The payload's format number.
inline constexpr int kReplayFormat = 1;
// The grid of a replay that names none (the first replays).
inline constexpr int kColumns = 7;
inline constexpr int kRows = 10;
// The grids a replay may name: every screen's board lies well inside.
inline constexpr int kMaxColumns = 16;
inline constexpr int kMaxRows = 40;

struct Replay {
  std::string version{kGameVersion};
  Mode mode = Mode::Super;
  std::uint32_t seed = 0;
  nlohmann::json resumed = nullptr;  // null, or the saved-game record as the saved-game file stores it
  // The grid the game was played on, which the screen's size gives, and the
  // orange bonus's fall by the board's geometry (none: every cell kDropFall).
  int columns = kColumns;
  int rows = kRows;
  std::optional<DropFall> dropFall;
  std::vector<Input> inputs;
  Ms end = 0;
  int score = 0;
  int shots = 0;
  std::string played;  // UTC, ISO 8601; informative

  // Mode, seed, grid, resumed and inputs are equal: the same game, whatever it claims.
  bool sameGame(const Replay& other) const;
};

// Bounds on what a replay may ask of the checker.
struct VerifyLimits {
  std::size_t maxBytes = std::size_t{1} << 20;
  std::size_t maxInputs = 200'000;
  Ms maxGameTime = Ms{4} * 60 * 60 * 1000;
};

// A parsed replay, or the short lowercase word that says why the text is not one:
// "size", "malformed", "version", "mode", "limit".
struct ParsedReplay {
  std::optional<Replay> replay;
  std::string reason;
};
ParsedReplay parseReplay(std::string_view payloadText, const VerifyLimits& limits = {});

// The payload, as an object and as the text parseReplay reads.
nlohmann::json replayJson(const Replay& replay);
std::string writeReplay(const Replay& replay);

// The game a replay plays: started (or resumed) from its mode, seed and record,
// every input given at its time, then the clock moved on to the end. `shots` counts
// the shots that left the foot of the board. nullopt for a resumed record that holds
// no game.
struct Replayed {
  Game game;
  int shots = 0;
};
std::optional<Replayed> replayGame(const Replay& replay);

// The replay of a game as it stands: its mode, seed, grid and inputs, the end at its
// current time, its score; `resumed` the record it started from (null for a new game).
Replay recordReplay(const Game& game, nlohmann::json resumed, int shots, std::string played);

// The shots among outcomes.
int countShots(const Outcomes& outcomes);

// The config a replay's game is played under.
Config configOf(const Replay& replay);

struct ReplayCheck {
  enum class Status { Reached, NotReached, Refused };
  Status status = Status::Refused;
  std::string reason;  // why refused ("malformed", "version", ...), or for NotReached "score" or "shots"
  std::string mode;
  std::uint32_t seed = 0;
  int recordedScore = 0;
  int reachedScore = 0;
  int shots = 0;  // the shots the replay takes when played
};
// Plays the payload again and compares what it reaches with what it records.
ReplayCheck verifyReplay(std::string_view payloadText, const VerifyLimits& limits = {});

// A replay file's payload text, or why the file is not one to play: "size" (over
// limits.maxBytes), "malformed" (not an envelope), "check" (edited: the check value
// does not match under the salts).
struct OpenedReplay {
  std::string payload;
  std::string reason;
};
OpenedReplay openReplayFile(std::string_view fileText, envelope::Salts salts, const VerifyLimits& limits = {});

}  // namespace tintara::model
