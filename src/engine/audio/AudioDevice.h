#pragma once
// Where the sound goes: SDL_mixer in a window, a recording on the manual
// clock when headless. Channels here are the device's, 0-based; the game's
// 1-based numbers live in Audio.
#include <filesystem>
#include <memory>
#include <string>

namespace engine {

enum class AudioKind { Sound, Stream };

// What a device made of one file. Kept alive by the handles that use it.
class AudioClip {
 public:
  virtual ~AudioClip() = default;
  // Length of one pass in ms; 0 when the device cannot tell.
  virtual double durationMs() const = 0;
};

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;

  // False when nothing reaches a speaker (no device, or the recording form).
  virtual bool audible() const = 0;
  // True for the headless form: Audio then keeps a list of every play.
  virtual bool records() const { return false; }
  // Why the device is as it is, for the log ("SDL_mixer 44100 Hz", "silent: ...").
  virtual std::string describe() const = 0;

  // Null when the file cannot be loaded.
  virtual std::shared_ptr<AudioClip> load(const std::filesystem::path& path, AudioKind kind) = 0;
  // Starts the clip on a channel, replacing what plays there. loops: 0 once,
  // n: n more times, -1 forever. False when it could not start.
  virtual bool start(int channel, const std::shared_ptr<AudioClip>& clip, int loops, double nowMs) = 0;
  virtual void halt(int channel) = 0;
  // Whether the channel is still sounding at that time.
  virtual bool playing(int channel, double nowMs) const = 0;
  // 0..1 per channel, and for everything.
  virtual void setVolume(int channel, double volume) = 0;
  virtual void setMasterVolume(double volume) = 0;
  // Frees the clip's data early (it no longer plays anywhere).
  virtual void release(AudioClip& clip) = 0;
  // Holds every channel where it is (the application is suspended), or lets
  // them go on. Devices that keep time on the engine's clock need nothing:
  // that clock stands still meanwhile.
  virtual void setPaused(bool) {}
  // True when a stream started on one channel silences a stream on any other
  // (SDL_mixer has a single music).
  virtual bool oneStreamAtATime() const { return false; }
};

// SDL_mixer with 32 channels, the library opened by its soname once the audio
// subsystem is up. When it or a device cannot be opened it logs why and
// returns a silent device: the game goes on without sound.
std::unique_ptr<AudioDevice> makeMixerAudioDevice(const std::string& library = "libSDL2_mixer-2.0.so.0");
// Headless: opens no device. Each file's length is read from its Ogg pages,
// and a clip "plays" for length x (loops + 1) on the caller's clock.
std::unique_ptr<AudioDevice> makeRecordingAudioDevice();
// Reaches no speaker but keeps time like the recording form (without the
// list), so the game behaves the same without sound.
std::unique_ptr<AudioDevice> makeSilentAudioDevice(std::string reason);

}  // namespace engine
