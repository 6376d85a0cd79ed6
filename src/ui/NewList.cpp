/*
 * Scrolls a vertical run of rows and, unless renderAll is set, keeps only those near the viewport
 * built, from firstIndex_ to lastIndex_. addItem stores row data, initRender builds the first run,
 * and from then on the y of listItems_ is the scroll position. touchReceiver_ takes the touches: a
 * drag moves the bar while trackVelocity samples its speed, and the release starts autoScroll,
 * which may hand over to a settle. These motions call updateRender to build and drop rows. The
 * subscriptions tracking_, glide_ and settle_ hold the frame handlers, and resetting one ends its
 * motion.
 */
#include "ui/NewList.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "ui/Globals.h"

namespace tintara {

NewList::NewList(const NewListOptions& options) : Widget(true), options_(options) {
  screenHeight_ = app().contentHeight();
  const double w = app().contentWidth();
  // By default rows are built as far as one screen height beyond either edge: with a height of
  // 960, between -960 and 1920. The align values bound the viewport in which the rows come to
  // rest.
  upLimit_ = options.upLimit.value_or(-screenHeight_);
  downLimit_ = options.downLimit.value_or(2 * screenHeight_);
  alignTop_ = options.top.value_or(0);
  alignBottom_ = options.bottom.value_or(screenHeight_);

  ItemBarOptions bar;
  bar.gap = options.gap;
  listItems_ = std::make_shared<VerticalItemBar>(bar);
  insert(listItems_);

  auto ctx = app().display().context();
  // Never seen: its x follows a sideways drag so that trackVelocity can measure that speed as it
  // measures the bar's.
  tracker_ = std::make_shared<engine::Rect>(ctx, 10, 10);
  insert(tracker_);
  tracker_->setAlpha(0);

  // Inserted after the rows, so it takes the touches in front of them; onTouchReceive passes them
  // on to the row under the finger.
  touchReceiver_ = std::make_shared<engine::Rect>(ctx, w, alignBottom_ - alignTop_);
  insert(touchReceiver_);
  touchReceiver_->setPosition(0, screenHeight_ / 2);
  touchReceiver_->setAlpha(0.01);
  touchReceiver_->setHitTestable(true);
  // The receiver lives inside the list, so its listener never outlives it.
  (void)touchReceiver_->addTouchListener([this](const engine::TouchEvent& e) { return onTouchReceive(e); });
}

NewList::~NewList() = default;

// Only stores the row. On a list already showing, updateRender builds it once scrolling brings the
// last built row near enough, unless renderAll is set.
void NewList::addItem(std::shared_ptr<ListItemData> data) { datas_.push_back(std::move(data)); }

void NewList::addItem(std::function<DisplayObjectPtr()> onRender, double gap) {
  auto data = std::make_shared<ListItemData>();
  data->onRender = std::move(onRender);
  data->gap = gap;
  addItem(std::move(data));
}

namespace {
DisplayObjectPtr build(ListItemData& data) {
  DisplayObjectPtr object = data.onRender ? data.onRender() : nullptr;
  // A row that builds nothing still holds its place in the run.
  if (!object) object = std::make_shared<engine::Group>(app().display().context());
  data.displayObject = object;
  return object;
}

// The data stays in datas_, so onRender can build the row afresh when it scrolls back.
void unbuild(ListItemData& data) {
  if (data.displayObject) data.displayObject->removeSelf();
  data.displayObject.reset();
}

engine::Event listEvent(const char* name, engine::DisplayObject* target, engine::Json fields) {
  engine::Event e = widgetEvent(name, target);
  e.fields = std::move(fields);
  return e;
}
}  // namespace

// The caller must store the subscription. shared_from_this needs the list to be owned by a
// shared_ptr already, so the constructor cannot start a motion.
engine::Subscription NewList::everyFrame(void (NewList::*step)(double)) {
  // Weak: a list freed or removed mid-motion ends its handlers quietly.
  std::weak_ptr<NewList> weak = std::static_pointer_cast<NewList>(shared_from_this());
  return app().runtime().addEnterFrame([weak, step](const engine::FrameEvent& e) {
    auto self = weak.lock();
    if (!self) return;
    if (self->isDestroyed()) {
      // stop() leaves settle_ running, so it is reset separately.
      self->stop();
      self->settle_.reset();
      return;
    }
    ((*self).*step)(e.timeMs);
  });
}

void NewList::initRender() {
  // Rows are numbered from 1, so row i is datas_[i - 1]; 0 and 0 stand for nothing built.
  firstIndex_ = lastIndex_ = 0;
  if (datas_.empty()) return;
  firstIndex_ = 1;
  for (int i = 1; i <= count(); ++i) {
    auto object = build(*datas_[i - 1]);
    listItems_->insertItemBottom(object, datas_[i - 1]->gap);
    lastIndex_ = i;
    // Tested after the insert, so the row that crosses the limit is built as well.
    if (!options_.renderAll && object->contentBounds().yMax > downLimit_) break;
  }
  settleAt(options_.alignDirection != "bottom", kSettleMs);
}

std::shared_ptr<ListItemData> NewList::dataOf(const engine::DisplayObject& object) const {
  for (int i = firstIndex_; i >= 1 && i <= lastIndex_; ++i)
    if (row(i).get() == &object) return datas_[i - 1];
  return nullptr;
}

void NewList::move(double step) {
  double factor = 1;
  // Row 1's top is the top of the whole list, and it can be asked for only while row 1 is built,
  // hence the index test first.
  if (step > 0 && firstIndex_ == 1 && row(1)->contentBounds().yMin > alignTop_) factor = kResistance;
  if (step < 0 && lastIndex_ == count() && row(lastIndex_)->contentBounds().yMin < alignBottom_) factor = kResistance;
  listItems_->translate(0, step * factor);
  scrolled();
}

// With down set the rows move down the screen and room opens at the top. A call builds at most one
// row and drops at most one. The result is true only when a row was built at the top, which
// scrollToTop loops on.
bool NewList::updateRender(bool down) {
  if (options_.renderAll || renderedCount() == 0) return false;
  double upper = upLimit_, lower = downLimit_;
  // A fast scroll widens the margin on the side the new rows come from. With a height of 960 and
  // the default limits, upper goes from -960 to -1920, or lower from 1920 to 2880.
  if (velocity_ > kFastScroll) upper = 2 * upLimit_;
  else if (velocity_ < -kFastScroll) lower = 2 * downLimit_ - screenHeight_;
  bool built = false;
  if (down) {
    if (row(firstIndex_)->contentBounds().yMin > upper) built = renderFirstItem();
    if (renderedCount() > 1 && row(lastIndex_)->contentBounds().yMax > lower) deRenderLastItem();
    return built;
  }
  // Never destroy the last rendered row: an empty list could not be touched again.
  if (renderedCount() > 1 && row(firstIndex_)->contentBounds().yMin <= upper) deRenderFirstItem();
  if (row(lastIndex_)->contentBounds().yMax <= lower) renderLastItem();
  return false;
}

bool NewList::renderFirstItem() {
  if (firstIndex_ <= 1) return false;
  // With firstIndex_ 5 this is datas_[3], which is row 4, and the gap used is that of row 5.
  ListItemData& data = *datas_[firstIndex_ - 2];
  if (!data.onRender) return false;
  // Separated by the gap of the row below it.
  const double gap = datas_[firstIndex_ - 1]->gap;
  listItems_->insertItemTop(build(data), gap);
  --firstIndex_;
  return true;
}

bool NewList::renderLastItem() {
  if (lastIndex_ >= count()) return false;
  ListItemData& data = *datas_[lastIndex_];
  if (!data.onRender) return false;
  listItems_->insertItemBottom(build(data), data.gap);
  ++lastIndex_;
  return true;
}

void NewList::deRenderFirstItem() {
  if (renderedCount() == 0) return;
  unbuild(*datas_[firstIndex_ - 1]);
  ++firstIndex_;
}

void NewList::deRenderLastItem() {
  if (renderedCount() == 0) return;
  unbuild(*datas_[lastIndex_ - 1]);
  --lastIndex_;
}

void NewList::trackVelocity(double frameTimeMs) {
  double dt = frameTimeMs - prevTime_;
  if (dt == 0) dt = 1;
  prevTime_ += dt;
  const double barY = listItems_->y();
  // In units per millisecond: from 100 to 116 in 16 ms is 1. A finger held still brings it back to
  // 0, so a pause before lifting leaves no glide.
  if (prevBarY_) velocity_ = (barY - *prevBarY_) / dt;
  prevBarY_ = barY;
  velocity_ = std::clamp(velocity_, -kMaxSpeed, kMaxSpeed);
  const double trackerX = tracker_->x();
  if (prevTrackerX_) velocityX_ = (trackerX - *prevTrackerX_) / dt;
  prevTrackerX_ = trackerX;
}

void NewList::settleAt(bool top, double durationMs) {
  const double previous = listItems_->y();
  Edges edge;
  if (top) edge.top = alignTop_;
  else edge.bottom = alignBottom_;
  // align moves the bar straight to its goal; scrollFrom reads that as the target and puts the bar
  // back at previous to animate it.
  align(*listItems_, edge);
  scrollFrom(previous, durationMs);
}

void NewList::springTo(bool top) {
  // The glide ends first, or it and the settle would both write the bar's y.
  glide_.reset();
  settleAt(top, kSpringBackMs);
}

void NewList::autoScroll(double frameTimeMs) {
  bool stopAfterFrame = false;
  if (std::abs(velocity_) < kStopSpeed) {
    velocity_ = 0;
    // One more frame runs at speed 0, so the edge checks below still happen before the glide ends.
    stopAfterFrame = true;
  }
  const double dt = frameTimeMs - prevTime_;
  prevTime_ += dt;
  // Friction applies per frame, not per millisecond. From y 100, a speed of 0.5 after friction
  // over 16 ms puts the bar at 108.
  velocity_ *= options_.friction;
  listItems_->setY(std::floor(listItems_->y() + velocity_ * dt));
  updateRender(velocity_ > 0);
  scrolled();

  if (renderedCount() > 0) {
    const engine::Bounds rows = listItems_->contentBounds();
    // Rows that fit the viewport have no scroll range, so they return to their resting edge before
    // either end is tested.
    if (rows.height() <= alignBottom_ - alignTop_) {
      springTo(options_.alignDirection != "bottom");
      return;
    }
    if (firstIndex_ == 1 && row(1)->contentBounds().yMin > alignTop_) {
      springTo(true);
      return;
    }
    if (lastIndex_ == count() && row(lastIndex_)->contentBounds().yMax < alignBottom_) {
      springTo(false);
      return;
    }
  }
  if (stopAfterFrame) {
    glide_.reset();
    if (options_.snapToRows) snapToRow();
  }
}

std::optional<double> NewList::rowSnapDelta(int step, std::optional<double> barY) const {
  if (renderedCount() == 0) return std::nullopt;
  // barY asks the question for another bar position without moving the bar.
  const double shift = barY ? *barY - listItems_->y() : 0;
  const engine::Bounds all = listItems_->contentBounds();
  // The ends: the first row's top no lower than the viewport's top, the last
  // row's bottom no higher than its bottom (a list shorter than the viewport rests on top).
  const double most = alignTop_ - (all.yMin + shift);
  const double least = std::min(most, alignBottom_ - (all.yMax + shift));
  std::optional<double> best;
  for (int i = firstIndex_; i <= lastIndex_; ++i) {
    // A negative delta moves the rows up. For a viewport from 0 to 960 and twenty rows of 100 with
    // the first top at -30, the first two deltas are 30 and -70: step 0 picks 30, step 1 picks
    // -70.
    const double delta = std::clamp(alignTop_ - (row(i)->contentBounds().yMin + shift), least, most);
    if (step > 0 && delta > -0.5) continue;  // the rows move up to a row below the top
    if (step < 0 && delta < 0.5) continue;
    if (!best || std::abs(delta) < std::abs(*best)) best = delta;
  }
  if (!best && step != 0) return std::nullopt;
  return best;
}

int NewList::nearestRow() const {
  if (renderedCount() == 0) return 0;
  // Held at the far end, the last row is the one shown, wherever its top is.
  if (lastIndex_ == count() && count() > 1 && listItems_->contentBounds().height() > alignBottom_ - alignTop_ &&
      std::abs(row(lastIndex_)->contentBounds().yMax - alignBottom_) < 1)
    return lastIndex_ - 1;
  // On a tie the upper row stays. The result counts from 0, unlike the row numbers.
  int best = firstIndex_;
  for (int i = firstIndex_ + 1; i <= lastIndex_; ++i)
    if (std::abs(row(i)->contentBounds().yMin - alignTop_) < std::abs(row(best)->contentBounds().yMin - alignTop_))
      best = i;
  return best - 1;
}

void NewList::snapToRow() {
  const auto delta = rowSnapDelta(0);
  if (!delta || std::abs(*delta) < 0.5) return;
  const double from = listItems_->y();
  listItems_->setY(from + *delta);
  scrollFrom(from, kSnapMs);
}

void NewList::scrollFrom(double startY, double durationMs) {
  settle_.reset();
  // The bar must already stand at its target here: the change is measured from it before the bar
  // goes back to startY.
  settleState_ = Settle{startY, listItems_->y() - startY, durationMs, app().runtime().timeMs()};
  listItems_->setY(startY);
  if (durationMs <= 0) {
    settleStep(settleState_.began);
    return;
  }
  settle_ = everyFrame(&NewList::settleStep);
}

void NewList::settleStep(double nowMs) {
  const Settle& s = settleState_;
  const double t = s.duration <= 0 ? 1 : std::clamp((nowMs - s.began) / s.duration, 0.0, 1.0);
  // Eases out: t * (2 - t) is 0.75 at half time, so a move from 0 to 100 has reached 75.
  listItems_->setY(s.start + s.change * t * (2 - t));
  updateRender(s.change > 0);
  scrolled();
  if (t >= 1) settle_.reset();
}

void NewList::stop() {
  tracking_.reset();
  glide_.reset();
}

void NewList::scrollToTop() {
  stop();
  settle_.reset();
  velocity_ = 0;
  // Rows are built upwards until row 1 sits at the top of the viewport.
  for (int guard = 0; guard <= count() + 1; ++guard) {
    // Each pass aligns the first built row, then builds at most one above it. With the default
    // limits and firstIndex_ 4, three passes bring rows 3, 2 and 1, and the fourth builds nothing
    // and ends the loop aligned.
    Edges edge;
    edge.top = alignTop_;
    align(*listItems_, edge);
    if (!updateRender(true)) break;
  }
}

void NewList::holdFocus(int touchId) { app().stage().setFocus(touchReceiver_.get(), touchId); }

void NewList::dropRowFocus(int touchId) {
  auto& stage = app().stage();
  stage.setFocus(nullptr, touchId);
  // A row's button that took the focus for every touch and saw no release over
  // itself would otherwise keep taking the touches of the whole screen.
  engine::DisplayObject* held = stage.focus(touchId);
  for (const engine::DisplayObject* o = held; o; o = o->parent()) {
    // Only an object inside this list is made to let go; a focus held elsewhere on the stage is
    // left alone.
    if (o != this) continue;
    if (auto* widget = dynamic_cast<Widget*>(held)) widget->releaseFocus();
    if (stage.focus(touchId) == held) stage.setFocus(nullptr);
    break;
  }
}

bool NewList::onTouchReceive(const engine::TouchEvent& event) {
  if (isDestroyed() || renderedCount() == 0) return false;
  auto self = shared_from_this();  // a handler may remove the list
  auto& stage = app().stage();
  // A finger that went down elsewhere and slid onto the list has no start here.
  if (event.phase != engine::TouchPhase::Began && activeTouch_ != event.id) return true;
  const double dx = event.x - startX_, dy = event.y - startY_;
  switch (event.phase) {
    case engine::TouchPhase::Began: {
      // The focus keeps this finger's later events coming here even when it leaves the receiver.
      stage.setFocus(touchReceiver_.get(), event.id);
      activeTouch_ = event.id;
      startX_ = event.x;
      startY_ = event.y;
      lastMoveY_ = event.y;
      startBarY_ = listItems_->y();
      trackerStartX_ = tracker_->x();
      prevBarY_ = startBarY_;
      prevTrackerX_ = trackerStartX_;
      prevTime_ = app().runtime().timeMs();
      firstMovePending_ = true;
      shifting_ = false;
      glide_.reset();
      // A settle still running would fight the finger.
      settle_.reset();
      velocity_ = velocityX_ = 0;  // a new touch stops a glide on the spot
      tracking_ = everyFrame(&NewList::trackVelocity);
      pressTarget_.reset();
      // A copy, since onPress may run code that changes the bar's children.
      const std::vector<DisplayObjectPtr> children = listItems_->children();
      for (const auto& child : children) {
        if (!child->isVisible() || !dataOf(*child) || !child->contentBounds().contains(event.x, event.y)) continue;
        auto widget = std::dynamic_pointer_cast<Widget>(child);
        if (!widget || !widget->handlesPress()) break;
        widget->onPress(WidgetTouch{event});
        // The row's buttons may take the focus; the list keeps the touch.
        holdFocus(event.id);
        pressTarget_ = widget;
        break;
      }
      dispatchEvent(widgetEvent("listFocus", this));
      return true;
    }
    case engine::TouchPhase::Moved: {
      if (firstMovePending_) {
        // The first move fixes the axis until the finger lifts: 8 across and 3 down shifts, equal
        // amounts scroll.
        shifting_ = !options_.disableShift && std::abs(dx) > std::abs(dy);
        firstMovePending_ = false;
      }
      if (shifting_) {
        tracker_->setX(trackerStartX_ + dx);
        dispatchEvent(listEvent("listShift", this, {{"delta", dx}}));
      } else {
        // Measured from the last event, not the start, so the resistance in move slows only the
        // new part of the drag.
        const double step = event.y - lastMoveY_;
        lastMoveY_ = event.y;
        updateRender(step > 0);
        move(step);
      }
      if (auto target = pressTarget_.lock(); target && target->isVisible() && target->handlesDrag())
      {
        target->onDrag(WidgetTouch{event});
        holdFocus(event.id);
      }
      return true;
    }
    case engine::TouchPhase::Ended:
    case engine::TouchPhase::Cancelled: {
      activeTouch_.reset();
      tracking_.reset();
      if (shifting_) {
        dispatchEvent(listEvent("listRelease", this, {{"delta", dx}, {"velocity", velocityX_}}));
      } else {
        // autoScroll measures its first frame from here and goes on with the speed trackVelocity
        // left.
        prevTime_ = app().runtime().timeMs();
        glide_ = everyFrame(&NewList::autoScroll);
      }
      if (auto target = pressTarget_.lock(); target && target->isVisible() &&
                                             target->isWithinBounds(event.x, event.y) && target->handlesRelease()) {
        WidgetTouch release{event};
        // Judged on the distance between start and end, not on the path, and either axis is
        // enough.
        release.skipPerfrom = std::abs(dx) >= kTapTolerance || std::abs(dy) >= kTapTolerance;
        target->onRelease(release);
      }
      pressTarget_.reset();
      dropRowFocus(event.id);
      return true;
    }
  }
  return true;
}

}  // namespace tintara
