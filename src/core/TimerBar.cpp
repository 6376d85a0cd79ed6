/*
 * Draws a coloured bar whose fill comes either from follow(), which shows a value given by the
 * caller, or from the bar's own frame handler, which drains it by elapsed time. Both store
 * progress_ and pass it to the mask; frame_ is held only while the bar's own clock runs. The pulse
 * has a separate subscription and changes only alpha.
 */
#include "core/TimerBar.h"

#include <cmath>
#include <numbers>

#include "engine/Engine.h"
#include "ui/PlayerSettings.h"
#include "ui/Device.h"
#include "ui/Globals.h"
#include "ui/TextureManager.h"

namespace tintara {

std::shared_ptr<TimerBar> TimerBar::create() {
  auto active = std::make_shared<Widget>(true);
  active->addDisplayStates({{"r", TextureManager::getSprite("top_bar_red.png")},
                            {"g", TextureManager::getSprite("top_bar_green.png")},
                            {"b", TextureManager::getSprite("top_bar_blue.png")},
                            {"o", TextureManager::getSprite("top_bar_orange.png")},
                            {"p", TextureManager::getSprite("top_bar_purple.png")},
                            {"x", TextureManager::getSprite("top_bar_grey.png")}});
  active->setDisplayState("r");
  auto bar = std::make_shared<TimerBar>(active, TextureManager::getSprite("top_bar_bg.png"));
  bar->setProgress(1);
  return bar;
}

// The base is initialised first and takes a copy of activeBar, so the member can take the pointer
// itself by move afterwards.
TimerBar::TimerBar(std::shared_ptr<Widget> activeBar, std::shared_ptr<engine::DisplayObject> background)
    : ProgressBar({activeBar, std::move(background), "gfx/image/" + device().resolutionType + "/mask_timer.png"}),
      activeBar_(std::move(activeBar)) {}

void TimerBar::setColor(const std::string& code) { activeBar_->setDisplayState(code); }

void TimerBar::setProgress(double fraction) {
  progress_ = fraction;
  ProgressBar::setProgress(fraction);
}

namespace {
constexpr double kPulsePeriodMs = 700;
constexpr double kPulseDepth = 0.45;  // the bar's alpha dips to 1 - this
}  // namespace

void TimerBar::setPulse(bool on) {
  if (on && !PlayerSettings::reducedMotion()) {
    // A repeated call keeps the phase, so the pulse does not jump back to full alpha.
    if (pulseStart_) return;
    pulseStart_ = app().runtime().timeMs();
    pulseFrame_ = app().runtime().addEnterFrame([this](const engine::FrameEvent& e) {
      const double phase = std::fmod(e.timeMs - *pulseStart_, kPulsePeriodMs) / kPulsePeriodMs;
      // The cosine starts the pulse at full alpha: 350 ms in, phase is 0.5, the cosine is -1 and
      // alpha is 0.55.
      activeBar_->setAlpha(1 - kPulseDepth * (0.5 - 0.5 * std::cos(2 * std::numbers::pi * phase)));
    });
    return;
  }
  pulseStart_.reset();
  pulseFrame_.reset();
  activeBar_->setAlpha(1);
}

void TimerBar::listen() {
  frame_ = app().runtime().addEnterFrame([this](const engine::FrameEvent& e) { onFrame(e.timeMs); });
}

void TimerBar::follow(double progress, bool running) {
  frame_.reset();
  time_.reset();
  state_ = running ? TimerState::Running : TimerState::Stopped;
  setProgress(progress);
}

// Unlike resume, a start while running counts the time afresh from now.
void TimerBar::start() {
  time_ = app().runtime().timeMs();
  resume();
}

void TimerBar::resume() {
  if (state_ == TimerState::Running) return;
  // Time spent paused must not drain the bar, so the next frame measures from here.
  time_ = app().runtime().timeMs();
  state_ = TimerState::Running;
  listen();
}

void TimerBar::pause() {
  state_ = TimerState::Stopped;
  frame_.reset();
}

void TimerBar::stop() {
  pause();
  setProgress(0);
}

void TimerBar::onFrame(double timeMs) {
  const double dt = time_ ? timeMs - *time_ : 0;
  time_ = timeMs;
  // A 16 ms frame at speed 1 takes off 0.001, or 0.00025 at a scale of 0.25.
  progress_ -= dt * speed_ * speedScale_ / kRunTime;
  if (progress_ < 0) {
    progress_ = 1;
    // A listener may drop or destroy the bar, so that is checked before the bar is touched again.
    std::weak_ptr<engine::DisplayObject> weak = weak_from_this();
    dispatchEvent(engine::Event{"onTick"});
    auto self = weak.lock();
    if (!self || self->isDestroyed()) return;
  }
  ProgressBar::setProgress(progress_);
}

}  // namespace tintara
