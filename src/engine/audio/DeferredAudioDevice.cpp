/*
 * Before the real device exists, clips are measured from their files, and plays, volumes and the
 * pause state are kept here. Opening hands these over in a fixed order, and from then on calls are
 * forwarded, with clips made earlier swapped for really loaded ones on first use. If the opener
 * yields no device, kept plays are dropped and later starts fail.
 */
#include "engine/audio/DeferredAudioDevice.h"

#include <utility>

#include "engine/audio/OggInfo.h"

namespace engine {
namespace {

// A file measured, not yet loaded by the real device.
class PendingClip : public AudioClip {
 public:
  // Stands in for a clip handed out before opening, so handles made then keep working. Once real
  // is set, its length replaces the measured one.
  PendingClip(std::filesystem::path path, AudioKind kind, double ms) : path(std::move(path)), kind(kind), ms_(ms) {}
  double durationMs() const override { return real ? real->durationMs() : ms_; }
  std::filesystem::path path;
  AudioKind kind;
  std::shared_ptr<AudioClip> real;
  bool tried = false;

 private:
  double ms_;
};

}  // namespace

DeferredAudioDevice::DeferredAudioDevice(std::function<std::unique_ptr<AudioDevice>()> open) : open_(std::move(open)) {}

DeferredAudioDevice::~DeferredAudioDevice() = default;

void DeferredAudioDevice::open(double nowMs) {
  // Clearing open_ below makes this a single attempt: after a failure both pointers are null, and
  // calling again does nothing.
  if (real_ || !open_) return;
  real_ = open_();
  open_ = nullptr;
  if (!real_) {
    plays_.clear();
    return;
  }
  // Volumes go over before any clip starts, so nothing sounds at the wrong level first.
  real_->setMasterVolume(master_);
  for (const auto& [channel, volume] : volumes_) real_->setVolume(channel, volume);
  // What still sounds starts now on the real device, from its beginning.
  auto plays = std::move(plays_);
  plays_.clear();
  for (const auto& [channel, play] : plays) {
    const double length = play.clip->durationMs();
    // A 2000 ms clip with loops 1 started at 500 ends at 4500: opening at 4500 skips it, opening
    // at 3000 plays both passes anew. Endless plays and unknown lengths are not skipped.
    if (play.loops >= 0 && length > 0 && nowMs >= play.startMs + length * (play.loops + 1)) continue;
    if (auto clip = realClip(play.clip)) real_->start(channel, clip, play.loops, nowMs);
  }
  // Pausing comes after the starts so that the plays just begun are held too.
  if (paused_) real_->setPaused(true);
}

std::shared_ptr<AudioClip> DeferredAudioDevice::realClip(const std::shared_ptr<AudioClip>& clip) {
  auto* pending = dynamic_cast<PendingClip*>(clip.get());
  if (!pending) return clip;
  // The tried flag limits loading to one attempt; after a failed one, each later call returns null
  // without reading the file again.
  if (!pending->tried && real_) {
    pending->tried = true;
    pending->real = real_->load(pending->path, pending->kind);
  }
  return pending->real;
}

bool DeferredAudioDevice::audible() const { return real_ ? real_->audible() : true; }

std::string DeferredAudioDevice::describe() const {
  return real_ ? real_->describe() : "opened after the first frame";
}

std::shared_ptr<AudioClip> DeferredAudioDevice::load(const std::filesystem::path& path, AudioKind kind) {
  if (real_) return real_->load(path, kind);
  const auto info = readOggInfo(path);
  if (!info) return nullptr;
  return std::make_shared<PendingClip>(path, kind, info->durationMs());
}

bool DeferredAudioDevice::start(int channel, const std::shared_ptr<AudioClip>& clip, int loops, double nowMs) {
  if (!clip) return false;
  if (real_) {
    auto real = realClip(clip);
    return real && real_->start(channel, real, loops, nowMs);
  }
  // A remaining opener means the device is still to come, so the play is kept and reported as
  // started. It replaces an earlier play on that channel.
  if (open_) {
    plays_[channel] = Play{clip, loops, nowMs};
    return true;
  }
  return false;
}

void DeferredAudioDevice::halt(int channel) {
  if (real_) real_->halt(channel);
  plays_.erase(channel);
}

bool DeferredAudioDevice::playing(int channel, double nowMs) const {
  if (real_) return real_->playing(channel, nowMs);
  auto it = plays_.find(channel);
  if (it == plays_.end()) return false;
  const Play& p = it->second;
  if (p.loops < 0) return true;
  const double length = p.clip->durationMs();
  // A length the file does not tell: sounding until the real device can say.
  return length <= 0 || nowMs < p.startMs + length * (p.loops + 1);
}

void DeferredAudioDevice::setVolume(int channel, double volume) {
  // Stored even when the real device is there; open() replays the map.
  volumes_[channel] = volume;
  if (real_) real_->setVolume(channel, volume);
}

void DeferredAudioDevice::setMasterVolume(double volume) {
  master_ = volume;
  if (real_) real_->setMasterVolume(volume);
}

void DeferredAudioDevice::release(AudioClip& clip) {
  if (!real_) return;
  if (auto* pending = dynamic_cast<PendingClip*>(&clip)) {
    if (pending->real) real_->release(*pending->real);
    return;
  }
  real_->release(clip);
}

void DeferredAudioDevice::setPaused(bool paused) {
  paused_ = paused;
  if (real_) real_->setPaused(paused);
}

bool DeferredAudioDevice::oneStreamAtATime() const { return real_ ? real_->oneStreamAtATime() : true; }

}  // namespace engine
