/*
 * Each update moves the entry's time and then, if a pass ended, records the completion and runs
 * the callback. apply() only reads that time, so update() comes first for the pose to move on. An
 * entry holds a bare pointer to its animation, which must outlive it.
 */
#include "engine/skeleton/AnimationState.h"

#include <cmath>
#include <stdexcept>

#include "engine/skeleton/Skeleton.h"

namespace engine::skeleton {

double TrackEntry::animationTime() const {
  const double d = animation_->duration;
  // With a duration of 2, a track time of 5 gives 1, and exactly 4 gives 0, the start of the next
  // pass.
  if (loop_ && d > 0) return std::fmod(trackTime_, d);
  return trackTime_;
}

void TrackEntry::setOnComplete(Callback fn) {
  onComplete_ = std::move(fn);
  if (pending_ && onComplete_) {
    pending_ = false;
    auto keep = onComplete_;
    keep(*this);
  }
}

bool TrackEntry::advance(double seconds) {
  const double d = animation_->duration;
  const double before = trackTime_;
  trackTime_ += std::max(0.0, seconds) * timeScale;
  // The completions_ test makes a once entry complete a single time. A loop of zero duration is
  // handled the same way, which also avoids dividing by zero.
  if (!loop_ || d <= 0) return completions_ == 0 && trackTime_ >= d;
  // With a duration of 2, a step from 1.5 to 6.5 goes from pass 0 to 3: one true here, and
  // complete() sets completions_ to 3.
  const double passesBefore = std::floor(before / d), passesNow = std::floor(trackTime_ / d);
  return passesNow > passesBefore;
}

void TrackEntry::complete() {
  const double d = animation_->duration;
  completions_ = loop_ && d > 0 ? static_cast<int>(std::floor(trackTime_ / d)) : 1;
  if (!onComplete_) {
    pending_ = true;
    return;
  }
  auto keep = onComplete_;  // the callback may replace itself
  keep(*this);
}

AnimationState::AnimationState(std::shared_ptr<const AnimationStateData> data) : data_(std::move(data)) {}

std::shared_ptr<TrackEntry> AnimationState::setAnimation(int track, const std::string& name, bool loop) {
  if (track != 0) throw std::out_of_range("AnimationState: only track 0 exists");
  const Animation* anim = data_->skeletonData->findAnimation(name);
  if (!anim)
    throw SkeletonError("skeleton \"" + data_->skeletonData->name + "\" has no animation \"" + name + "\"");
  entry_ = std::make_shared<TrackEntry>(*anim, loop);
  return entry_;
}

std::shared_ptr<TrackEntry> AnimationState::current(int track) const { return track == 0 ? entry_ : nullptr; }

void AnimationState::clearTrack(int track) {
  if (track == 0) entry_.reset();
}

void AnimationState::update(double seconds) {
  if (!entry_) return;
  auto entry = entry_;  // kept while its callback runs, even if it sets another animation
  if (entry->advance(seconds)) entry->complete();
}

void AnimationState::apply(Skeleton& skeleton) const {
  if (entry_) entry_->animation().apply(skeleton, entry_->animationTime());
}

}  // namespace engine::skeleton
