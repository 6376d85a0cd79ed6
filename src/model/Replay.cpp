/*
 * Turns a game into a JSON replay and back, and judges a recorded one by playing it again.
 * recordReplay fills a Replay from a game and writeReplay renders it as text; openReplayFile takes
 * the payload out of an envelope, in the form parseReplay reads. verifyReplay chains parseReplay
 * and replayGame, then compares score and shots with the recorded ones. replayGame itself checks
 * only the resumed record, so it relies on parseReplay for ordered input times and positions
 * inside the grid. Refusals are reported as short reason words.
 */
#include "model/Replay.h"

#include <cmath>
#include <limits>
#include <utility>

#include "base/JsonText.h"
#include "model/JsonNumber.h"
#include "model/SavedRecord.h"

namespace tintara::model {
namespace {

// Strict on purpose of type: a float such as 2.0 is refused here, unlike in jsonWholeNumber.
std::optional<long long> integer(const nlohmann::json& v, long long low, long long high) {
  return jsonInteger(v, low, high);
}

const nlohmann::json* member(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

ParsedReplay refused(const char* reason) { return {std::nullopt, reason}; }

// Upper bound for the recorded score and shots, so that their casts to int lose nothing.
constexpr long long kIntMax = std::numeric_limits<int>::max();

// One input of the array; nullopt when it is not one of the five forms.
std::optional<Input> readInput(const nlohmann::json& item, Ms maxTime, int columns, int rows) {
  // The size test must come before item[1] is read, as indexing a const array past its end is
  // undefined.
  if (!item.is_array() || item.size() < 2 || !item[1].is_string()) return std::nullopt;
  auto at = integer(item[0], 0, maxTime);
  if (!at) return std::nullopt;
  Input input;
  input.at = *at;
  const auto& kind = item[1].get_ref<const std::string&>();
  // Each form needs its exact length, so [1200,"shoot",4] is read while [1200,"shoot",4,1] falls
  // through to the final refusal.
  if (kind == "shoot" && item.size() == 3) {
    auto column = integer(item[2], 1, columns);
    if (!column) return std::nullopt;
    input.kind = Input::Kind::Shoot;
    input.column = static_cast<int>(*column);
  } else if (kind == "tap" && item.size() == 4) {
    auto row = integer(item[2], 1, rows);
    auto column = integer(item[3], 1, columns);
    if (!row || !column) return std::nullopt;
    input.kind = Input::Kind::TapCell;
    input.row = static_cast<int>(*row);
    input.column = static_cast<int>(*column);
  } else if (kind == "next" && item.size() == 2) {
    input.kind = Input::Kind::TapNextColor;
  } else if (kind == "pause" && item.size() == 2) {
    input.kind = Input::Kind::Pause;
  } else if (kind == "resume" && item.size() == 2) {
    input.kind = Input::Kind::Resume;
  } else {
    return std::nullopt;
  }
  return input;
}

// The inverse of readInput: the order of elements here must match the indexes read there. Each
// list starts with a number, so the JSON library builds an array and not an object.
nlohmann::json inputJson(const Input& input) {
  switch (input.kind) {
    case Input::Kind::Shoot: return {input.at, "shoot", input.column};
    case Input::Kind::TapCell: return {input.at, "tap", input.row, input.column};
    case Input::Kind::TapNextColor: return {input.at, "next"};
    case Input::Kind::Pause: return {input.at, "pause"};
    case Input::Kind::Resume: return {input.at, "resume"};
  }
  return nullptr;
}

}  // namespace

int countShots(const Outcomes& outcomes) {
  int shots = 0;
  for (const auto& o : outcomes)
    if (std::holds_alternative<Shot>(o.event)) ++shots;
  return shots;
}

// The version is left at the Replay default, kGameVersion. The shot count comes from the caller,
// who has to have counted the outcomes, while the end and score are read from the game.
Replay recordReplay(const Game& game, nlohmann::json resumed, int shots, std::string played) {
  Replay r;
  r.mode = game.config().mode;
  r.seed = game.config().seed;
  r.columns = game.config().columns;
  r.rows = game.config().rows;
  r.dropFall = game.config().dropFall;
  r.resumed = std::move(resumed);
  r.inputs = game.inputs();
  r.end = game.now();
  r.score = game.score();
  r.shots = shots;
  r.played = std::move(played);
  return r;
}

// Leaves out version, end, score, shots and played. The fall becomes an optional pair, so two
// absent falls are equal and an absent one differs from any present one.
bool Replay::sameGame(const Replay& other) const {
  const auto fall = [](const std::optional<DropFall>& d) {
    return d ? std::optional<std::pair<double, double>>({d->fromTop, d->perRow}) : std::nullopt;
  };
  return mode == other.mode && seed == other.seed && columns == other.columns && rows == other.rows &&
         fall(dropFall) == fall(other.dropFall) && resumed == other.resumed && inputs == other.inputs;
}

ParsedReplay parseReplay(std::string_view payloadText, const VerifyLimits& limits) {
  // Tested before decoding, so the size of the text bounds the parsing work.
  if (payloadText.size() > limits.maxBytes) return refused("size");
  auto decoded = decodeJson(payloadText);
  if (!decoded || !decoded->is_object()) return refused("malformed");
  const nlohmann::json& p = *decoded;

  // The format and the version first: a later format may differ in anything else.
  const auto* format = member(p, "replay");
  if (!format) return refused("malformed");
  // Low and high are the same, so only the integer kReplayFormat passes; any other value, of
  // whatever type, gives "version", and only a missing key gives "malformed".
  if (integer(*format, kReplayFormat, kReplayFormat) == std::nullopt) return refused("version");
  const auto* version = member(p, "version");
  if (!version || !version->is_string()) return refused("malformed");
  if (version->get_ref<const std::string&>() != kGameVersion) return refused("version");

  Replay r;
  r.version = version->get<std::string>();
  const auto* mode = member(p, "mode");
  if (!mode || !mode->is_string()) return refused("malformed");
  auto known = modeFromName(mode->get_ref<const std::string&>());
  if (!known) return refused("mode");
  r.mode = *known;

  const auto* seed = member(p, "seed");
  // The range is that of the 32-bit seed: 4294967295 passes and 4294967296 is refused, where a
  // bare cast would wrap it to 0.
  auto seedValue = seed ? integer(*seed, 0, std::numeric_limits<std::uint32_t>::max()) : std::nullopt;
  if (!seedValue) return refused("malformed");
  r.seed = static_cast<std::uint32_t>(*seedValue);

  // The grid: the first replays name none and were played on kColumns x kRows.
  if (const auto* columns = member(p, "columns")) {
    // The grid has to be settled before the inputs are read, since readInput checks their rows and
    // columns against it.
    auto value = integer(*columns, 1, kMaxColumns);
    if (!value) return refused("malformed");
    r.columns = static_cast<int>(*value);
  }
  if (const auto* rows = member(p, "rows")) {
    auto value = integer(*rows, 1, kMaxRows);
    if (!value) return refused("malformed");
    r.rows = static_cast<int>(*value);
  }
  // A missing key and a null both leave dropFall empty; replayJson writes null for an empty one.
  if (const auto* fall = member(p, "dropFall"); fall && !fall->is_null()) {
    const auto* fromTop = fall->is_object() ? member(*fall, "fromTop") : nullptr;
    const auto* perRow = fall->is_object() ? member(*fall, "perRow") : nullptr;
    const auto sane = [](const nlohmann::json* v) {
      return v && v->is_number() && std::isfinite(v->get<double>()) && v->get<double>() >= 0 &&
             v->get<double>() <= 1e6;
    };
    if (!sane(fromTop) || !sane(perRow)) return refused("malformed");
    r.dropFall = DropFall{fromTop->get<double>(), perRow->get<double>()};
  }

  const auto* resumed = member(p, "resumed");
  // The key is required even for a new game, which must state null.
  if (!resumed || !(resumed->is_null() || resumed->is_object())) return refused("malformed");
  if (resumed->is_object()) {
    // Only tests that the record can be read; the raw JSON is kept, and replayGame reads it again.
    if (!readRecord(*resumed)) return refused("malformed");
    // A saved game of another mode is not this game's start.
    const auto* savedMode = member(*resumed, "mode");
    if (savedMode && !(savedMode->is_string() && savedMode->get_ref<const std::string&>() == modeName(r.mode)))
      return refused("malformed");
  }
  r.resumed = *resumed;

  const auto* end = member(p, "end");
  if (!end || !end->is_number_integer()) return refused("malformed");
  // Read with the widest range first, so that an overlong game is told apart: -1 is "malformed",
  // while 14400001 under the default limits is "limit".
  auto endValue = integer(*end, 0, std::numeric_limits<long long>::max());
  if (!endValue) return refused("malformed");
  if (*endValue > limits.maxGameTime) return refused("limit");
  r.end = *endValue;

  const auto* inputs = member(p, "inputs");
  if (!inputs || !inputs->is_array()) return refused("malformed");
  // Checked before the reserve below, so the count in the payload cannot ask for more memory than
  // the limit allows.
  if (inputs->size() > limits.maxInputs) return refused("limit");
  r.inputs.reserve(inputs->size());
  Ms last = 0;
  for (const auto& item : *inputs) {
    auto input = readInput(item, r.end, r.columns, r.rows);
    // Times may repeat but not go back: 500, 500 passes and 500, 499 is refused. readInput has
    // already held each one to the end time.
    if (!input || input->at < last) return refused("malformed");
    last = input->at;
    r.inputs.push_back(*input);
  }

  const auto* score = member(p, "score");
  const auto* shots = member(p, "shots");
  auto scoreValue = score ? integer(*score, 0, kIntMax) : std::nullopt;
  auto shotsValue = shots ? integer(*shots, 0, kIntMax) : std::nullopt;
  if (!scoreValue || !shotsValue) return refused("malformed");
  r.score = static_cast<int>(*scoreValue);
  r.shots = static_cast<int>(*shotsValue);

  const auto* played = member(p, "played");
  if (!played || !played->is_string()) return refused("malformed");
  r.played = played->get<std::string>();
  return {std::move(r), {}};
}

nlohmann::json replayJson(const Replay& r) {
  nlohmann::json inputs = nlohmann::json::array();
  for (const auto& input : r.inputs) inputs.push_back(inputJson(input));
  nlohmann::json fall = nullptr;
  // Two pairs that each start with a string make the JSON library build an object, with the keys
  // parseReplay looks up.
  if (r.dropFall) fall = {{"fromTop", r.dropFall->fromTop}, {"perRow", r.dropFall->perRow}};
  return {{"replay", kReplayFormat}, {"version", r.version},  {"mode", modeName(r.mode)},
          {"seed", r.seed},          {"columns", r.columns},  {"rows", r.rows},
          {"dropFall", fall},        {"resumed", r.resumed},  {"inputs", std::move(inputs)},
          {"end", r.end},            {"score", r.score},      {"shots", r.shots},
          {"played", r.played}};
}

std::string writeReplay(const Replay& replay) { return encodeJson(replayJson(replay)); }

Config configOf(const Replay& replay) {
  return Config{replay.mode, replay.seed, replay.columns, replay.rows, replay.dropFall};
}

std::optional<Replayed> replayGame(const Replay& replay) {
  std::optional<Record> saved;
  if (!replay.resumed.is_null()) {
    saved = readRecord(replay.resumed);
    if (!saved) return std::nullopt;
  }
  Replayed played{Game(configOf(replay), saved), 0};
  Game& game = played.game;
  // Shots among the opening outcomes count too, before any input is applied.
  played.shots = countShots(game.opening());
  for (const auto& input : replay.inputs) {
    // Time moves by the difference only: with now() at 300, an input at 500 advances 200, and one
    // at 300 is applied at once. Shots that come out while time passes are counted as well as
    // those from the input itself.
    if (input.at > game.now()) played.shots += countShots(game.advance(input.at - game.now()));
    played.shots += countShots(game.apply(input));
  }
  // The stretch after the last input can still change the score and shots, so it is played before
  // anything is compared.
  if (replay.end > game.now()) played.shots += countShots(game.advance(replay.end - game.now()));
  return played;
}

ReplayCheck verifyReplay(std::string_view payloadText, const VerifyLimits& limits) {
  // The status starts as Refused, so the early returns need only set a reason.
  ReplayCheck check;
  ParsedReplay parsed = parseReplay(payloadText, limits);
  if (!parsed.replay) {
    check.reason = parsed.reason;
    return check;
  }
  const Replay& replay = *parsed.replay;
  check.mode = modeName(replay.mode);
  check.seed = replay.seed;
  check.recordedScore = replay.score;
  auto played = replayGame(replay);
  if (!played) {
    check.reason = "malformed";
    return check;
  }
  check.reachedScore = played->game.score();
  check.shots = played->shots;
  // The score is compared first, so a replay that differs in both reports "score"; the reached
  // score and shots are filled in either way.
  if (check.reachedScore != replay.score) {
    check.status = ReplayCheck::Status::NotReached;
    check.reason = "score";
  } else if (check.shots != replay.shots) {
    check.status = ReplayCheck::Status::NotReached;
    check.reason = "shots";
  } else {
    check.status = ReplayCheck::Status::Reached;
  }
  return check;
}

OpenedReplay openReplayFile(std::string_view fileText, envelope::Salts salts, const VerifyLimits& limits) {
  // This limit is on the whole envelope text; parseReplay applies the same limit to the payload
  // alone.
  if (fileText.size() > limits.maxBytes) return {{}, "size"};
  envelope::Opened opened = envelope::open(fileText, salts);
  using Status = envelope::Opened::Status;
  // A failed check value gets its own word; every other status but Ok counts as "malformed".
  if (opened.status == Status::Mismatch) return {{}, "check"};
  if (opened.status != Status::Ok) return {{}, "malformed"};
  return {std::move(opened.payload), {}};
}

}  // namespace tintara::model
