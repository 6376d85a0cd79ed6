#include "ingame/ReplayDriver.h"

#include <iterator>
#include <utility>
#include <vector>

#include "base/FileReader.h"
#include "model/SavedRecord.h"
#include "persistence/GameConfig.h"
#include "persistence/ReplayStore.h"

namespace tintara {
namespace {

// What each refusal word means to the one who asked for the file.
const char* refusalText(const std::string& reason) {
  if (reason == "size") return "over 1 MB";
  if (reason == "check") return "edited (its check value does not match)";
  if (reason == "version") return "of another version";
  if (reason == "mode") return "of an unknown mode";
  if (reason == "limit") return "longer than a replay may be";
  return "damaged or cut short";
}

void append(model::Outcomes& to, model::Outcomes more) {
  to.insert(to.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

}  // namespace

std::string refusalLine(const std::filesystem::path& file, const std::string& reason) {
  return engine::quoteText(file.string(), 200) + ": refused, " + refusalText(reason) + " (" + reason + ")";
}

ReplayFile openReplay(const std::filesystem::path& file) {
  const model::VerifyLimits limits;
  ReplayFile result;
  engine::FileRead read = engine::readFile(file, engine::FileKind::Data, limits.maxBytes);
  if (read.status == engine::FileRead::Status::TooLarge) {
    result.refusal = refusalLine(file, "size");
    return result;
  }
  if (!read.ok()) {
    result.refusal = "cannot read replay " + read.error;
    return result;
  }
  const auto& config = gameConfig();
  model::OpenedReplay opened = model::openReplayFile(read.bytes, {config.checkSaltLead, config.checkSaltTrail}, limits);
  if (!opened.reason.empty()) {
    result.refusal = refusalLine(file, opened.reason);
    return result;
  }
  result.payload = std::move(opened.payload);
  return result;
}

ReplayFile readReplay(const std::filesystem::path& file) {
  ReplayFile result = openReplay(file);
  if (!result.refusal.empty()) return result;
  model::ParsedReplay parsed = model::parseReplay(result.payload);
  if (!parsed.replay) {
    result.refusal = refusalLine(file, parsed.reason);
    return result;
  }
  // A resumed record that holds no game cannot be played either.
  if (!parsed.replay->resumed.is_null() && !model::readRecord(parsed.replay->resumed)) {
    result.refusal = refusalLine(file, "malformed");
    return result;
  }
  result.replay = std::move(parsed.replay);
  return result;
}

std::optional<model::Replay> findReplay(const std::string& nameOrPath) {
  // A bare kept name is looked up in the documents folder only; anything else is a path.
  if (replays::numberOf(nameOrPath) && nameOrPath.find('/') == std::string::npos) return replays::load(nameOrPath);
  return readReplay(nameOrPath).replay;
}

std::optional<GameDriver> replayDriver(const model::Replay& replay) {
  GameDriver driver;
  driver.config = model::configOf(replay);
  if (!replay.resumed.is_null()) {
    driver.resumed = model::readRecord(replay.resumed);
    if (!driver.resumed) return std::nullopt;
  }
  driver.label = "REPLAY";
  driver.frame = [inputs = replay.inputs, next = std::size_t{0}, ownPause = false](model::Game& game,
                                                                                  model::Ms ms) mutable {
    model::Outcomes out;
    // Paused by the one watching, not by the recording: time stands still.
    if (game.isPaused() && !ownPause) return out;
    const model::Ms target = game.now() + std::max<model::Ms>(ms, 0);
    // Each input at its time, as model::replayGame gives them; a recorded pause
    // holds the clock, so its resume comes at the same game time.
    while (next < inputs.size() && inputs[next].at <= target) {
      const model::Input& input = inputs[next++];
      if (input.at > game.now()) append(out, game.advance(input.at - game.now()));
      append(out, game.apply(input));
      if (input.kind == model::Input::Kind::Pause || input.kind == model::Input::Kind::Resume)
        ownPause = game.isPaused();
    }
    if (target > game.now()) append(out, game.advance(target - game.now()));
    return out;
  };
  return driver;
}

}  // namespace tintara
