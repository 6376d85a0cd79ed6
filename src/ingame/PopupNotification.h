#pragma once
// One notice: a title, a message in the system font and an OK button, with a
// cancel button beside it unless `oneButton`. Pressing a button hides the
// notice, sends "onClose" (field `action`: "accept" or "cancel"), runs the
// matching action and removes the popup. Notices do not answer the back key.
#include <functional>
#include <memory>
#include <string>

#include "engine/display/Text.h"
#include "ingame/PopupLayout.h"
#include "ui/ActionButton.h"
#include "ui/Popup.h"

namespace tintara {

struct NotificationOptions {
  std::string tittle = "Notice";
  std::string message;
  std::function<void()> acceptAction;
  std::function<void()> cancelAction;
  bool oneButton = false;
};

class PopupNotification : public Popup {
 public:
  static constexpr double kMessageFontSize = 30;
  static constexpr double kTitleFontSize = 32;
  static constexpr double kMessageMargin = 40;

  // Make it with Popup::create<PopupNotification>(options): it starts hidden on the stage.
  explicit PopupNotification(NotificationOptions options);

  std::string className() const override { return "PopupNotification"; }
  void show(Completion done = nullptr) override;

  // What the two buttons do.
  void accept() { close("accept"); }
  void cancel() { close("cancel"); }

  const std::shared_ptr<LayoutGroup>& gui() const { return layout_.gui; }
  const std::shared_ptr<engine::Text>& messageText() const { return message_; }
  // The title in capitals, and the same text grown by a stroke drawn behind it.
  const std::shared_ptr<engine::Text>& titleText() const { return title_; }
  const std::shared_ptr<engine::Text>& titleRim() const { return titleRim_; }
  std::shared_ptr<ActionButton> btnOK() const { return layout_.gui->get<ActionButton>("btnOK"); }
  std::shared_ptr<ActionButton> btnCancel() const { return layout_.gui->get<ActionButton>("btnCancel"); }
  const NotificationOptions& options() const { return options_; }

  // Runs once when the notice has closed, or (on a later frame) when it is
  // removed without closing, so a queue behind it never stalls.
  void setOnGone(std::function<void()> gone) { onGone_ = std::move(gone); }

 protected:
  void destroyTree() override;

 private:
  void wire();
  void close(const std::string& action);
  NotificationOptions options_;
  PopupLayout layout_;
  std::shared_ptr<engine::Text> message_;
  std::shared_ptr<engine::Text> title_;
  std::shared_ptr<engine::Text> titleRim_;
  bool wired_ = false;
  std::function<void()> onGone_;
};

}  // namespace tintara
