/*
 * Builds alert dialogs out of display objects on the stage's top layer and routes their answers
 * back to the caller. show() measures the texts first, derives the panel and button geometry from
 * them, then places everything and appends the box to boxes_, whose last entry is the newest
 * alert. A released button, cancel() and handleBack() all end in close(), which takes the box out
 * of the list before its completion runs. Handles and button listeners hold boxes weakly, so
 * membership in boxes_ is what keeps an alert alive.
 */
#include "engine/dialog/Alert.h"

#include <algorithm>
#include <cmath>

#include "engine/display/RoundedRect.h"
#include "engine/display/Text.h"

namespace engine {

struct AlertBox {
  std::shared_ptr<Group> view;
  AlertListener onComplete;
  std::vector<std::shared_ptr<DisplayObject>> buttons;
};

Alerts::Alerts(Display& display, Stage& stage) : display_(display), stage_(stage) {}

// Takes the views off the stage, since their button listeners hold this object's address.
// Completions are not called here.
Alerts::~Alerts() {
  for (auto& b : boxes_)
    if (b->view) b->view->removeSelf();
}

namespace {

// Changes ASCII letters only; the bytes of accented UTF-8 characters pass through untouched.
std::string capitals(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

Color darker(Color c, double by) { return Color{c.r * by, c.g * by, c.b * by, c.a}; }

}  // namespace

std::shared_ptr<DisplayObject> Alerts::slab(Group& parent, double x, double y, double w, double h, double radius,
                                            Color fill) {
  auto ctx = display_.context();
  if (radius <= 0) {
    auto r = display_.newRect(&parent, x, y, w, h);
    r->setFillColor(fill);
    return r;
  }
  auto r = std::make_shared<RoundedRect>(ctx, w, h, radius);
  parent.insert(r);
  r->setPosition(x, y);
  r->setFillColor(fill);
  return r;
}

AlertHandle Alerts::show(const std::string& title, const std::string& message, const std::vector<std::string>& buttons,
                         AlertListener onComplete) {
  const AlertStyle& st = style_;
  auto box = std::make_shared<AlertBox>();
  box->onComplete = std::move(onComplete);
  const double W = stage_.contentWidth(), H = stage_.contentHeight();
  // Scales the 640-unit style lengths to the stage: a width of 320 gives 0.5, and below 160 it
  // stays at 0.25.
  const double unit = std::max(0.25, W / 640.0);
  auto view = std::make_shared<Group>(display_.context());
  view->setName("alert");
  stage_.topLayer().insert(view);
  box->view = view;

  // The dim backdrop takes every touch while the alert is up.
  auto dim = display_.newRect(view.get(), W / 2, H / 2, W, H);
  dim->setFillColor(st.dim);
  dim->addTouchListener([](const TouchEvent&) { return true; });

  // At width 640 the panel is 544 wide, which leaves 488 for text after the padding of 28 on both
  // sides.
  const double panelW = std::min(W * 0.85, 560 * unit);
  const double pad = 28 * unit;
  const double textW = panelW - 2 * pad;
  // Title and message start at y 0 because their final place depends on the panel height, which
  // needs their measured heights first.
  TextOptions titleOptions{st.titleCapitals ? capitals(title) : title, W / 2, 0, textW, st.font, st.titleSize * unit,
                           TextAlign::Center};
  titleOptions.bold = st.titleBold;
  auto titleText = display_.newText(view.get(), titleOptions);
  titleText->setName("alertTitle");
  titleText->setFillColor(st.title);
  std::shared_ptr<Text> titleRim;
  if (st.titleOutlineWidth > 0) {
    titleOptions.outline = std::max(1, static_cast<int>(std::lround(st.titleOutlineWidth * unit)));
    titleRim = display_.newText(view.get(), titleOptions);
    titleRim->setFillColor(st.titleOutline);
  }
  auto messageText =
      display_.newText(view.get(), {message, W / 2, 0, textW, st.font, st.messageSize * unit, TextAlign::Center});
  messageText->setName("alertMessage");
  messageText->setFillColor(st.message);
  const double buttonH = 72 * unit;
  const double lip = st.buttonLip * unit;
  const double gap = 16 * unit;
  // At least one label is guaranteed, so the division by n below never meets zero.
  const std::vector<std::string> labels = buttons.empty() ? std::vector<std::string>{"OK"} : buttons;
  const double n = static_cast<double>(labels.size());
  // Buttons side by side while every label fits its button, else one under another.
  const double rowW = (textW - gap * (n - 1)) / n;
  std::vector<std::shared_ptr<Text>> labelTexts;
  bool stacked = false;
  for (const std::string& l : labels) {
    TextOptions o{l, 0, 0, 0, st.font, st.buttonTextSize * unit, TextAlign::Center};
    o.bold = st.titleBold;
    labelTexts.push_back(display_.newText(view.get(), o));
    stacked = stacked || labelTexts.back()->width() > rowW - gap;
  }
  const double bw = stacked ? textW : rowW;
  const double rowH = buttonH + lip;
  const double buttonsH = stacked ? n * rowH + (n - 1) * gap : rowH;
  const double panelH = pad + titleText->height() + pad / 2 + messageText->height() + pad + buttonsH + pad;
  const double top = (H - panelH) / 2;

  auto panelGroup = display_.newGroup(view.get());
  panelGroup->setName("alertPanel");
  slab(*panelGroup, W / 2, H / 2, panelW, panelH, st.cornerRadius * unit, st.panel);
  if (st.rimWidth > 0) {
    auto rim = std::make_shared<RoundedRect>(display_.context(), panelW, panelH, st.cornerRadius * unit,
                                             st.rimWidth * unit);
    panelGroup->insert(rim);
    rim->setPosition(W / 2, H / 2);
    rim->setFillColor(st.rim);
  }
  // The panel was created after the texts, so it must go behind them. The dim goes back last to
  // end up below the panel; the other order would dim the panel too.
  panelGroup->toBack();
  dim->toBack();
  const double titleY = top + pad + titleText->height() / 2;
  titleText->setY(titleY);
  if (titleRim) {
    titleRim->setY(titleY);
    // Raising the outline first and the title second leaves the title on top of its own outline.
    titleRim->toFront();
    titleText->toFront();
  }
  messageText->setY(top + pad + titleText->height() + pad / 2 + messageText->height() / 2);

  const double buttonsTop = top + panelH - pad - buttonsH;
  std::weak_ptr<AlertBox> weak = box;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const double k = static_cast<double>(i);
    const AlertStyle::Button& look = st.buttons.empty() ? AlertStyle::Button{{0.2, 0.45, 0.8, 1}, {1, 1, 1, 1}}
                                                        : st.buttons[std::min(i, st.buttons.size() - 1)];
    // For two buttons 236 wide on a 640 stage the centres fall at 194 and 446.
    const double bx = stacked ? W / 2 : W / 2 - textW / 2 + bw / 2 + k * (bw + gap);
    const double by = buttonsTop + buttonH / 2 + (stacked ? k * (rowH + gap) : 0);
    auto button = display_.newGroup(view.get());
    button->setName("alertButton" + std::to_string(i + 1));
    if (lip > 0) slab(*button, bx, by + lip, bw, buttonH, st.buttonRadius * unit, darker(look.fill, 0.7));
    auto face = slab(*button, bx, by, bw, buttonH, st.buttonRadius * unit, look.fill);
    auto& label = labelTexts[i];
    label->setPosition(bx, by);
    label->setFillColor(look.text);
    button->insert(label);
    const int index = static_cast<int>(i) + 1;
    // A button answers when the touch that went down on it is let go on it.
    DisplayObject* self = face.get();
    // The listener lives in the face, which the box owns, so it captures the box weakly and the
    // face as a raw pointer; shared pointers would form a cycle and keep both alive. Locking the
    // box holds it, and the face with it, while close() runs.
    face->addTouchListener([this, weak, index, self](const TouchEvent& e) {
      if (e.phase == TouchPhase::Began) stage_.setFocus(self, e.id);
      if (e.phase == TouchPhase::Ended && self->contentBounds().contains(e.x, e.y)) {
        if (auto bx = weak.lock()) close(bx, AlertEvent{"clicked", index});
      }
      return true;
    });
    // Only the face is listed, so buttonBounds() leaves out the lip.
    box->buttons.push_back(face);
  }
  boxes_.push_back(box);
  return AlertHandle(box);
}

// A box no longer in the list is ignored, so a completion runs at most once. The box is erased and
// its view removed before the call, so the listener can show another alert or query this object
// and find the closed one gone.
void Alerts::close(const std::shared_ptr<AlertBox>& box, AlertEvent answer) {
  auto it = std::find(boxes_.begin(), boxes_.end(), box);
  if (it == boxes_.end()) return;
  // handleBack() passes a reference to the list's own element, which the erase destroys; from
  // there on only this copy may be used.
  auto keep = box;
  boxes_.erase(it);
  if (keep->view) keep->view->removeSelf();
  if (auto fn = std::move(keep->onComplete)) fn(answer);
}

void Alerts::cancel(const AlertHandle& handle) {
  // An empty handle, or one whose alert is already gone, locks to null and nothing happens.
  if (auto box = handle.box_.lock()) close(box, AlertEvent{"cancelled", 0});
}

bool Alerts::handleBack() {
  if (boxes_.empty()) return false;
  close(boxes_.back(), AlertEvent{"cancelled", 0});
  return true;
}

std::shared_ptr<Group> Alerts::view() const { return boxes_.empty() ? nullptr : boxes_.back()->view; }

std::vector<Bounds> Alerts::buttonBounds() const {
  std::vector<Bounds> out;
  if (boxes_.empty()) return out;
  for (auto& b : boxes_.back()->buttons) out.push_back(b->contentBounds());
  return out;
}

}  // namespace engine
