/*
 * Builds the popup from its layout and turns a press of either button into one event, sent after
 * the popup has gone. create() wires the buttons once a shared_ptr owns the object, because
 * shared_from_this() cannot be used in the constructor. close() hides first and dispatches from
 * the completion.
 */
#include "shell/PopupQuitgame.h"

#include "engine/Engine.h"
#include "ui/Focus.h"
#include "ui/Globals.h"
#include "ui/ZephraUI.h"

namespace tintara {

std::shared_ptr<PopupQuitgame> PopupQuitgame::create() {
  auto popup = Popup::create<PopupQuitgame>();
  popup->wire();
  return popup;
}

PopupQuitgame::PopupQuitgame() : HidablePopup(PopupParams{}) {
  gui_ = ZephraUI::loadGUI({"PopupQuitgame", {"PopupQuitgame_hd", "PopupQuitgame_sd"}});
  auto content = std::make_shared<engine::Group>(app().display().context());
  content->insert(gui_);
  // Half the layout's size back, so that its centre lies on the content group's origin: a layout
  // 300 wide moves by -150.
  gui_->translate(-gui_->width() / 2, -gui_->height() / 2);
  setContent(content);
}

void PopupQuitgame::show(Completion done) {
  if (!locked()) Focus::instance().focusOn(gui_->get("btnCancel"));
  HidablePopup::show(std::move(done));
}

void PopupQuitgame::wire() {
  std::weak_ptr<PopupQuitgame> weak = std::static_pointer_cast<PopupQuitgame>(shared_from_this());
  const std::pair<const char*, const char*> buttons[] = {{"btnOK", "exit"}, {"btnCancel", "resume"}};
  for (const auto& [name, action] : buttons) {
    // Held weakly: a shared_ptr here would form a cycle through gui_ and keep the popup alive.
    gui_->get(name)->addEventListener("performAction", [weak, action = std::string(action)](const engine::Event&) {
      if (auto self = weak.lock()) self->close(action);
    });
  }
}

void PopupQuitgame::close(const std::string& action) {
  std::weak_ptr<PopupQuitgame> weak = std::static_pointer_cast<PopupQuitgame>(shared_from_this());
  hide([weak, action] {
    auto self = weak.lock();
    if (!self || self->isDestroyed()) return;
    engine::Event e = widgetEvent("onClose", self.get());
    e.fields["action"] = action;
    self->dispatchEvent(std::move(e));
  });
}

}  // namespace tintara
