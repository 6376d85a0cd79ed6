/*
 * Reads and writes the player's choices through SettingManager, and hands the sound choices to
 * SoundManager. The volume setters do not call applySound themselves; it reads switches and
 * volumes from the settings each time it runs.
 */
#include "ui/PlayerSettings.h"

#include <algorithm>
#include <cmath>

#include "persistence/SettingManager.h"
#include "ui/SoundManager.h"
#ifdef __EMSCRIPTEN__
#include "engine/web/Browser.h"
#endif

namespace tintara {

namespace PlayerSettings {
namespace {
// The cast drops any fraction, so a stored 62.9 reads as 62.
int percent(const char* key) { return static_cast<int>(SettingManager::instance().getNumber(key, kDefaultVolume, 0, 100)); }
void setPercent(const char* key, int value) { SettingManager::instance().set(key, std::clamp(value, 0, 100)); }
}  // namespace

int musicVolume() { return percent(kMusicVolume); }
int soundVolume() { return percent(kSoundVolume); }
void setMusicVolume(int value) { setPercent(kMusicVolume, value); }
void setSoundVolume(int value) { setPercent(kSoundVolume, value); }

// What the player's system asks for, until the player chooses in the settings.
bool systemReducedMotion() {
#ifdef __EMSCRIPTEN__
  // Asked once, on the first call; a later change of the system preference goes unnoticed until
  // the next run.
  static const bool reduce = engine::web::prefersReducedMotion();
  return reduce;
#else
  return false;
#endif
}

bool reducedMotion() { return SettingManager::instance().getFlag(kReducedMotion, systemReducedMotion()); }
void setReducedMotion(bool on) { SettingManager::instance().set(kReducedMotion, on); }

// The stored flag is the opt-out, so with no entry analytics is on.
bool analyticsOn() { return !SettingManager::instance().getFlag(kAnalyticsOff, false); }
void setAnalyticsOn(bool on) { SettingManager::instance().set(kAnalyticsOff, !on); }

bool fullscreen() { return SettingManager::instance().getFlag(kFullscreen, false); }

void applySound() {
  SettingManager& settings = SettingManager::instance();
  const bool music = settings.getFlag("music", true);
  const bool sound = settings.getFlag("sound", true);
  SoundManager::setEnableBkg(music);
  SoundManager::setEnableSound(sound);
  // Switching off leaves the stored volume alone, so switching on restores it. Dividing by 100.0
  // keeps the fraction: 45 gives 0.45, where integer division would give 0.
  SoundManager::changeBackgroundVolume(music ? musicVolume() / 100.0 : 0);
  SoundManager::changeEffectVolume(sound ? soundVolume() / 100.0 : 0);
}

}  // namespace PlayerSettings

}  // namespace tintara
