/*
 * Keeps two counters, games since the last reminder and reminders shown, and decides from them
 * when to ask for a rating. addPlayCount raises the first and reports whether a reminder is due;
 * it shows nothing, so the caller must follow with showReminder, which resets it. Both work on one
 * record, loaded on first use and written after each change.
 */
#include "ingame/RateReminder.h"

#include <optional>

#include "base/Services.h"
#include "engine/Engine.h"
#include "persistence/GameConfig.h"
#include "persistence/utils.h"
#include "ui/Globals.h"

namespace tintara {

namespace {
// Compared with the games since the last reminder, as showReminder sets playCount back to 0:
// reminders fall after games 3, 8, 18 and 28 if each is shown when due.
constexpr int kFirstAfter = 3;
constexpr int kSecondAfter = 5;
constexpr int kThenEvery = 10;

nlohmann::json freshRecord() { return {{"playCount", 0}, {"show", 0}}; }

// Read from the file on first use in a run.
struct Loaded {
  std::optional<nlohmann::json> record;
};
std::optional<nlohmann::json>& loaded() { return services().get<Loaded>().record; }

void write() { utils::saveData(*loaded(), RateReminder::kFile, true); }

nlohmann::json& current() {
  auto& record = loaded();
  if (record) return *record;
  const utils::LoadResult read = utils::loadData(RateReminder::kFile, true);
  const bool usable = !read.modified.value_or(false) && read.value && read.value->is_object() &&
                      read.value->contains("playCount") && (*read.value)["playCount"].is_number();
  if (usable) {
    record = *read.value;
    return *record;
  }
  record = freshRecord();
  write();
  return *record;
}

// A missing or non-numeric counter reads as 0; current() itself only insists on playCount.
int counter(const nlohmann::json& record, const char* key) {
  auto it = record.find(key);
  return it != record.end() && it->is_number() ? it->get<int>() : 0;
}

bool disabled(const nlohmann::json& record) {
  auto it = record.find("disabled");
  return it != record.end() && it->is_boolean() && it->get<bool>();
}
}  // namespace

bool RateReminder::addPlayCount(int games) {
  nlohmann::json& record = current();
  if (disabled(record)) return false;
  const int playCount = counter(record, "playCount") + games;
  const int shown = counter(record, "show");
  record["playCount"] = playCount;
  // Tests for "at least", so a reminder that is due but not shown stays due after the next game.
  const bool due = (shown == 0 && playCount >= kFirstAfter) || (shown == 1 && playCount >= kSecondAfter) ||
                   (shown >= 2 && playCount >= kThenEvery);
  write();
  return due;
}

void RateReminder::showReminder(std::function<void()> action) {
  app().alerts().show(kTitle, kMessage, {kYes, kLater}, [action = std::move(action)](const engine::AlertEvent& e) {
    // Index 1 is the first button, kYes; any other answer leaves the reminders on.
    if (e.action == "clicked" && e.index == 1) {
      app().openURL(rateLink());
      current()["disabled"] = true;
      write();
    }
    if (action) action();
  });
  // Counted without waiting for the answer, so a dialog left unanswered still starts the next
  // interval.
  nlohmann::json& record = current();
  record["show"] = counter(record, "show") + 1;
  record["playCount"] = 0;
  write();
}

std::string RateReminder::rateLink() {
  const GameConfig& config = gameConfig();
  return app().system().targetStore() == "apple" ? config.rateLinkApple : config.rateLink;
}

const nlohmann::json& RateReminder::record() { return current(); }

}  // namespace tintara
