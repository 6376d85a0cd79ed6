/*
 * Builds a notice from its layout and carries a button press through to the popup's removal. The
 * constructor places message, title and rim, show connects the buttons, and both buttons end in
 * close, which hides the popup and then reports in a fixed order: the onClose event, the onGone_
 * callback, the chosen action, removal. destroyTree covers a removal that skipped close. Both
 * paths empty onGone_ as they take it, so a callback runs at most once.
 */
#include "ingame/PopupNotification.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "ui/Device.h"
#include "ui/Globals.h"
#include "ui/PopupStyle.h"

namespace tintara {

namespace {
using namespace popupstyle;

PopupParams zoomParams() {
  PopupParams p;
  p.type = "zoom";
  return p;
}
}  // namespace

PopupNotification::PopupNotification(NotificationOptions options)
    : Popup(zoomParams()), options_(std::move(options)), layout_(PopupLayout::load("PopupNotification", "bg_popup")) {
  const double scale = device().deviceScale;
  auto ctx = app().display().context();

  const engine::Bounds area = layout_.bounds("bg_content");
  engine::TextOptions message;
  message.text = options_.message;
  message.font = kFont;
  message.fontSize = kMessageFontSize * scale;
  message.align = engine::TextAlign::Center;
  message_ = std::make_shared<engine::Text>(ctx, message);
  message_->setTextColor(kMessage[0], kMessage[1], kMessage[2]);
  // The message sits on the panel itself, as every popup's texts do: its box only gives the area.
  if (auto box = layout_.gui->get("bg_content")) box->setVisible(false);
  const double wrap = area.width() - kMessageMargin * scale;
  // A message that fits keeps its natural width; only a wider one is wrapped.
  if (message_->width() > wrap) message_->setWrapWidth(wrap);
  layout_.content->insert(message_);
  message_->setPosition((area.xMin + area.xMax) / 2, (area.yMin + area.yMax) / 2);

  engine::TextOptions title;
  title.text = capitals(options_.tittle);
  title.fontSize = kTitleFontSize * scale;
  title.align = engine::TextAlign::Center;
  title.bold = true;
  title.font = kFont;
  title_ = std::make_shared<engine::Text>(ctx, title);
  title_->setTextColor(kTitleGold[0], kTitleGold[1], kTitleGold[2]);
  // A whole number of at least 1, so a small device scale cannot round the rim away.
  title.outline = std::max(1, static_cast<int>(std::lround(kTitleRimWidth * scale)));
  titleRim_ = std::make_shared<engine::Text>(ctx, title);
  titleRim_->setTextColor(kTitleRim[0], kTitleRim[1], kTitleRim[2]);
  // Inserted before the title, so the title is drawn over it.
  layout_.content->insert(titleRim_);
  layout_.content->insert(title_);
  const engine::Point at = layout_.point("pTittle");
  title_->setPosition(at.x, at.y);
  titleRim_->setPosition(at.x, at.y);

  if (options_.oneButton) {
    btnCancel()->setVisible(false);
    const engine::Bounds panel = layout_.bounds("bg_popup");
    const engine::Bounds ok = layout_.bounds("btnOK");
    // Shifts the button by the gap between the two centres: a panel centre of 200 and a button
    // centre of 260 give -60.
    btnOK()->translate((panel.xMin + panel.xMax) / 2 - (ok.xMin + ok.xMax) / 2, 0);
  }
  setContent(layout_.content);
}

void PopupNotification::show(Completion done) {
  wire();
  Popup::show(std::move(done));
}

// Called from show and not the constructor, because shared_from_this needs a shared_ptr that
// already owns the object. wired_ keeps a second show from adding the listeners again.
void PopupNotification::wire() {
  if (wired_) return;
  wired_ = true;
  // The buttons live inside this popup, so their listeners die with it.
  std::weak_ptr<PopupNotification> weak = std::static_pointer_cast<PopupNotification>(shared_from_this());
  btnOK()->addEventListener("performAction", [weak](const engine::Event&) {
    if (auto self = weak.lock()) self->accept();
  });
  btnCancel()->addEventListener("performAction", [weak](const engine::Event&) {
    if (auto self = weak.lock()) self->cancel();
  });
}

void PopupNotification::close(const std::string& action) {
  if (locked()) return;
  std::weak_ptr<PopupNotification> weak = std::static_pointer_cast<PopupNotification>(shared_from_this());
  hide([weak, action] {
    auto self = weak.lock();
    if (!self || self->isDestroyed()) return;
    engine::Event closed = widgetEvent("onClose", self.get());
    closed.fields["action"] = action;
    self->dispatchEvent(closed);
    // Emptied before the call, so destroyTree finds nothing left to report when the popup is
    // removed below.
    if (auto gone = std::exchange(self->onGone_, nullptr)) gone();
    const auto& run = action == "accept" ? self->options_.acceptAction : self->options_.cancelAction;
    if (auto fn = run) fn();
    self->removeSelf();
  });
}

}  // namespace tintara

namespace tintara {

// The callback is moved into the timer, so it does not need this popup to outlive the removal.
// Without an app there is no timer to use, and it is dropped.
void PopupNotification::destroyTree() {
  Popup::destroyTree();
  // Removed unclosed: report from a fresh call stack, outside the removal.
  if (auto gone = std::exchange(onGone_, nullptr); gone && hasApp())
    app().timer().performWithDelay(0, [gone = std::move(gone)] { gone(); });
}

}  // namespace tintara
