/*
 * Keeps the settings as one JSON object in memory, filled from a plain file and read by key with a
 * fallback. Reading through get can put a default into that object, so the next save writes it
 * too; getNumber leaves the object alone. loadSetting replaces the whole object, so it belongs
 * before other reads and sets. The first-run marker is a separate file that initPlay alone
 * handles.
 */
#include "persistence/SettingManager.h"

#include <algorithm>
#include <cmath>

#include "base/Services.h"

namespace tintara {

SettingManager& SettingManager::instance() { return services().get<SettingManager>(); }

void SettingManager::initPlay() {
  auto loaded = utils::loadData(kPlayMarkerFile);
  bool played = false;
  if (loaded.value && loaded.value->is_object()) {
    auto run = loaded.value->find("run");
    played = run != loaded.value->end() && !run->is_null() && *run != false;
  }
  firstRun_ = !played;
  if (firstRun_) utils::saveData({{"run", true}}, kPlayMarkerFile);
}

void SettingManager::loadSetting() {
  auto loaded = utils::loadData(kSettingFile);
  if (loaded.value && loaded.value->is_object())
    settings_ = std::move(*loaded.value);
  else
    settings_ = {{"music", true}, {"sound", true}};
  loaded_ = true;
  save();
}

nlohmann::json SettingManager::get(const std::string& key, const nlohmann::json& fallback) {
  // A stored null is no value: the key counts as absent.
  if (auto it = settings_.find(key); it != settings_.end() && !it->is_null()) return *it;
  if (!fallback.is_null() && fallback != false) settings_[key] = fallback;
  return fallback;
}

bool SettingManager::getFlag(const std::string& key, bool fallback) {
  nlohmann::json value = get(key, fallback);
  return value.is_boolean() ? value.get<bool>() : fallback;
}

long long SettingManager::getNumber(const std::string& key, long long fallback, long long low, long long high) {
  auto it = settings_.find(key);
  // `low` must not exceed `high`, as std::clamp requires; the fallback is held to the same bounds.
  if (it == settings_.end() || !it->is_number()) return std::clamp(fallback, low, high);
  const double v = it->get<double>();
  if (!std::isfinite(v)) return std::clamp(fallback, low, high);
  // Clamping first keeps a huge number out of the rounding: with bounds 0 and 100, 1e300 gives 100
  // and 49.6 gives 50.
  return static_cast<long long>(std::llround(std::clamp(v, static_cast<double>(low), static_cast<double>(high))));
}

void SettingManager::set(const std::string& key, nlohmann::json value, bool saveNow) {
  settings_[key] = std::move(value);
  if (saveNow) save();
}

void SettingManager::save(utils::SaveCallback onComplete) {
  utils::saveData(settings_, kSettingFile, false, false, std::move(onComplete));
}

}  // namespace tintara
