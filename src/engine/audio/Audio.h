#pragma once
// The 32 audio channels as the game sees them, numbered 1..32.
//
//   auto shot = audio.loadSound(path);        // null when it cannot load
//   int ch = audio.play(shot);                // channel used, 0 when none
//   audio.play(music, 1, -1);                 // channel 1, looping forever
//   audio.isChannelActive(ch);                // true while it sounds
//
// A null or disposed handle plays nothing: a sound that failed to load keeps
// the game silent, never stopped. Completions run on the game thread, from
// update() (called once a frame by the runtime), never from the audio thread
// and never inside play() or stop().
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/AudioDevice.h"

namespace engine {

class Audio;

// A loaded sound (whole in memory) or stream (read while it plays).
class AudioHandle {
 public:
  AudioHandle(std::string name, std::filesystem::path path, AudioKind kind, std::shared_ptr<AudioClip> clip);
  AudioHandle(const AudioHandle&) = delete;
  AudioHandle& operator=(const AudioHandle&) = delete;

  // The file's stem: "shot" for "sfx/shot.ogg".
  const std::string& name() const { return name_; }
  const std::filesystem::path& path() const { return path_; }
  AudioKind kind() const { return kind_; }
  double durationMs() const { return clip_ ? clip_->durationMs() : 0; }
  bool disposed() const { return !clip_; }

 private:
  friend class Audio;
  std::string name_;
  std::filesystem::path path_;
  AudioKind kind_;
  std::shared_ptr<AudioClip> clip_;
};

using AudioHandlePtr = std::shared_ptr<AudioHandle>;

struct AudioCompletion {
  int channel = 0;
  std::string name;
  bool completed = false;  // true: played to its end; false: stopped or replaced
};

struct PlayOptions {
  int channel = 0;  // 0: the lowest free channel above the reserved ones
  int loops = 0;    // 0 once, n: n more times, -1 forever
  std::function<void(const AudioCompletion&)> onComplete;
};

// One play, as the recording keeps it.
struct AudioPlay {
  int channel = 0;
  std::string name;
  double startMs = 0;
  int loops = 0;
  std::optional<double> stopMs;  // absent while it sounds
  bool ended = false;            // true: ran to its end; false: stopped
};

class Audio {
 public:
  static constexpr int kChannels = 32;

  Audio(std::unique_ptr<AudioDevice> device, std::function<double()> nowMs);
  ~Audio();
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  AudioHandlePtr loadSound(const std::filesystem::path& path);
  AudioHandlePtr loadStream(const std::filesystem::path& path);
  // Stops every channel playing it and frees its data; the handle stays
  // valid but plays nothing from then on.
  void dispose(const AudioHandlePtr& handle);

  // The channel used, or 0 (nothing free, bad channel, no sound).
  // A given channel is taken even when busy: what played there is stopped.
  int play(const AudioHandlePtr& handle, PlayOptions options = {});
  int play(const AudioHandlePtr& handle, int channel, int loops = 0,
           std::function<void(const AudioCompletion&)> onComplete = {});
  bool isChannelActive(int channel) const;
  // channel 0: every channel.
  void stop(int channel = 0);

  // channel 0: the master volume. Volumes are clamped to 0..1.
  void setVolume(double volume, int channel = 0);
  double getVolume(int channel = 0) const;

  // Keeps channels 1..n out of "any free channel" (they can still be named).
  void reserveChannels(int n);
  int reservedChannels() const { return reserved_; }
  int freeChannels() const;  // unreserved channels not sounding

  // Notices finished channels and runs the completions that are due.
  void update();
  // How often a sound that outlasts its length is looked at again.
  static constexpr double kLateCheckMs = 250;
  // When update() next has something to notice: the natural end of a finite
  // sound, soon for one of unknown length, a little later for one past its
  // length that the device still plays, infinity when nothing ends.
  double nextCheckMs() const;
  // Holds every channel while the application is suspended.
  void setPaused(bool paused) { device_->setPaused(paused); }

  // Every play so far, in order (kept by the recording device only).
  const std::vector<AudioPlay>& recording() const { return recording_; }
  void clearRecording() { recording_.clear(); }
  bool recordsPlays() const { return records_; }
  AudioDevice& device() { return *device_; }

 private:
  struct Channel {
    AudioHandlePtr handle;
    std::function<void(const AudioCompletion&)> onComplete;
    int loops = 0;
    double startMs = 0;
    std::optional<std::size_t> playIndex;  // into recording_
    double volume = 1.0;
  };

  AudioHandlePtr load(const std::filesystem::path& path, AudioKind kind);
  bool validChannel(int channel) const { return channel >= 1 && channel <= kChannels; }
  // Closes what the channel holds; `ended` tells a natural end from a stop.
  void finish(int channel, bool ended, double stopMs);
  static double naturalEnd(const Channel& c, double t);
  double now() const { return nowMs_ ? nowMs_() : 0.0; }

  std::unique_ptr<AudioDevice> device_;
  std::function<double()> nowMs_;
  Channel channels_[kChannels + 1];  // [0] unused
  int reserved_ = 0;
  double master_ = 1.0;
  bool records_ = false;
  std::vector<AudioPlay> recording_;
  std::vector<std::pair<std::function<void(const AudioCompletion&)>, AudioCompletion>> due_;
};

}  // namespace engine
