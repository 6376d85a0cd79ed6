#pragma once
// A vertical, touch-scrolled list. The finger drags it, it glides on after
// release and slows by friction, springs back when pulled past either end,
// and, unless renderAll is set, builds a row's display object only while the
// row is near the visible window (destroying it when it moves far away).
//
// The per-frame handlers run until the list stops; its owner calls stop()
// when its screen goes away (destroying the list stops them too).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Subscription.h"
#include "engine/display/Shapes.h"
#include "ui/VerticalItemBar.h"
#include "ui/Widget.h"

namespace tintara {

struct ListItemData {
  std::function<DisplayObjectPtr()> onRender;  // builds the row each time it enters the window
  double gap = 0;                              // space above this row
  DisplayObjectPtr displayObject;              // while rendered
};

struct NewListOptions {
  double friction = 0.95;
  std::optional<double> upLimit;    // default minus the screen height
  std::optional<double> downLimit;  // default twice the screen height
  std::optional<double> top;        // viewport top, default 0
  std::optional<double> bottom;     // viewport bottom, default the screen height
  std::string alignDirection = "top";
  bool disableShift = false;
  bool renderAll = false;
  double gap = 0;
  // A glide that comes to rest between rows settles with the nearest row's top
  // on the viewport's top (the list's ends still hold).
  bool snapToRows = false;
};

class NewList : public Widget {
 public:
  static constexpr double kMaxSpeed = 5;          // px per ms
  static constexpr double kFastScroll = 3;        // 0.6 of the maximum
  static constexpr double kStopSpeed = 0.1;
  static constexpr double kResistance = 0.4;
  static constexpr double kTapTolerance = 10;
  static constexpr double kSpringBackMs = 300;
  static constexpr double kSettleMs = 50;
  static constexpr double kSnapMs = 250;

  explicit NewList(const NewListOptions& options = {});
  ~NewList() override;

  void addItem(std::shared_ptr<ListItemData> data);
  void addItem(std::function<DisplayObjectPtr()> onRender, double gap = 0);
  void initRender();
  void scrollToTop();
  void scrollFrom(double startY, double durationMs);
  void stop();

  // How far the rows move (from where they stand, or from barY) to put a
  // rendered row's top on the viewport's top: the nearest row (step 0), the
  // next one below the top (step 1) or the one above it (step -1), held
  // within the list's ends. Null when no row is rendered or none lies that way.
  std::optional<double> rowSnapDelta(int step, std::optional<double> barY = std::nullopt) const;
  // The 0-based rendered row whose top is nearest the viewport's top.
  int nearestRow() const;
  // Runs whenever the rows have moved (drag, glide, settle, jump).
  void setOnScroll(std::function<void()> fn) { onScroll_ = std::move(fn); }

  void move(double step);
  bool updateRender(bool down);
  bool renderFirstItem();
  bool renderLastItem();
  void deRenderFirstItem();
  void deRenderLastItem();
  void trackVelocity(double frameTimeMs);
  void autoScroll(double frameTimeMs);
  bool onTouchReceive(const engine::TouchEvent& event);

  const std::vector<std::shared_ptr<ListItemData>>& datas() const { return datas_; }
  // The descriptor of a rendered row's display object, or null.
  std::shared_ptr<ListItemData> dataOf(const engine::DisplayObject& object) const;
  VerticalItemBar& listItems() { return *listItems_; }
  const std::shared_ptr<engine::Rect>& touchReceiver() const { return touchReceiver_; }
  const std::shared_ptr<engine::Rect>& tracker() const { return tracker_; }
  double velocity() const { return velocity_; }
  double velocityX() const { return velocityX_; }
  // 1-based indices into datas; 0 when nothing is rendered.
  int firstIndex() const { return firstIndex_; }
  int lastIndex() const { return lastIndex_; }
  int renderedCount() const { return lastIndex_ >= firstIndex_ && firstIndex_ > 0 ? lastIndex_ - firstIndex_ + 1 : 0; }
  bool isGliding() const { return glide_.active(); }
  bool isTracking() const { return tracking_.active(); }
  bool isSettling() const { return settle_.active(); }
  double alignTop() const { return alignTop_; }
  double alignBottom() const { return alignBottom_; }

 private:
  const DisplayObjectPtr& row(int index) const { return datas_[index - 1]->displayObject; }
  int count() const { return static_cast<int>(datas_.size()); }
  // Eases the rows from where they are to rest on the top or bottom edge of the viewport.
  void settleAt(bool top, double durationMs);
  void springTo(bool top);
  void settleStep(double nowMs);
  engine::Subscription everyFrame(void (NewList::*step)(double));
  // Keeps this touch on the receiver after a row's widget took or dropped the focus.
  void holdFocus(int touchId);
  void dropRowFocus(int touchId);

  void scrolled() {
    if (onScroll_) onScroll_();
  }
  void snapToRow();

  NewListOptions options_;
  std::function<void()> onScroll_;
  double screenHeight_;
  double upLimit_, downLimit_, alignTop_, alignBottom_;
  std::vector<std::shared_ptr<ListItemData>> datas_;
  std::shared_ptr<VerticalItemBar> listItems_;
  std::shared_ptr<engine::Rect> touchReceiver_;
  std::shared_ptr<engine::Rect> tracker_;
  double velocity_ = 0;
  double velocityX_ = 0;
  int firstIndex_ = 0;
  int lastIndex_ = 0;

  // Touch state.
  double startX_ = 0, startY_ = 0, startBarY_ = 0, trackerStartX_ = 0, lastMoveY_ = 0;
  double prevTime_ = 0;
  std::optional<double> prevBarY_, prevTrackerX_;
  bool firstMovePending_ = false;
  // The touch that began on the list; other touches' later phases are not its gesture.
  std::optional<int> activeTouch_;
  bool shifting_ = false;
  std::weak_ptr<Widget> pressTarget_;

  // The settle tween: quadratic ease-out from start by change over duration.
  struct Settle {
    double start = 0, change = 0, duration = 0, began = 0;
  } settleState_;

  engine::Subscription tracking_;
  engine::Subscription glide_;
  engine::Subscription settle_;
};

}  // namespace tintara
