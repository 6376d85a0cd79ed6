#pragma once
// A sound device opened later than it is made: opening one can take a tenth
// of a second (longer where it fails), and the first frame should not wait
// for it. Until open() clips are only measured (their files' Ogg pages) and
// plays are kept with their start times, keeping time as a silent device
// does; open() makes the real device, loads what is asked of it and starts
// again what is still sounding.
#include <functional>
#include <map>
#include <memory>

#include "engine/audio/AudioDevice.h"

namespace engine {

class DeferredAudioDevice : public AudioDevice {
 public:
  explicit DeferredAudioDevice(std::function<std::unique_ptr<AudioDevice>()> open);
  ~DeferredAudioDevice() override;

  // Opens the real device (once); plays under way go on there.
  void open(double nowMs);
  bool isOpen() const { return real_ != nullptr; }

  bool audible() const override;
  std::string describe() const override;
  std::shared_ptr<AudioClip> load(const std::filesystem::path& path, AudioKind kind) override;
  bool start(int channel, const std::shared_ptr<AudioClip>& clip, int loops, double nowMs) override;
  void halt(int channel) override;
  bool playing(int channel, double nowMs) const override;
  void setVolume(int channel, double volume) override;
  void setMasterVolume(double volume) override;
  void release(AudioClip& clip) override;
  void setPaused(bool paused) override;
  bool oneStreamAtATime() const override;

 private:
  struct Play {
    std::shared_ptr<AudioClip> clip;
    int loops = 0;
    double startMs = 0;
  };
  std::shared_ptr<AudioClip> realClip(const std::shared_ptr<AudioClip>& clip);
  std::function<std::unique_ptr<AudioDevice>()> open_;
  std::unique_ptr<AudioDevice> real_;
  std::map<int, Play> plays_;  // before open
  std::map<int, double> volumes_;
  double master_ = 1;
  bool paused_ = false;
};

}  // namespace engine
