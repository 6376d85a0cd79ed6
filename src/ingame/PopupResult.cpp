/*
 * Shows a game's score as a timed sequence and opens the buttons at its end. show resets the state
 * and flies the popup in, startCount listens to frames, and tick raises the count and the stars
 * until the total is reached. From there control goes either through stamp, for a new best that
 * counts and was written, or straight to finish, which turns touch on and runs the completion.
 * Callbacks hold the popup weakly and stop if it is gone or destroyed.
 */
#include "ingame/PopupResult.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/anim/Easing.h"
#include "ingame/Notification.h"
#include "ingame/ScoreFonts.h"
#include "ui/Device.h"
#include "ui/Digits.h"
#include "ui/Focus.h"
#include "ui/Globals.h"
#include "ui/SoundManager.h"
#include "ui/TextAlignment.h"
#include "ui/TextureManager.h"

namespace tintara {

namespace {
double middleY(const engine::Bounds& b) { return (b.yMin + b.yMax) / 2; }
}  // namespace

// For 30000 points, 30000 * 20 / 3000 gives steps of 200, so 150 ticks of 20 ms. The switch comes
// above 11250 points, which steps of 75 cover in exactly 3 s, so the rounded-down step is never
// below 75.
long long PopupResult::stepFor(long long score) {
  // A count that would take longer than 3 s goes in bigger steps.
  if (static_cast<double>(score) * kTickMs / kStep > kLongestCountMs)
    return static_cast<long long>(std::floor(static_cast<double>(score) * kTickMs / kLongestCountMs));
  return kStep;
}

// 5000 points give floor(2.5) / 2 = 1 star, 6000 give 1.5. There is no upper limit here; tick caps
// the rank at the length of the row.
double PopupResult::rankOf(long long count) {
  return std::floor(static_cast<double>(count) / kPointsPerHalfStar) / 2;
}

PopupResult::PopupResult() : Popup(PopupParams{}), layout_(PopupLayout::load("PopupResult", "rect_bg")) {
  engine::Group& content = *layout_.content;
  const engine::Point right = layout_.point("pRight");

  scoreText_ = std::make_shared<ScoreText>(ScoreFonts::result());
  scoreText_->setAlignment(TextAlignment::Right);
  content.insert(scoreText_);
  scoreText_->setPosition(right.x, middleY(layout_.bounds("labelScore")));
  scoreText_->setText("0");

  bestText_ = std::make_shared<ScoreText>(ScoreFonts::result());
  bestText_->setAlignment(TextAlignment::Right);
  content.insert(bestText_);
  bestText_->setPosition(right.x, middleY(layout_.bounds("labelBest")));
  bestText_->setText("0");

  starRank_ = std::make_shared<StarRank>();
  content.insert(starRank_);
  const engine::Bounds stars = starRank_->localBox();
  // Places the row by its right edge: taking off the box's xMax puts that edge, not the origin, at
  // the wanted x.
  starRank_->setPosition(right.x + kStarsRight * device().deviceScale - stars.xMax,
                         middleY(layout_.bounds("labelRank")));

  newRecord_ = app().display().newGroup(nullptr);
  for (const char* picture : {"new_1.png", "new_2.png"}) {
    auto sprite = TextureManager::getSprite(picture);
    newRecord_->insert(sprite);
    sprite->setPosition(0, 0);
  }
  content.insert(newRecord_);
  const engine::Bounds panel = layout_.bounds("rect_bg");
  newRecord_->setPosition((panel.xMin + panel.xMax) / 2, middleY(panel));
  newRecord_->setVisible(false);
  recordAt_ = layout_.point("pRecord");

  setContent(layout_.content);
}

std::weak_ptr<PopupResult> PopupResult::weakResult() {
  return std::static_pointer_cast<PopupResult>(shared_from_this());
}

void PopupResult::wire() {
  if (wired_) return;
  wired_ = true;
  auto weak = weakResult();
  btnRetry()->addEventListener("performAction", [weak](const engine::Event&) {
    if (auto self = weak.lock()) self->leave("onRetry");
  });
  btnQuit()->addEventListener("performAction", [weak](const engine::Event&) {
    if (auto self = weak.lock()) self->leave("onQuit");
  });
  btnShare()->addEventListener("performAction", [weak](const engine::Event&) {
    if (auto self = weak.lock()) self->share();
  });
}

// The popup is reused, so what the last game left is reset before it flies in. While finished_ is
// false, leave and share ignore presses. A call made while the popup is locked is dropped, and its
// `done` never runs.
void PopupResult::show(ShowOptions options, Completion done) {
  if (locked()) return;
  wire();
  newRecord_->setVisible(false);
  best_ = options.best;
  recordWritten_ = options.recordWritten;
  canBeRecord_ = options.canBeRecord;
  bestText_->setText(digits::grouped(best_));
  totalScore_ = std::max(0LL, options.score);
  count_ = 0;
  scoreText_->setText("0");
  shownRank_ = 0;
  starRank_->setRank(0);
  step_ = stepFor(totalScore_);
  finished_ = false;
  done_ = std::move(done);
  // Enter plays again: the keys' focus starts on RETRY.
  Focus::instance().focusOn(btnRetry());
  auto weak = weakResult();
  Popup::show([weak] {
    if (auto self = weak.lock(); self && !self->isDestroyed()) self->startCount();
  });
}

void PopupResult::startCount() {
  // Stays off until finish turns it on again.
  enableTouch(false);
  counting_ = true;
  lastTick_ = app().runtime().timeMs();
  lastTickSound_.reset();
  auto weak = weakResult();
  frames_ = app().runtime().addEnterFrame([weak](const engine::FrameEvent& e) {
    auto self = weak.lock();
    if (!self || self->isDestroyed() || !self->counting_) return;
    // With the last tick at 100, a frame at 133 ticks and sets lastTick_ to 120, not 133, so the
    // 13 ms left over count towards the next tick. After a stall until 500 it becomes 480: one
    // tick of credit at most, not a burst.
    if (e.timeMs - self->lastTick_ < kTickMs) return;
    // Ticks keep a 20 ms beat between frames (at most one a frame), so a
    // count takes its planned time whatever the frame rate.
    self->lastTick_ = std::max(self->lastTick_ + kTickMs, e.timeMs - kTickMs);
    self->tick();
  });
}

void PopupResult::tick() {
  const double now = app().runtime().timeMs();
  if (!lastTickSound_ || now - *lastTickSound_ >= kTickSoundMs) {
    SoundManager::playSound("prisea");
    lastTickSound_ = now;
  }
  // The last step is cut short, so the count ends exactly on the total.
  count_ = std::min(count_ + step_, totalScore_);
  scoreText_->setText(digits::grouped(count_));
  // A clink for each star that changes: past the full row nothing does.
  const double rank = std::min(rankOf(count_), static_cast<double>(starRank_->maxRank()));
  if (rank > shownRank_) {
    SoundManager::playSound("clink");
    shownRank_ = rank;
    starRank_->setRank(rank);
  }
  if (count_ < totalScore_) return;
  counting_ = false;
  frames_.reset();
  // stamp calls finish itself once its last tween ends, hence the return.
  if (totalScore_ > best_ && canBeRecord_ && recordWritten_) {
    stamp();
    return;
  }
  if (totalScore_ > best_ && canBeRecord_) {
    // The write's failure notice was asked before the popup came: it goes in front.
    if (auto notice = Notification::current()) notice->toFront();
  }
  // Also reached by a better score that was not written or cannot be a record; bestText_ then
  // keeps the old best.
  finish();
}

// Three tweens in a chain: the stamp lands in 400 ms, then the whole panel swells for 200 ms and
// shrinks back for 200 ms. Each starts from the one before, and only the last calls finish, so a
// break in the chain would leave the buttons dead.
void PopupResult::stamp() {
  engine::Group& stamp = *newRecord_;
  stamp.setVisible(true);
  // Read before the stamp is enlarged: the tween brings it back to this scale, so the next record
  // starts from the same size.
  const double rest = stamp.xScale();
  stamp.setScale(rest * kStampStartScale);
  Edges outside;
  outside.bottom = 0;
  outside.left = app().contentWidth();
  Widget::align(stamp, outside);
  stamp.setAlpha(0);

  auto weak = weakResult();
  engine::TweenParams in;
  in.time = kStampMs;
  in.transition = engine::easing::inExpo;
  in.x = recordAt_.x;
  in.y = recordAt_.y;
  in.alpha = 1;
  in.xScale = in.yScale = rest;
  in.onComplete = [weak] {
    auto self = weak.lock();
    if (!self || self->isDestroyed()) return;
    SoundManager::playSound("stampdown");
    const double scale = self->initScale();
    engine::TweenParams grow;
    grow.time = kPulseMs;
    grow.transition = engine::easing::outExpo;
    grow.xScale = grow.yScale = kPulseScale * scale;
    grow.onComplete = [weak, scale](engine::DisplayObject& content) {
      engine::TweenParams back;
      back.time = kPulseMs;
      back.transition = engine::easing::outExpo;
      back.xScale = back.yScale = scale;
      back.onComplete = [weak] {
        auto self = weak.lock();
        if (!self || self->isDestroyed()) return;
        SoundManager::playSound("uiclick");
        // The best shown changes only now, after the stamp has landed; best_ keeps the old value
        // until the next show.
        self->bestText_->setText(digits::grouped(self->totalScore_));
        self->finish();
      };
      app().transition().to(content, std::move(back));
    };
    app().transition().to(self->content(), std::move(grow));
  };
  app().transition().to(stamp, std::move(in));
}

void PopupResult::finish() {
  finished_ = true;
  enableTouch(true);
  // done_ is emptied before the call, so it runs once and may itself call show with a new
  // completion.
  if (auto done = std::exchange(done_, nullptr)) done();
}

engine::Event PopupResult::scoreEvent(const std::string& name) {
  engine::Event e = widgetEvent(name, this);
  e.fields["score"] = totalScore_;
  return e;
}

// The event goes out only after the popup is hidden, so a listener may show it again.
void PopupResult::leave(const std::string& event) {
  if (locked() || !finished_) return;
  auto weak = weakResult();
  hide([weak, event] {
    auto self = weak.lock();
    if (self && !self->isDestroyed()) self->dispatchEvent(self->scoreEvent(event));
  });
}

void PopupResult::share() {
  if (locked() || !finished_) return;
  dispatchEvent(scoreEvent("onShare"));
}

// Stops the frame listener and drops the completion unrun, so nobody is told that the count ended.
void PopupResult::destroyTree() {
  frames_.reset();
  done_ = nullptr;
  Popup::destroyTree();
}

}  // namespace tintara
