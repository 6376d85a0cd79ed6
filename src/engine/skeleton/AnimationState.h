#pragma once
// Plays animations on a skeleton: one track (0), an animation at a time, once
// or looping. A once entry completes when its time reaches the animation's
// duration and then holds the last pose; a looping entry completes at the end
// of every pass. The completion callback runs once per completion (one per
// update, however many passes that update covered), after the entry's time
// has moved; an entry that completed before its callback was set calls the
// new callback at once.
#include <functional>
#include <memory>
#include <string>

#include "engine/skeleton/SkeletonData.h"

namespace engine::skeleton {

class Skeleton;

// Mix (cross-fade) times between animations. This runtime switches at once; the
// record exists so the state is built the way the format's runtimes build it.
struct AnimationStateData {
  explicit AnimationStateData(std::shared_ptr<const SkeletonData> data) : skeletonData(std::move(data)) {}
  std::shared_ptr<const SkeletonData> skeletonData;
  double defaultMix = 0;
};

class TrackEntry {
 public:
  using Callback = std::function<void(TrackEntry&)>;
  TrackEntry(const Animation& animation, bool loop) : animation_(&animation), loop_(loop) {}
  const Animation& animation() const { return *animation_; }
  bool loop() const { return loop_; }
  double trackTime() const { return trackTime_; }
  // The time the animation is applied at (within one pass for a loop).
  double animationTime() const;
  // Passes completed so far.
  int completions() const { return completions_; }
  bool isComplete() const { return completions_ > 0; }
  void setOnComplete(Callback fn);
  double timeScale = 1;

 private:
  friend class AnimationState;
  // Moves the time on; true when a pass ended in this step.
  bool advance(double seconds);
  void complete();
  const Animation* animation_;
  bool loop_;
  double trackTime_ = 0;
  int completions_ = 0;
  bool pending_ = false;  // completed with no callback set yet
  Callback onComplete_;
};

class AnimationState {
 public:
  explicit AnimationState(std::shared_ptr<const AnimationStateData> data);

  // Sets the named animation on the track (only track 0 exists). Throws
  // SkeletonError naming an animation the skeleton does not have, or std::out_of_range for another track.
  std::shared_ptr<TrackEntry> setAnimation(int track, const std::string& name, bool loop);
  std::shared_ptr<TrackEntry> current(int track = 0) const;
  void clearTrack(int track = 0);
  // Moves the current entry's time on by `seconds` (negative counts as 0).
  void update(double seconds);
  // Poses the skeleton as the current entry stands; bones and slots the
  // animation does not key keep their values.
  void apply(Skeleton& skeleton) const;

 private:
  std::shared_ptr<const AnimationStateData> data_;
  std::shared_ptr<TrackEntry> entry_;
};

}  // namespace engine::skeleton
