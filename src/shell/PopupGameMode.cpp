/*
 * Shows the choice of game mode and reports the pick as an "onSelected" event. The constructor
 * builds the content from a layout, adding the frozen button and a line of text under each mode,
 * and create() then wires the buttons. A mode button closes the popup first, and the event goes
 * out once the hiding has completed; the close button and a tap beside the popup only hide it.
 */
#include "shell/PopupGameMode.h"

#include "engine/Engine.h"
#include "ui/Device.h"
#include "engine/display/Text.h"
#include "ui/Focus.h"
#include "ui/Globals.h"
#include "ui/PopupStyle.h"
#include "ui/ZephraUI.h"

namespace tintara {

// Wiring is a separate step because it needs shared_from_this(), which does not work until a
// shared_ptr owns the object.
std::shared_ptr<PopupGameMode> PopupGameMode::create() {
  auto popup = Popup::create<PopupGameMode>();
  popup->wire();
  return popup;
}

PopupGameMode::PopupGameMode() : HidablePopup(PopupParams{}) {
  gui_ = ZephraUI::loadGUI({"PopupGameMode", {"PopupGameMode_hd", "PopupGameMode_sd"}});

  WidgetParams params;
  params.set("normal", DisplayObjectPtr(app().display().newImage(
                           nullptr, "gfx/image/" + device().resolutionType + "/frozen_mode_btn_normal.png")));
  frozen_ = std::make_shared<ActionZoomButton>(params);
  frozen_->setName("btnFrozen");
  gui_->insert(frozen_);
  // The layout only reserves a rectangle for this button. Without it the constructor throws,
  // rather than leave the button misplaced.
  const auto holder = gui_->rect("frozenHolder");
  if (!holder) throw std::runtime_error("ZephraUI: layout object frozenHolder is missing or of another kind");
  Widget::putInPlaceholder(*frozen_, holder->x, holder->y);

  // One line under each mode says what it adds.
  for (const ModeLine& line : kModeLines) {
    const auto at = gui_->point(line.placeholder);
    if (!at) throw std::runtime_error(std::string("ZephraUI: layout object ") + line.placeholder + " is missing");
    engine::TextOptions options;
    options.text = line.text;
    options.font = popupstyle::kFont;
    options.fontSize = kLineFontSize * device().deviceScale;
    options.align = engine::TextAlign::Center;
    auto text = std::make_shared<engine::Text>(app().display().context(), options);
    text->setName(std::string(line.mode) + "Line");
    text->setTextColor(popupstyle::kMessage[0], popupstyle::kMessage[1], popupstyle::kMessage[2]);
    gui_->insert(text);
    text->setPosition(at->x, at->y);
  }

  // The background's centre is the content's origin.
  const engine::Bounds bg = gui_->get("bg")->contentBounds();
  auto content = std::make_shared<engine::Group>(app().display().context());
  content->insert(gui_);
  // Half the size centres the content as long as the background starts at the layout's origin: one
  // of 600 by 400 moves by -300 and -200.
  gui_->translate(-bg.width() / 2, -bg.height() / 2);
  setContent(content);
}

// Gives null for an unknown name. wire() uses the result unchecked, so each name in its list needs
// a branch here.
std::shared_ptr<engine::DisplayObject> PopupGameMode::modeButton(const std::string& mode) const {
  if (mode == "classic") return gui_->get("btnClassic");
  if (mode == "super") return gui_->get("btnSuper");
  if (mode == "frozen") return frozen_;
  return nullptr;
}

const std::vector<PopupGameMode::ModeLine>& PopupGameMode::modeLines() {
  static const std::vector<ModeLine> lines(std::begin(kModeLines), std::end(kModeLines));
  return lines;
}

void PopupGameMode::onTapBeside() { hide(); }

// While the popup is locked the focus stays where it was, but the call still goes on to the base
// class with `done`.
void PopupGameMode::show(Completion done) {
  if (!locked()) Focus::instance().focusOn(gui_->get("btnClassic"));
  HidablePopup::show(std::move(done));
}

void PopupGameMode::wire() {
  // The popup owns the buttons and they own these callbacks, so a strong pointer here would keep
  // the popup alive for ever.
  std::weak_ptr<PopupGameMode> weak = std::static_pointer_cast<PopupGameMode>(shared_from_this());
  // Closing chooses nothing, as the back key.
  gui_->get("btnClose")->addEventListener("performAction", [weak](const engine::Event&) {
    if (auto self = weak.lock()) self->hide();
  });
  for (const char* mode : {"classic", "super", "frozen"}) {
    modeButton(mode)->addEventListener("performAction", [weak, mode = std::string(mode)](const engine::Event&) {
      if (auto self = weak.lock()) self->select(mode);
    });
  }
}

void PopupGameMode::select(const std::string& mode) {
  std::weak_ptr<PopupGameMode> weak = std::static_pointer_cast<PopupGameMode>(shared_from_this());
  // The callback runs later, when the popup may be gone or destroyed, so both are checked before
  // the event is sent.
  hide([weak, mode] {
    auto self = weak.lock();
    if (!self || self->isDestroyed()) return;
    engine::Event e = widgetEvent("onSelected", self.get());
    // MainmenuScene reads the mode from this field to start the game, so the key must stay the
    // same on both sides.
    e.fields["mode"] = mode;
    self->dispatchEvent(std::move(e));
  });
}

}  // namespace tintara
