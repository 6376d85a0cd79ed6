#pragma once
// The player's choices beyond the two sound switches, kept in the settings
// file: music and effects volumes (0 to 100 %), reduced motion, analytics and
// fullscreen. Read through here, a stored value that is out of range is
// clamped and one of the wrong kind reads as the default, so a hand-edited
// file never stops the game.
#include <string>

namespace tintara {

namespace PlayerSettings {

inline constexpr const char* kMusicVolume = "musicVolume";
inline constexpr const char* kSoundVolume = "soundVolume";
inline constexpr const char* kReducedMotion = "reducedMotion";
inline constexpr const char* kAnalyticsOff = "analyticsOff";
inline constexpr const char* kFullscreen = "fullscreen";
inline constexpr int kDefaultVolume = 100;

int musicVolume();
int soundVolume();
void setMusicVolume(int percent);
void setSoundVolume(int percent);

bool reducedMotion();
void setReducedMotion(bool on);

bool analyticsOn();
void setAnalyticsOn(bool on);

bool fullscreen();

// The music switch and volume, and the effects switch and volume, reach the
// mixer: a switch that is off means volume 0, one that is on the slider's value.
void applySound();

}  // namespace PlayerSettings

}  // namespace tintara
