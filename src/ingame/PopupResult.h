#pragma once
// Stand-in until the result popup lands.
#include <memory>
#include <string>

#include "ingame/PopupLayout.h"
#include "ui/ActionButton.h"
#include "ui/Popup.h"

namespace tintara {

struct ResultOptions {
  int score = 0;
  int best = 0;
};

class PopupResult : public Popup {
 public:
  PopupResult() : layout_(PopupLayout::load("PopupResult", "rect_bg")) {
    setContent(layout_.content);
  }
  std::string className() const override { return "PopupResult"; }
  void show(const ResultOptions& options, Completion done = nullptr) {
    total_ = options.score;
    wire();
    Popup::show(std::move(done));
  }
  int totalScore() const { return total_; }

 private:
  void wire() {
    if (wired_) return;
    wired_ = true;
    std::weak_ptr<Popup> w = weakSelf();
    auto leave = [w](const char* name) {
      return [w, name](const engine::Event&) {
        auto self = std::static_pointer_cast<PopupResult>(w.lock());
        if (!self || self->locked()) return;
        self->hide([w, name] {
          if (auto self = std::static_pointer_cast<PopupResult>(w.lock())) {
            engine::Event e;
            e.name = name;
            e.fields = {{"score", self->total_}};
            self->dispatchEvent(e);
          }
        });
      };
    };
    layout_.gui->get("btnRetry")->addEventListener("performAction", leave("onRetry"));
    layout_.gui->get("btnQuit")->addEventListener("performAction", leave("onQuit"));
    layout_.gui->get("btnShare")->addEventListener("performAction", [w](const engine::Event&) {
      if (auto self = w.lock()) self->dispatchEvent(widgetEvent("onShare", self.get()));
    });
  }
  PopupLayout layout_;
  int total_ = 0;
  bool wired_ = false;
};

}  // namespace tintara
