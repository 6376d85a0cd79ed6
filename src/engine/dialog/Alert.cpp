/*
 * Builds modal alerts out of ordinary display objects and sends each answer through close().
 * show() measures the texts, picks a layout, wires the buttons and pushes the box onto boxes_,
 * whose last element is the top alert. A button release, cancel() and handleBack() all end in
 * close(), which takes the box off the list before it calls the completion. Destroying Alerts
 * removes the views without calling a completion.
 */
#include "engine/dialog/Alert.h"

#include <algorithm>

namespace engine {

// State of one alert. boxes_ owns it; handles and button listeners hold it weakly, so they expire
// once close() lets go of it.
struct AlertBox {
  std::shared_ptr<Group> view;
  AlertListener onComplete;
  std::vector<std::shared_ptr<Rect>> buttons;
};

Alerts::Alerts(Display& display, Stage& stage) : display_(display), stage_(stage) {}

Alerts::~Alerts() {
  for (auto& b : boxes_)
    if (b->view) b->view->removeSelf();
}

AlertHandle Alerts::show(const std::string& title, const std::string& message, const std::vector<std::string>& buttons,
                         AlertListener onComplete) {
  auto box = std::make_shared<AlertBox>();
  box->onComplete = std::move(onComplete);
  const double W = stage_.contentWidth(), H = stage_.contentHeight();
  // Sizes follow the content width: 1.0 at 640, 0.5 at 320, and no smaller than 0.25.
  const double unit = std::max(0.25, W / 640.0);
  auto view = std::make_shared<Group>(display_.context());
  view->setName("alert");
  stage_.topLayer().insert(view);
  box->view = view;

  // The dim backdrop takes every touch while the alert is up.
  auto dim = display_.newRect(view.get(), W / 2, H / 2, W, H);
  dim->setFillColor(Color{0, 0, 0, 0.5});
  dim->addTouchListener([](const TouchEvent&) { return true; });

  const double panelW = std::min(W * 0.85, 560 * unit);
  const double pad = 24 * unit;
  auto titleText = display_.newText(view.get(), {title, W / 2, 0, panelW - 2 * pad, "", 30 * unit, TextAlign::Center});
  titleText->setFillColor(Color{0.1, 0.1, 0.1, 1});
  auto messageText = display_.newText(view.get(), {message, W / 2, 0, panelW - 2 * pad, "", 24 * unit, TextAlign::Center});
  messageText->setFillColor(Color{0.25, 0.25, 0.25, 1});
  const double buttonH = 64 * unit;
  const double gap = 12 * unit;
  const std::vector<std::string> labels = buttons.empty() ? std::vector<std::string>{"OK"} : buttons;
  const double n = static_cast<double>(labels.size());
  // Buttons side by side while every label fits its button, else one under another.
  const double rowW = (panelW - 2 * pad - gap * (n - 1)) / n;
  std::vector<std::shared_ptr<Text>> labelTexts;
  bool stacked = false;
  for (const std::string& l : labels) {
    labelTexts.push_back(display_.newText(view.get(), {l, 0, 0, 0, "", 24 * unit, TextAlign::Center}));
    // One label that is too wide stacks them all. At W = 640 the panel is 544 wide and pad is 24,
    // so two buttons get (544 - 48 - 12) / 2 = 242 each and a label may be up to 230.
    stacked = stacked || labelTexts.back()->width() > rowW - gap;
  }
  const double bw = stacked ? panelW - 2 * pad : rowW;
  const double buttonsH = stacked ? n * buttonH + (n - 1) * gap : buttonH;
  const double panelH = pad + titleText->height() + pad / 2 + messageText->height() + pad + buttonsH + pad;
  const double top = (H - panelH) / 2;

  auto panel = display_.newRect(view.get(), W / 2, H / 2, panelW, panelH);
  panel->setFillColor(Color{0.96, 0.96, 0.96, 1});
  // The panel's size depends on the text heights, so it is made after the texts. Sending it back
  // first and the backdrop second leaves backdrop, panel, texts.
  panel->toBack();
  dim->toBack();
  titleText->setY(top + pad + titleText->height() / 2);
  messageText->setY(top + pad + titleText->height() + pad / 2 + messageText->height() / 2);

  const double buttonsTop = top + panelH - pad - buttonsH;
  // A strong pointer in the listener would form a cycle: box, view, button, listener, box.
  std::weak_ptr<AlertBox> weak = box;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const double k = static_cast<double>(i);
    const double bx = stacked ? W / 2 : W / 2 - panelW / 2 + pad + bw / 2 + k * (bw + gap);
    const double by = buttonsTop + buttonH / 2 + (stacked ? k * (buttonH + gap) : 0);
    auto b = display_.newRect(view.get(), bx, by, bw, buttonH);
    b->setFillColor(Color{0.2, 0.45, 0.8, 1});
    auto& label = labelTexts[i];
    label->setPosition(bx, by);
    label->setFillColor(Color{1, 1, 1, 1});
    // The labels were inserted before the buttons, so each would otherwise be hidden under its own
    // button.
    label->toFront();
    const int index = static_cast<int>(i) + 1;
    // A button answers when the touch that went down on it is let go on it.
    Rect* self = b.get();
    b->addTouchListener([this, weak, index, self](const TouchEvent& e) {
      if (e.phase == TouchPhase::Began) stage_.setFocus(self, e.id);
      if (e.phase == TouchPhase::Ended && self->contentBounds().contains(e.x, e.y)) {
        if (auto bx = weak.lock()) close(bx, AlertEvent{"clicked", index});
      }
      return true;
    });
    box->buttons.push_back(b);
  }
  boxes_.push_back(box);
  return AlertHandle(box);
}

void Alerts::close(const std::shared_ptr<AlertBox>& box, AlertEvent answer) {
  auto it = std::find(boxes_.begin(), boxes_.end(), box);
  if (it == boxes_.end()) return;
  // handleBack() passes a reference to an element of boxes_, which the erase below invalidates;
  // this copy keeps the box alive to the end.
  auto keep = box;
  boxes_.erase(it);
  if (keep->view) keep->view->removeSelf();
  // Runs last, so a completion that opens another alert finds this one already gone. A second
  // close() of the same box returns at the lookup above, so it answers once.
  if (auto fn = std::move(keep->onComplete)) fn(answer);
}

void Alerts::cancel(const AlertHandle& handle) {
  if (auto box = handle.box_.lock()) close(box, AlertEvent{"cancelled", 0});
}

bool Alerts::handleBack() {
  if (boxes_.empty()) return false;
  close(boxes_.back(), AlertEvent{"cancelled", 0});
  return true;
}

std::vector<Bounds> Alerts::buttonBounds() const {
  std::vector<Bounds> out;
  if (boxes_.empty()) return out;
  // Same order as the labels given to show(): element 0 is the button that answers with index 1.
  for (auto& b : boxes_.back()->buttons) out.push_back(b->contentBounds());
  return out;
}

}  // namespace engine
