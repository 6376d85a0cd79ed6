#include "ui/Toast.h"

#include <ctime>
#include <memory>

#include "base/Services.h"
#include "engine/Engine.h"
#include "persistence/Queue.h"
#include "ui/Device.h"
#include "ui/Globals.h"
#include "ui/Widget.h"

namespace tintara {

namespace {
constexpr double kFontSize = 30;
constexpr double kPadding = 40;
constexpr double kWrapShare = 0.8;
constexpr double kRiseMs = 1000;
// Rounded so the box reads as a panel over the board; the rim in the text's
// colour keeps a red or green toast telling at a glance.
constexpr double kCornerRadius = 18;
constexpr double kRimWidth = 2;
constexpr double kRimAlpha = 0.55;

struct ToastState {
  std::optional<std::string> lastMessage;
  std::unique_ptr<Queue> queue = std::make_unique<Queue>();
};

ToastState& state() { return services().get<ToastState>(); }

std::vector<double> rgba(const std::optional<std::vector<double>>& given, std::vector<double> fallback) {
  std::vector<double> c = given.value_or(std::move(fallback));
  c.resize(4, 255);
  return c;
}
}  // namespace

ToastView::ToastView(const ToastParams& params)
    : engine::Group(app().display().context()), visibleTime_(params.time.value_or(kDefaultVisibleMs)) {
  const double scale = device().deviceScale;
  const double wrap = app().contentWidth() * kWrapShare;
  engine::TextOptions options;
  options.text = params.message;
  options.fontSize = kFontSize * scale;
  options.align = engine::TextAlign::Center;
  text_ = std::make_shared<engine::Text>(context(), options);
  if (text_->width() > wrap) text_->setWrapWidth(wrap);
  if (params.textColor) {
    const auto c = rgba(params.textColor, {});
    text_->setTextColor(c[0], c[1], c[2], c[3]);
  }

  const double w = text_->width() + kPadding * scale, h = text_->height() + kPadding * scale;
  bg_ = std::make_shared<engine::RoundedRect>(context(), w, h, kCornerRadius * scale);
  const auto c = rgba(params.bgColor, {0, 0, 0, 240});
  bg_->setFillColor(c[0], c[1], c[2], c[3]);
  rim_ = std::make_shared<engine::RoundedRect>(context(), w, h, kCornerRadius * scale, kRimWidth * scale);
  const auto ink = rgba(params.textColor, {255, 255, 255});
  rim_->setFillColor(ink[0], ink[1], ink[2], ink[3] * kRimAlpha);
  insert(bg_);
  insert(rim_);
  insert(text_);
}

void ToastView::show(std::function<void()> gone) {
  gone_ = std::move(gone);
  const double w = app().contentWidth(), h = app().contentHeight();
  Edges top;
  top.top = h;
  Widget::align(*this, top);
  setX(w / 2);
  setAlpha(0.01);
  setVisible(true);

  engine::TweenParams rise;
  rise.time = kRiseMs;
  rise.alpha = 1;
  rise.y = h - 2 * contentBounds().height();
  rise.onComplete = [](engine::DisplayObject& view) { static_cast<ToastView&>(view).fadeOut(); };
  app().transition().to(*this, std::move(rise));
}

void ToastView::fadeOut() {
  engine::TweenParams fade;
  // The shown time is the fade's delay: it runs on the tween clock, so the
  // toast lasts exactly rise + shown + fade, and goes with the view.
  fade.delay = visibleTime_;
  fade.time = kFadeMs;
  fade.alpha = 0;
  fade.onComplete = [](engine::DisplayObject& object) {
    auto& view = static_cast<ToastView&>(object);
    view.finish();
    view.removeSelf();
  };
  app().transition().to(*this, std::move(fade));
}

void ToastView::finish() {
  if (auto gone = std::exchange(gone_, nullptr)) gone();
}

void ToastView::destroyTree() {
  engine::Group::destroyTree();
  // Removed early: report from a fresh call stack, outside the removal. Not
  // owned, as the view is gone already: the call touches only the queue's state.
  if (auto gone = std::exchange(gone_, nullptr); gone && hasApp())
    app().timer().performWithDelay(0, [gone = std::move(gone)] { gone(); });
}

void Toast::show(const ToastParams& params) {
  ToastState& s = state();
  if (s.lastMessage && *s.lastMessage == params.message) return;
  s.lastMessage = params.message;
  auto task = [params](const std::shared_ptr<TaskArgs>& args) {
    std::function<void()> done = args->taskCallback;
    auto view = std::make_shared<ToastView>(params);
    app().stage().root().insert(view);
    view->show([done = std::move(done)] {
      state().lastMessage.reset();
      if (done) done();
    });
  };
  s.queue->addTask(std::move(task), nullptr, "showToast_" + std::to_string(std::time(nullptr)));
}

const std::optional<std::string>& Toast::lastMessage() { return state().lastMessage; }

Queue& Toast::queue() { return *state().queue; }

}  // namespace tintara
