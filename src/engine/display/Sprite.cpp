/*
 * Plays frame sequences from an image sheet. The constructor checks each sequence against the
 * sheet, play adds the sprite to the context's playing list, and update turns elapsed time into a
 * frame and counts finished runs. showFrame sets the frame and the size that goes with it. Phase
 * events go out last, once the state is settled, so a handler may call back into the sprite.
 */
#include "engine/display/Sprite.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/Log.h"
#include "engine/display/DisplayContext.h"

namespace engine {

Sprite::Sprite(std::shared_ptr<DisplayContext> ctx, std::shared_ptr<ImageSheet> sheet, std::vector<SpriteSequence> sequences)
    : DisplayObject(ObjectKind::Sprite, std::move(ctx)), sheet_(std::move(sheet)), sequences_(std::move(sequences)) {
  if (!sheet_) throw std::invalid_argument("Sprite: no image sheet");
  if (sequences_.empty()) throw std::invalid_argument("Sprite: no sequence");
  for (const auto& s : sequences_) {
    if (s.frameCount() < 1) throw std::invalid_argument("Sprite: sequence '" + s.name + "' has no frames");
    for (int i = 1; i <= s.frameCount(); ++i) {
      const int f = s.sheetFrame(i);
      if (f < 1 || f > sheet_->frameCount())
        throw std::invalid_argument("Sprite: sequence '" + s.name + "' names frame " + std::to_string(f) +
                                    " of a sheet with " + std::to_string(sheet_->frameCount()));
    }
  }
  showFrame(1);
}

void Sprite::showFrame(int index) {
  frameIndex_ = std::clamp(index, 1, numFrames());
  const SheetFrame& f = currentSheetFrame();
  width_ = f.shownWidth();
  height_ = f.shownHeight();
  // Compares frame addresses, so two indices that name the same sheet frame cause no redraw.
  if (&f != shown_) markDirty();
  shown_ = &f;
}

void Sprite::play() {
  if (isDestroyed() || playing_) return;
  const SpriteSequence& s = sequences_[seq_];
  if (s.loopCount > 0 && runs_ >= s.loopCount) {
    // A finished sequence starts over.
    runs_ = 0;
    elapsed_ = 0;
    showFrame(1);
  }
  // A resume part-way through a run sends no "began".
  const bool fromStop = runs_ == 0 && elapsed_ == 0;
  playing_ = true;
  // Restarts the clock, so time spent paused is not counted.
  lastMs_ = context() ? context()->nowMs : 0;
  if (auto ctx = context()) ctx->playing.push_back(std::static_pointer_cast<Sprite>(shared_from_this()));
  if (fromStop) dispatchPhase("began");
}

void Sprite::pause() { playing_ = false; }

void Sprite::dispatchPhase(const char* phase) { dispatchEvent(Event{"sprite", this, Json{{"phase", phase}}, {}}); }

void Sprite::destroyTree() {
  playing_ = false;
  DisplayObject::destroyTree();
}

void Sprite::setFrame(int index) {
  showFrame(index);
  const SpriteSequence& s = sequences_[seq_];
  // A finished sequence set back to a frame plays on from there.
  if (s.loopCount > 0 && runs_ >= s.loopCount) runs_ = 0;
  // Moves the clock to the start of the frame: with 4 frames in 1000 ms, frame 3 gives 500.
  const double per = s.time > 0 ? s.time / s.frameCount() : 0;
  elapsed_ = per * (frameIndex_ - 1);
}

void Sprite::setSequence(const std::string& name) {
  for (std::size_t i = 0; i < sequences_.size(); ++i) {
    if (sequences_[i].name == name) {
      seq_ = i;
      playing_ = false;
      runs_ = 0;
      elapsed_ = 0;
      showFrame(1);
      return;
    }
  }
  log("Sprite: no sequence named " + name);
}

void Sprite::update(double nowMs) {
  if (!playing_ || isDestroyed()) return;
  // A clock that steps back counts as no time passed.
  const double dt = std::max(0.0, nowMs - lastMs_) * timeScale_;
  lastMs_ = nowMs;
  const SpriteSequence& s = sequences_[seq_];
  const int n = s.frameCount();
  // Without a time a sequence shows one frame per engine frame (60 per second).
  const double runTime = s.time > 0 ? s.time : n * (1000.0 / 60.0);
  elapsed_ += dt;
  bool looped = false;
  // One long step can finish several runs: 2300 ms of a 1000 ms sequence counts two and leaves
  // 300, with a single "loop" event. The small tolerance absorbs rounding in the summed steps.
  while (elapsed_ >= runTime - 1e-9) {
    ++runs_;
    if (s.loopCount > 0 && runs_ >= s.loopCount) {
      playing_ = false;
      elapsed_ = runTime;
      showFrame(n);
      dispatchPhase("ended");
      return;
    }
    elapsed_ -= runTime;
    looped = true;
  }
  // With 4 frames in 1000 ms, 300 ms gives 1 + floor(1.2) = 2. The min holds the last frame when
  // the tolerance would round up to n + 1.
  const int index = std::min(n, 1 + static_cast<int>(std::floor(elapsed_ / runTime * n + 1e-9)));
  showFrame(index);
  if (looped) dispatchPhase("loop");
}

}  // namespace engine
