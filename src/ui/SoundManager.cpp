/*
 * Keeps the loaded music streams and effects by name and plays them on the engine's audio
 * channels. The operations go through one shared state that is bound to the running engine and
 * starts over when that engine changes. A sound has to be added before it can be played, and
 * playing an unknown name does nothing. The two switches are checked when a play is requested;
 * they do not touch what is already sounding.
 */
#include "ui/SoundManager.h"

#include <map>

#include "base/Services.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/audio/Audio.h"
#include "ui/Globals.h"
#include "ui/SoundCues.h"

namespace tintara {

namespace {

struct State {
  engine::Engine* engine = nullptr;
  // The stage of that engine: a new engine built where an old one was is
  // told apart by its own stage.
  std::weak_ptr<engine::Group> stage;
  std::map<std::string, engine::AudioHandlePtr> streams;
  std::map<std::string, engine::AudioHandlePtr> sounds;
  // The channel number, not the piece's name; empty until music first starts and again after
  // stopBackgroundMusic.
  std::optional<int> currentMusic;
  bool soundEnabled = true;
  bool musicEnabled = true;
};

State& raw() { return services().get<State>(); }

// The state bound to the engine the game runs on; a new engine starts afresh
// with channel 1 kept for music.
State& state() {
  State& s = raw();
  engine::Engine* current = hasApp() ? &app() : nullptr;
  // The engine's address alone is not enough, since a new engine may get the old one's. The weak
  // stage pointer then differs or has expired, so the state is not taken for the same. With no
  // app, a state without an engine is current.
  const bool same = current ? s.engine == current && s.stage.lock() == current->stage().rootPtr() : !s.engine;
  if (!same) {
    // Drops all handles and the current music, and turns both switches back on.
    s = State{};
    s.engine = current;
    if (current) {
      s.stage = current->stage().rootPtr();
      current->audio().reserveChannels(1);
    }
  }
  return s;
}

// Gives a null handle after logging a failed load. The add methods then store nothing, so adding
// the name again tries the file again.
engine::AudioHandlePtr load(const std::string& name, bool stream) {
  const std::string path = app().display().resolve("sfx/" + name + ".ogg").string();
  auto handle = stream ? app().audio().loadStream(path) : app().audio().loadSound(path);
  if (!handle) engine::log("SoundManager: can not load " + path);
  return handle;
}

}  // namespace

const std::vector<std::string>& SoundManager::catalogueStreams() {
  static const std::vector<std::string> names = {"bgmgameover", "bgmingame", "bgmmainmenu"};
  return names;
}

const std::vector<std::string>& SoundManager::catalogueSounds() {
  // The board's cues (chain steps, ice, clock, danger) follow the sounds the rules name.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n = {"bonus_appear", "bonus_tap", "click",  "clink", "gameover", "level_up", "match_1",
                                  "match_2",      "newrow",    "prisea", "shot",  "uiclick",  "stampdown"};
    for (const auto& cue : SoundCues::allNames()) n.push_back(cue);
    return n;
  }();
  return names;
}

void SoundManager::addCatalogue() {
  for (const auto& name : catalogueStreams()) addStream(name);
  for (const auto& name : catalogueSounds()) addSound(name);
}

void SoundManager::addStream(const std::string& name) {
  State& s = state();
  // Checked before loading, so running the catalogue twice reads no loaded file again.
  if (!s.engine || s.streams.count(name)) return;
  if (auto handle = load(name, true)) s.streams[name] = handle;
}

void SoundManager::addSound(const std::string& name) {
  State& s = state();
  if (!s.engine || s.sounds.count(name)) return;
  if (auto handle = load(name, false)) s.sounds[name] = handle;
}

void SoundManager::unloadStream() {
  State& s = state();
  if (!s.engine) return;
  // The music is stopped before its handle is disposed of below. Effects are left alone.
  if (s.currentMusic) app().audio().stop(*s.currentMusic);
  for (auto& [name, handle] : s.streams) app().audio().dispose(handle);
  s.streams.clear();
}

void SoundManager::playBackgroundMusic(const std::string& name) {
  State& s = state();
  // With music off this returns before the stop below, so a piece already playing goes on.
  if (!s.engine || !s.musicEnabled) return;
  auto it = s.streams.find(name);
  if (it == s.streams.end()) return;
  // Always from the beginning, even when that piece is the one playing.
  if (s.currentMusic) app().audio().stop(*s.currentMusic);
  engine::PlayOptions options;
  options.channel = kMusicChannel;
  options.loops = -1;
  app().audio().play(it->second, std::move(options));
  s.currentMusic = kMusicChannel;
}

void SoundManager::stopBackgroundMusic() {
  State& s = state();
  if (!s.engine) return;
  if (s.currentMusic) app().audio().stop(*s.currentMusic);
  s.currentMusic.reset();
}

void SoundManager::playSound(const std::string& name, int channel) {
  State& s = state();
  if (!s.engine || !s.soundEnabled) return;
  auto it = s.sounds.find(name);
  if (it == s.sounds.end()) return;
  auto& audio = app().audio();
  // A requested channel that is busy drops the new sound instead of cutting the old one.
  if (channel > 0 && audio.isChannelActive(channel)) return;
  engine::PlayOptions options;
  // Negative channels are treated like 0 and leave the choice to the engine.
  options.channel = channel > 0 ? channel : 0;
  audio.play(it->second, std::move(options));
}

std::optional<int> SoundManager::getCurrentBgm() { return state().currentMusic; }

void SoundManager::setEnableSound(bool enabled) { state().soundEnabled = enabled; }
// Sets the flag only; silencing the current piece takes stopBackgroundMusic.
void SoundManager::setEnableBkg(bool enabled) { state().musicEnabled = enabled; }
bool SoundManager::isSoundEnabled() { return state().soundEnabled; }
bool SoundManager::isBkgEnabled() { return state().musicEnabled; }

void SoundManager::changeBackgroundVolume(double volume) {
  if (state().engine) app().audio().setVolume(volume, kMusicChannel);
}

void SoundManager::changeEffectVolume(double volume) {
  if (!state().engine) return;
  // Starts at channel 2, so the music volume stays as it is.
  for (int ch = kMusicChannel + 1; ch <= engine::Audio::kChannels; ++ch) app().audio().setVolume(volume, ch);
}

bool SoundManager::hasStream(const std::string& name) { return state().streams.count(name) != 0; }
bool SoundManager::hasSound(const std::string& name) { return state().sounds.count(name) != 0; }

}  // namespace tintara
