/*
 * Plays sounds on numbered channels over an audio device and reports how each one finished.
 * Channels count from 1 here and from 0 on the device, hence the ch - 1 in device calls; channel 0
 * stands for a free channel in play, all channels in stop and the master volume in the volume
 * calls. Whatever empties a channel goes through finish, which queues the completion in due_;
 * update later runs the queue, so no completion runs inside play, stop or dispose.
 */
#include "engine/audio/Audio.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "engine/Log.h"

namespace engine {

AudioHandle::AudioHandle(std::string name, std::filesystem::path path, AudioKind kind, std::shared_ptr<AudioClip> clip)
    : name_(std::move(name)), path_(std::move(path)), kind_(kind), clip_(std::move(clip)) {}

Audio::Audio(std::unique_ptr<AudioDevice> device, std::function<double()> nowMs)
    : device_(device ? std::move(device) : makeSilentAudioDevice("no device given")), nowMs_(std::move(nowMs)) {
  records_ = device_->records();
  log("Audio: " + device_->describe());
}

Audio::~Audio() {
  // Pending completions belong to game code that may be gone; drop them.
  due_.clear();
  for (int ch = 1; ch <= kChannels; ++ch) {
    if (channels_[ch].handle) device_->halt(ch - 1);
  }
}

AudioHandlePtr Audio::load(const std::filesystem::path& path, AudioKind kind) {
  auto clip = device_->load(path, kind);
  if (!clip) {
    log("Audio: cannot load " + path.string());
    return nullptr;
  }
  return std::make_shared<AudioHandle>(path.stem().string(), path, kind, std::move(clip));
}

AudioHandlePtr Audio::loadSound(const std::filesystem::path& path) { return load(path, AudioKind::Sound); }
AudioHandlePtr Audio::loadStream(const std::filesystem::path& path) { return load(path, AudioKind::Stream); }

// Channels still holding the sound are halted and settled before the device releases the clip, so
// none is left playing freed data. Their completions are queued with ended false. A null or
// already disposed handle is ignored.
void Audio::dispose(const AudioHandlePtr& handle) {
  if (!handle || handle->disposed()) return;
  const double t = now();
  for (int ch = 1; ch <= kChannels; ++ch) {
    if (channels_[ch].handle == handle) {
      device_->halt(ch - 1);
      finish(ch, false, t);
    }
  }
  device_->release(*handle->clip_);
  handle->clip_.reset();
}

// The end by the clock, never later than t. A 1000 ms sound started at 200 with loops = 2 plays
// three times and ends at 3200, even if noticed at 3210. Without a known length, or when looping
// forever, t is the best answer.
double Audio::naturalEnd(const Channel& c, double t) {
  // The recording keeps the exact end, not the frame that noticed it.
  const double length = c.handle ? c.handle->durationMs() : 0;
  if (length <= 0 || c.loops < 0) return t;
  return std::min(t, c.startMs + length * (c.loops + 1));
}

// Does not halt the device; callers do that where needed. The handle is reset only after its name
// has gone into the completion, and an empty channel is left alone, so a sound is settled once.
void Audio::finish(int channel, bool ended, double stopMs) {
  Channel& c = channels_[channel];
  if (!c.handle) return;
  // The index is checked against the size, as the recording may have become shorter since the play
  // was added.
  if (c.playIndex && *c.playIndex < recording_.size()) {
    AudioPlay& play = recording_[*c.playIndex];
    play.stopMs = stopMs;
    play.ended = ended;
  }
  if (c.onComplete) due_.push_back({std::move(c.onComplete), AudioCompletion{channel, c.handle->name(), ended}});
  c.handle.reset();
  c.onComplete = nullptr;
  c.playIndex.reset();
}

// Returns the channel used, or 0 when nothing was started; in that case the completion passed in
// is never called.
int Audio::play(const AudioHandlePtr& handle, PlayOptions options) {
  if (!handle || handle->disposed()) return 0;
  const double t = now();
  int channel = options.channel;
  if (channel == 0) {
    // The search skips reserved channels, which can still be asked for by number. A channel whose
    // sound has run out counts as free even before update has settled it.
    for (int ch = reserved_ + 1; ch <= kChannels; ++ch) {
      if (!isChannelActive(ch)) {
        channel = ch;
        break;
      }
    }
    if (channel == 0) {
      log("Audio: no free channel for " + handle->name());
      return 0;
    }
  } else if (!validChannel(channel)) {
    log("Audio: no channel " + std::to_string(channel));
    return 0;
  }

  if (handle->kind() == AudioKind::Stream && device_->oneStreamAtATime()) {
    // The stream it pushes out is stopped, not run to its end.
    for (int ch = 1; ch <= kChannels; ++ch) {
      const auto& held = channels_[ch].handle;
      if (ch != channel && held && held->kind() == AudioKind::Stream) stop(ch);
    }
  }
  Channel& c = channels_[channel];
  // Must come before the new start: afterwards the device would answer for the new sound, and the
  // old completion would be overwritten.
  if (c.handle) {
    // Settle what the channel held: a natural end, or a replacement.
    const bool ended = !device_->playing(channel - 1, t);
    finish(channel, ended, ended ? naturalEnd(c, t) : t);
  }
  const int loops = options.loops < 0 ? -1 : options.loops;
  // On failure the channel stays empty, since its former sound was settled above and the fields
  // below are not yet written.
  if (!device_->start(channel - 1, handle->clip_, loops, t)) {
    log("Audio: cannot play " + handle->name());
    return 0;
  }
  c.handle = handle;
  c.onComplete = std::move(options.onComplete);
  c.loops = loops;
  c.startMs = t;
  if (records_) {
    // Taken before the push, so the size is the index of the new entry.
    c.playIndex = recording_.size();
    recording_.push_back(AudioPlay{channel, handle->name(), t, loops, std::nullopt, false});
  }
  return channel;
}

int Audio::play(const AudioHandlePtr& handle, int channel, int loops,
                std::function<void(const AudioCompletion&)> onComplete) {
  PlayOptions options;
  options.channel = channel;
  options.loops = loops;
  options.onComplete = std::move(onComplete);
  return play(handle, std::move(options));
}

bool Audio::isChannelActive(int channel) const {
  if (!validChannel(channel) || !channels_[channel].handle) return false;
  return device_->playing(channel - 1, now());
}

void Audio::stop(int channel) {
  const double t = now();
  if (channel == 0) {
    for (int ch = 1; ch <= kChannels; ++ch) stop(ch);
    return;
  }
  if (!validChannel(channel) || !channels_[channel].handle) return;
  // A sound that already ran out counts as ended, not stopped.
  const bool ended = !device_->playing(channel - 1, t);
  device_->halt(channel - 1);
  finish(channel, ended, ended ? naturalEnd(channels_[channel], t) : t);
}

void Audio::setVolume(double volume, int channel) {
  volume = std::clamp(volume, 0.0, 1.0);
  if (channel == 0) {
    master_ = volume;
    device_->setMasterVolume(volume);
    return;
  }
  if (!validChannel(channel)) return;
  // Belongs to the channel, not the sound: finish leaves it as it is for whatever plays there
  // next.
  channels_[channel].volume = volume;
  device_->setVolume(channel - 1, volume);
}

double Audio::getVolume(int channel) const {
  if (channel == 0) return master_;
  return validChannel(channel) ? channels_[channel].volume : 0.0;
}

// With n = 2 the automatic choice starts at channel 3. Sounds already playing on channels 1 and 2
// go on.
void Audio::reserveChannels(int n) { reserved_ = std::clamp(n, 0, kChannels); }

int Audio::freeChannels() const {
  int n = 0;
  for (int ch = reserved_ + 1; ch <= kChannels; ++ch) n += isChannelActive(ch) ? 0 : 1;
  return n;
}

// Tells when update next has something to do: at once if completions are queued, at infinity if
// nothing can end. A 500 ms sound started at 1000 with loops = 1 gives 2000. One of unknown length
// is looked at again after 100 ms.
double Audio::nextCheckMs() const {
  const double t = now();
  if (!due_.empty()) return t;
  double next = std::numeric_limits<double>::infinity();
  for (int ch = 1; ch <= kChannels; ++ch) {
    const Channel& c = channels_[ch];
    if (!c.handle || c.loops < 0) continue;
    const double length = c.handle->durationMs();
    const double end = length > 0 ? c.startMs + length * (c.loops + 1) : t + 100;
    // Past its length and still sounding: the device is held back (a browser
    // before the player's first gesture plays nothing yet). Looked at again a
    // few times a second, not at every frame.
    next = std::min(next, end > t ? end : t + kLateCheckMs);
  }
  return next;
}

void Audio::update() {
  const double t = now();
  for (int ch = 1; ch <= kChannels; ++ch) {
    Channel& c = channels_[ch];
    if (c.handle && !device_->playing(ch - 1, t)) finish(ch, true, naturalEnd(c, t));
  }
  // Completions may play, stop or dispose; they see the channels settled.
  auto due = std::move(due_);
  due_.clear();
  for (auto& [fn, event] : due) fn(event);
}

}  // namespace engine
