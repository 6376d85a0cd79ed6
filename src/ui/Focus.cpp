/*
 * Keeps one button of the screen focused for keys and controllers and turns key presses into
 * injected touches. Each question is answered from the buttons reachable at that moment, sorted
 * into rows, so no layout is cached. Before the focus is read or moved, bind clears the state if
 * the engine or its stage root has changed. Buttons and ring are held weakly, and current() picks
 * a replacement when the focused button cannot be reached. update() then draws the ring around
 * that choice.
 */
#include "ui/Focus.h"

#include <algorithm>
#include <cmath>

#include "base/Services.h"
#include "engine/Engine.h"
#include "engine/display/RoundedRect.h"
#include "ui/Device.h"
#include "ui/Globals.h"
#include "ui/ScreenInventory.h"

namespace tintara {
namespace {

constexpr std::size_t kHistory = 16;

struct Placed {
  std::shared_ptr<engine::DisplayObject> button;
  double x, y, height;
};

Placed place(const std::shared_ptr<engine::DisplayObject>& button) {
  const engine::Bounds b = button->contentBounds();
  return {button, (b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2, b.height()};
}

// Rows of buttons, top first, each row from the left.
std::vector<std::vector<Placed>> rowsOf(const engine::Stage& stage) {
  std::vector<Placed> all;
  for (const auto& b : reachableButtonObjects(stage)) all.push_back(place(b));
  std::stable_sort(all.begin(), all.end(), [](const Placed& a, const Placed& b) { return a.y < b.y; });
  std::vector<std::vector<Placed>> rows;
  for (const Placed& p : all) {
    if (!rows.empty()) {
      // Compares with the first button of the row, not the last one added, so a staircase of
      // buttons cannot chain into one row. With heights of 60 and centres at 100, 125 and 150, the
      // second joins (25 < 30) and the third starts a new row (50).
      const Placed& first = rows.back().front();
      if (p.y - first.y < std::min(first.height, p.height) / 2) {
        rows.back().push_back(p);
        continue;
      }
    }
    rows.push_back({p});
  }
  for (auto& row : rows) std::stable_sort(row.begin(), row.end(), [](const Placed& a, const Placed& b) { return a.x < b.x; });
  return rows;
}

}  // namespace

Focus& Focus::instance() { return services().get<Focus>(); }

std::vector<std::shared_ptr<engine::DisplayObject>> Focus::focusable(const engine::Stage& stage) {
  std::vector<std::shared_ptr<engine::DisplayObject>> out;
  for (const auto& row : rowsOf(stage))
    for (const Placed& p : row) out.push_back(p.button);
  return out;
}

void Focus::bind() {
  // A new engine (or a new stage where the old one was) starts with no focus.
  engine::Engine* now = hasApp() ? &app() : nullptr;
  // The address alone cannot tell a new engine allocated where the old one stood, so the stage
  // root is compared as well. With no engine bound nothing counts as the same, and each call
  // clears the state.
  const bool same = now && engine_ == now && stageRoot_.lock() == now->stage().rootPtr();
  if (same) return;
  reset();
  if (!now) return;
  engine_ = now;
  stageRoot_ = now->stage().rootPtr();
}

void Focus::reset() {
  if (auto ring = ring_.lock()) ring->removeSelf();
  engine_ = nullptr;
  stageRoot_.reset();
  focused_.reset();
  history_.clear();
  textEntry_ = nullptr;
  defaults_.clear();
  ring_.reset();
  ringVisible_ = false;
  pressing_.reset();
}

// Latest last and without duplicates: focusing A, B, A leaves B, A. Dead entries go on the way,
// and past 16 the oldest is dropped.
void Focus::remember(const std::shared_ptr<engine::DisplayObject>& button) {
  std::erase_if(history_, [&](const std::weak_ptr<engine::DisplayObject>& w) {
    auto p = w.lock();
    return !p || p == button;
  });
  history_.push_back(button);
  if (history_.size() > kHistory) history_.erase(history_.begin());
}

std::shared_ptr<engine::DisplayObject> Focus::current() {
  bind();
  if (!engine_) return nullptr;
  const auto buttons = focusable(app().stage());
  if (buttons.empty()) return nullptr;
  auto reachable = [&](const std::shared_ptr<engine::DisplayObject>& b) {
    return b && std::find(buttons.begin(), buttons.end(), b) != buttons.end();
  };
  if (auto f = focused_.lock(); reachable(f)) return f;
  // Falling back sets focused_ without calling remember, so the history keeps its order.
  for (auto it = history_.rbegin(); it != history_.rend(); ++it) {
    if (auto b = it->lock(); reachable(b)) {
      focused_ = b;
      return b;
    }
  }
  // Defaults count only when no remembered button is reachable; the first registered one that is
  // reachable wins.
  for (const auto& d : defaults_) {
    if (auto b = d.lock(); reachable(b)) {
      focusOn(b);
      return b;
    }
  }
  focused_ = buttons.front();
  remember(buttons.front());
  return buttons.front();
}

std::string Focus::currentName() {
  auto b = current();
  if (!b) return {};
  return b->name().empty() ? classNameOf(*b) : b->name();
}

void Focus::focusOn(const std::shared_ptr<engine::DisplayObject>& button) {
  bind();
  if (!button) return;
  focused_ = button;
  remember(button);
}

void Focus::setDefault(const std::shared_ptr<engine::DisplayObject>& button) {
  bind();
  std::erase_if(defaults_, [](const std::weak_ptr<engine::DisplayObject>& w) { return w.expired(); });
  if (button) defaults_.push_back(button);
}

void Focus::moveBy(int step) {
  auto now = current();
  if (!now || step == 0) return;
  const auto buttons = focusable(app().stage());
  const auto n = static_cast<long>(buttons.size());
  const long at = std::find(buttons.begin(), buttons.end(), now) - buttons.begin();
  // A negative remainder stays negative in C++, hence the + n and the second remainder: stepping
  // left from the first of three gives -1, then 2, the last button.
  focusOn(buttons[static_cast<std::size_t>(((at + step) % n + n) % n)]);
}

void Focus::moveRow(int step) {
  auto now = current();
  if (!now || step == 0) return;
  const auto rows = rowsOf(app().stage());
  const auto n = static_cast<long>(rows.size());
  long row = 0;
  double x = 0;
  for (long r = 0; r < n; ++r)
    for (const Placed& p : rows[static_cast<std::size_t>(r)])
      if (p.button == now) {
        row = r;
        x = p.x;
      }
  const auto& target = rows[static_cast<std::size_t>(((row + step) % n + n) % n)];
  // Ties keep the button further left, since rows run from the left and the test is strict. With a
  // single row the target is that same row.
  const Placed* best = &target.front();
  for (const Placed& p : target)
    if (std::abs(p.x - x) < std::abs(best->x - x)) best = &p;
  focusOn(best->button);
}

bool Focus::pressDown() {
  // A press still held is cancelled first, so two never overlap on the one touch id.
  cancelPress();
  auto button = current();
  if (!button) return false;
  const Placed p = place(button);
  // The point is kept, so the release lands where the press did even if the button has moved
  // since.
  pressing_ = engine::Point{p.x, p.y};
  engine::TouchEvent e;
  e.phase = engine::TouchPhase::Began;
  e.x = p.x;
  e.y = p.y;
  e.id = kTouchId;
  app().injectTouch(e);
  return true;
}

bool Focus::pressUp() {
  bind();
  if (!pressing_ || !engine_) return false;
  engine::TouchEvent e;
  e.phase = engine::TouchPhase::Ended;
  e.x = pressing_->x;
  e.y = pressing_->y;
  e.id = kTouchId;
  // Cleared before the touch goes out, because the button's action may run inside injectTouch and
  // call back into this class.
  pressing_.reset();
  app().injectTouch(e);
  return true;
}

void Focus::cancelPress() {
  bind();
  if (!pressing_ || !engine_) return;
  // As a finger that slides off the button before it lifts: the button lets go and does nothing.
  engine::TouchEvent e;
  e.phase = engine::TouchPhase::Moved;
  e.x = -app().contentWidth();
  e.y = -app().contentHeight();
  e.id = kTouchId;
  pressing_.reset();
  app().injectTouch(e);
  e.phase = engine::TouchPhase::Ended;
  app().injectTouch(e);
}

void Focus::setRingVisible(bool visible) {
  // bind comes first; otherwise the next call to it could reset the flag just set.
  bind();
  ringVisible_ = visible;
}

void Focus::placeRing(const std::shared_ptr<engine::DisplayObject>& button) {
  placeRing(button ? std::optional<engine::Bounds>(button->contentBounds()) : std::nullopt);
}

void Focus::placeRing(const std::optional<engine::Bounds>& bounds) {
  auto ring = ring_.lock();
  if (!bounds || !ringVisible_) {
    if (ring) ring->setVisible(false);
    return;
  }
  // A ring can be destroyed while something still holds it, so a live pointer is not enough.
  if (!ring || ring->isDestroyed()) {
    ring = makeFocusRing(app().stage().topLayer());
    ring->setName("focusRing");
    ring_ = ring;
  }
  // Above an alert drawn after it.
  ring->toFront();
  fitFocusRing(*ring, *bounds);
  ring->setVisible(true);
}

void Focus::ringAround(const std::optional<engine::Bounds>& bounds) {
  bind();
  if (engine_) placeRing(bounds);
}

void Focus::update(bool shown) {
  bind();
  if (!engine_) return;
  // Skipping current() while the ring is hidden also keeps this call from choosing a focus.
  placeRing(ringVisible_ && shown ? current() : nullptr);
}

namespace {
// Outside in: a dark band, then the bright one, in device-scaled pixels.
constexpr double kOuterBand = 6, kInnerBand = 4;
constexpr double kPad = 6;
const engine::Color kOuter{0.05, 0.05, 0.1, 0.9};
const engine::Color kInner{1.0, 0.85, 0.2, 1.0};
}  // namespace

// At scale 1 a 200 x 100 button gets 28 (34 is capped), a 200 x 60 one 20.4, and a 100 x 90 icon
// 45.
double focusRingRadius(double width, double height, double scale) {
  // Round icons (as wide as high) get a round ring; the art's slab buttons round
  // their corners by a third of the face, at most 28 px.
  if (std::abs(width - height) <= 0.15 * std::max(width, height)) return std::min(width, height) / 2;
  return std::min(0.34 * height, 28 * scale);
}

std::shared_ptr<engine::Group> makeFocusRing(engine::Group& parent) {
  auto ring = app().display().newGroup(&parent);
  ring->setVisible(false);
  return ring;
}

void fitFocusRing(engine::Group& ring, const engine::Bounds& around) {
  const double s = std::max(0.5, device().deviceScale);
  const double pad = kPad * s;
  // A button in a corner keeps its whole ring on the screen.
  const double W = app().contentWidth(), H = app().contentHeight();
  const double x0 = std::max(0.0, around.xMin - pad), x1 = std::min(W, around.xMax + pad);
  const double y0 = std::max(0.0, around.yMin - pad), y1 = std::min(H, around.yMax + pad);
  // Bounds wholly off the screen would give a negative size after the clamping, hence the floor of
  // 1.
  const double w = std::max(1.0, x1 - x0), h = std::max(1.0, y1 - y0);
  const double radius = focusRingRadius(around.width(), around.height(), s) + pad;
  ring.setPosition(0, 0);
  // The bands are drawn at their size; made again only when that changes.
  auto fits = [&](std::size_t i) {
    auto band = std::dynamic_pointer_cast<engine::RoundedRect>(ring.child(i));
    // The wanted radius is capped at half the shorter side for the comparison: on a 40 x 40 ring a
    // radius of 26 is compared as 20.
    return band && std::abs(band->width() - w) < 0.5 && std::abs(band->height() - h) < 0.5 &&
           std::abs(band->radius() - std::min(radius, std::min(w, h) / 2)) < 0.5;
  };
  if (ring.numChildren() != 2 || !fits(0) || !fits(1)) {
    while (ring.numChildren() > 0) ring.child(0)->removeSelf();
    auto ctx = app().display().context();
    // At scale 1 the dark band gets 10 and the bright one 4; the bright one is inserted second,
    // over it.
    auto outer = std::make_shared<engine::RoundedRect>(ctx, w, h, radius, (kOuterBand + kInnerBand) * s);
    outer->setFillColor(kOuter);
    auto inner = std::make_shared<engine::RoundedRect>(ctx, w, h, radius, kInnerBand * s);
    inner->setFillColor(kInner);
    ring.insert(outer);
    ring.insert(inner);
  }
  for (std::size_t i = 0; i < ring.numChildren(); ++i) ring.child(i)->setPosition((x0 + x1) / 2, (y0 + y1) / 2);
}

}  // namespace tintara
