#pragma once
// The player's settings ("setting", plain JSON) and the first-run marker (".play.cnt").
#include <string>

#include <nlohmann/json.hpp>

#include "persistence/utils.h"

namespace tintara {

class SettingManager {
 public:
  static inline const char* const kSettingFile = "setting";
  static inline const char* const kPlayMarkerFile = ".play.cnt";

  // The one store of the program.
  static SettingManager& instance();

  // Reads the marker; without `run` this is the first run, and the marker is written.
  void initPlay();
  bool checkFirstRun() const { return firstRun_; }

  // Reads the settings; text that is not a JSON object gives music and sound on, a
  // missing file an empty map. The settings are written back at once.
  void loadSetting();
  // The settings have been read (the loading step has run).
  bool isLoaded() const { return loaded_; }

  // The stored value; when absent (or stored as null), the default, which is also kept
  // in memory (not written) unless it is null or false.
  nlohmann::json get(const std::string& key, const nlohmann::json& fallback = nullptr);
  // The same for a flag; a stored value that is not a boolean reads as the default.
  bool getFlag(const std::string& key, bool fallback);
  // A whole number kept within [low, high]: a stored number outside is clamped
  // (rounded to the nearest whole), any other stored value reads as the default.
  long long getNumber(const std::string& key, long long fallback, long long low, long long high);

  // Stores the value in memory; writes the file only when `saveNow` is set.
  void set(const std::string& key, nlohmann::json value, bool saveNow = false);

  // Writes the whole settings map, plain.
  void save(utils::SaveCallback onComplete = {});

  const nlohmann::json& settings() const { return settings_; }

 private:
  nlohmann::json settings_ = nlohmann::json::object();
  bool firstRun_ = false;
  bool loaded_ = false;
};

}  // namespace tintara
