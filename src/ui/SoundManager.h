#pragma once
// The one way the game makes sound: music streams and sound effects by name,
// played on the engine's 32 channels. Channel 1 is kept for background music.
// A name that was never loaded is silently ignored by the play operations.
#include <optional>
#include <string>
#include <vector>

namespace tintara {

class SoundManager {
 public:
  static constexpr int kMusicChannel = 1;

  // The catalogue of the game: the music streams and the effects the loading scene loads
  // (the logo jingle, which plays while they load, is loaded by that scene itself).
  static const std::vector<std::string>& catalogueStreams();
  static const std::vector<std::string>& catalogueSounds();
  // Loads every stream and sound of the catalogue.
  static void addCatalogue();

  // Loads "sfx/" + name + ".ogg" unless that name is already loaded.
  static void addStream(const std::string& name);
  static void addSound(const std::string& name);
  // Stops the music channel (the current-music value stays) and drops every stream.
  static void unloadStream();

  // Stops what plays and starts the stream on channel 1, looping forever.
  // Does nothing while music is off or when the stream is not loaded.
  static void playBackgroundMusic(const std::string& name);
  static void stopBackgroundMusic();
  // channel 0: any free channel from 2 up; otherwise that channel, only when idle.
  static void playSound(const std::string& name, int channel = 0);
  static std::optional<int> getCurrentBgm();

  static void setEnableSound(bool enabled);
  static void setEnableBkg(bool enabled);
  static bool isSoundEnabled();
  static bool isBkgEnabled();
  static void changeBackgroundVolume(double volume);
  static void changeEffectVolume(double volume);

  static bool hasStream(const std::string& name);
  static bool hasSound(const std::string& name);
};

}  // namespace tintara
