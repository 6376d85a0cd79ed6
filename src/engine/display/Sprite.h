#pragma once
// A sprite shows frames of an image sheet through named sequences.
// Sequences: `start` + `count`, or a list of sheet frame numbers (1-based);
// `time` is one run through the frames in ms (0: one frame per engine frame);
// `loopCount` is how many runs (0 = forever). The sprite dispatches a
// "sprite" event with field "phase": "began" on play from a stop, "loop" at
// each wrap, "ended" when a finite sequence has run out (it then stays on its
// last frame, not playing).
#include <memory>
#include <string>
#include <vector>

#include "engine/display/DisplayObject.h"
#include "engine/display/ImageSheet.h"

namespace engine {

struct SpriteSequence {
  std::string name{};
  int start = 1;
  int count = 0;            // used when `frames` is empty
  std::vector<int> frames{};  // sheet frame numbers, in order
  double time = 0;
  int loopCount = 0;
  int frameCount() const { return frames.empty() ? count : static_cast<int>(frames.size()); }
  int sheetFrame(int index1) const { return frames.empty() ? start + index1 - 1 : frames.at(index1 - 1); }
};

class Sprite : public DisplayObject {
 public:
  // Throws std::invalid_argument when there is no sequence or a sequence
  // names frames outside the sheet.
  Sprite(std::shared_ptr<DisplayContext> ctx, std::shared_ptr<ImageSheet> sheet, std::vector<SpriteSequence> sequences);

  void play();
  void pause();
  bool isPlaying() const { return playing_; }
  // Frame within the current sequence, 1-based (clamped).
  void setFrame(int index);
  int frame() const { return frameIndex_; }
  // Switches sequence (stopped, at its first frame). Unknown names are
  // logged and ignored.
  void setSequence(const std::string& name);
  const std::string& sequence() const { return sequences_[seq_].name; }
  const SpriteSequence& currentSequence() const { return sequences_[seq_]; }
  const std::vector<SpriteSequence>& sequences() const { return sequences_; }
  int numFrames() const { return sequences_[seq_].frameCount(); }
  double timeScale() const { return timeScale_; }
  void setTimeScale(double s) { timeScale_ = s > 0 ? s : timeScale_; }
  const std::shared_ptr<ImageSheet>& sheet() const { return sheet_; }
  const SheetFrame& currentSheetFrame() const { return sheet_->frame(sequences_[seq_].sheetFrame(frameIndex_)); }

  // Advances the animation to this time (called by the engine every frame).
  void update(double nowMs);

 protected:
  void destroyTree() override;

 private:
  void showFrame(int index);
  void dispatchPhase(const char* phase);
  std::shared_ptr<ImageSheet> sheet_;
  std::vector<SpriteSequence> sequences_;
  std::size_t seq_ = 0;
  int frameIndex_ = 1;
  const SheetFrame* shown_ = nullptr;  // the sheet frame on screen
  bool playing_ = false;
  double timeScale_ = 1;
  double lastMs_ = -1;
  double elapsed_ = 0;  // ms into the current run
  int runs_ = 0;        // completed runs
};

}  // namespace engine
