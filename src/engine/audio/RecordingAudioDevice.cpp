// Headless audio: nothing is opened; a clip sounds for its measured length
// on the caller's clock, so the busy test tells the truth in tests.
#include <array>
#include <string>
#include <utility>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/OggInfo.h"

namespace engine {
namespace {

// Holds only a length, no audio data, so there is nothing to free when it is released.
class MeasuredClip : public AudioClip {
 public:
  explicit MeasuredClip(double ms) : ms_(ms) {}
  double durationMs() const override { return ms_; }

 private:
  double ms_;
};

// Keeps one slot per channel and no timer: whether a channel sounds is worked out from the time
// passed to playing(). A finished clip therefore stays in its slot until it is halted, released or
// replaced.
class RecordingAudioDevice : public AudioDevice {
 public:
  RecordingAudioDevice(bool records, std::string description)
      : records_(records), description_(std::move(description)) {}
  bool audible() const override { return false; }
  bool records() const override { return records_; }
  std::string describe() const override { return description_; }

  std::shared_ptr<AudioClip> load(const std::filesystem::path& path, AudioKind) override {
    const auto info = readOggInfo(path);
    if (!info) return nullptr;
    return std::make_shared<MeasuredClip>(info->durationMs());
  }

  bool start(int channel, const std::shared_ptr<AudioClip>& clip, int loops, double nowMs) override {
    if (!valid(channel) || !clip) return false;
    // Overwriting the slot is what replaces an earlier play; the slot shares ownership, so the
    // clip outlives its handle while it is here.
    channels_[channel] = Slot{clip, nowMs, loops};
    return true;
  }

  void halt(int channel) override {
    if (valid(channel)) channels_[channel] = Slot{};
  }

  bool playing(int channel, double nowMs) const override {
    if (!valid(channel)) return false;
    const Slot& s = channels_[channel];
    if (!s.clip) return false;
    if (s.loops < 0) return true;
    // The end itself counts as finished: a 1500 ms clip with loops 2 started at 1000 sounds until
    // just before 5500. A finite play of zero length is over at once.
    return nowMs < s.startMs + s.clip->durationMs() * (s.loops + 1);
  }

  void setVolume(int, double) override {}
  void setMasterVolume(double) override {}
  void release(AudioClip& clip) override {
    for (auto& s : channels_) {
      // The same clip may sit on several channels, so every slot is checked.
      if (s.clip.get() == &clip) s = Slot{};
    }
  }

 private:
  struct Slot {
    std::shared_ptr<AudioClip> clip;
    double startMs = 0;
    int loops = 0;
  };
  static bool valid(int channel) { return channel >= 0 && channel < 32; }
  bool records_;
  std::string description_;
  std::array<Slot, 32> channels_{};
};

}  // namespace

std::unique_ptr<AudioDevice> makeRecordingAudioDevice() {
  return std::make_unique<RecordingAudioDevice>(true, "recording on the manual clock, no device");
}

std::unique_ptr<AudioDevice> makeSilentAudioDevice(std::string reason) {
  // The same timekeeping as the recording form; only records() differs, along with the description
  // that carries the reason.
  return std::make_unique<RecordingAudioDevice>(false, "silent: " + reason);
}

}  // namespace engine
