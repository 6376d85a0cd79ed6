/*
 * Gathers a game's outcomes into a tally, folds the tally into the totals of its mode, and turns
 * the totals into JSON and back. One table of names and member pointers drives both directions, so
 * the written and the read form cannot drift apart. Adding a game changes memory only; save has to
 * be called to queue the write.
 */
#include "persistence/Statistics.h"

#include <limits>

#include "model/JsonNumber.h"

namespace tintara {
namespace {

// modes_ is indexed by the enum's value, so a mode listed here must have a value below 3, the size
// of that array.
constexpr model::Mode kModes[] = {model::Mode::Classic, model::Mode::Super, model::Mode::Frozen};

// The members of the file, in the order they are written.
struct Member {
  const char* name;
  long long ModeStatistics::*field;
};
// A new counter in ModeStatistics needs a row here, or it is neither written nor read back.
constexpr Member kMembers[] = {
    {"games", &ModeStatistics::games},           {"bestScore", &ModeStatistics::bestScore},
    {"totalScore", &ModeStatistics::totalScore}, {"bestChain", &ModeStatistics::bestChain},
    {"cellsCleared", &ModeStatistics::cellsCleared}, {"bonusUsed", &ModeStatistics::bonusUsed},
    {"clocksUsed", &ModeStatistics::clocksUsed}, {"slowTimes", &ModeStatistics::slowTimes},
    {"playedMs", &ModeStatistics::playedMs},
};

}  // namespace

void GameTally::add(const model::Outcomes& outcomes) {
  for (const auto& o : outcomes) {
    // The chain keeps its maximum while the others add up: steps of 1, 2 and 3 leave 3, and a
    // Scored with 4 cells adds 4.
    if (const auto* step = std::get_if<model::ChainStep>(&o.event)) bestChain = std::max<long long>(bestChain, step->chain);
    else if (const auto* scored = std::get_if<model::Scored>(&o.event)) cellsCleared += static_cast<long long>(scored->cells.size());
    else if (std::holds_alternative<model::BonusTriggered>(o.event)) ++bonusUsed;
    else if (std::holds_alternative<model::ClockUsed>(o.event)) ++clocksUsed;
    else if (std::holds_alternative<model::SlowTimeStarted>(o.event)) ++slowTimes;
  }
}

void Statistics::addGame(model::Mode mode, int score, model::Ms played, const GameTally& tally) {
  ModeStatistics& m = modes_[static_cast<std::size_t>(mode)];
  ++m.games;
  // Games of 300 and then 200 leave a best of 300, a total of 500 and an average of 250.
  m.bestScore = std::max<long long>(m.bestScore, score);
  m.totalScore += score;
  m.bestChain = std::max(m.bestChain, tally.bestChain);
  m.cellsCleared += tally.cellsCleared;
  m.bonusUsed += tally.bonusUsed;
  m.clocksUsed += tally.clocksUsed;
  m.slowTimes += tally.slowTimes;
  m.playedMs += std::max<model::Ms>(0, played);
}

nlohmann::json Statistics::toJson() const {
  nlohmann::json out = nlohmann::json::object();
  for (model::Mode mode : kModes) {
    nlohmann::json m = nlohmann::json::object();
    for (const auto& member : kMembers) m[member.name] = of(mode).*member.field;
    out[std::string(model::modeName(mode))] = std::move(m);
  }
  return out;
}

Statistics Statistics::fromJson(const nlohmann::json& value) {
  Statistics s;
  if (!value.is_object()) return s;
  for (model::Mode mode : kModes) {
    auto it = value.find(std::string(model::modeName(mode)));
    if (it == value.end() || !it->is_object()) continue;
    for (const auto& member : kMembers) {
      auto field = it->find(member.name);
      if (field == it->end()) continue;
      // The upper limit is half the range of long long, which leaves later games room to add to
      // the counter without overflow.
      s.modes_[static_cast<std::size_t>(mode)].*member.field =
          jsonInteger(*field, 0, std::numeric_limits<long long>::max() / 2).value_or(0);
    }
  }
  return s;
}

Statistics Statistics::load() {
  utils::LoadResult loaded = utils::loadData(kFileName, true);
  // An unset `modified` passes here: a missing file arrives as an empty object and reads as zeros.
  if (!loaded.value || loaded.modified.value_or(false)) return {};
  return fromJson(*loaded.value);
}

void Statistics::save(utils::SaveCallback onComplete) const {
  utils::saveData(toJson(), kFileName, true, false, std::move(onComplete));
}

}  // namespace tintara
