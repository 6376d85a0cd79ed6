#include "gameNetwork/PopupRecords.h"

#include "base/Services.h"
#include "engine/Engine.h"
#include "persistence/GameDataManager.h"
#include "persistence/ScoreManager.h"
#include "ui/Device.h"
#include "ui/ZephraUI.h"

namespace tintara {
namespace {

constexpr double kScoreFontSize = 44;  // at the hd design size
const char* const kPlaceholders[3] = {"pClassic", "pSuper", "pFrozen"};

struct Module {
  std::weak_ptr<PopupRecords> popup;
};
std::weak_ptr<PopupRecords>& module() { return services().get<Module>().popup; }

}  // namespace

PopupRecords::PopupRecords() : HidablePopup(PopupParams{}) {
  layout_ = ZephraUI::loadGUI({kLayout, {std::string(kLayout) + "_hd", std::string(kLayout) + "_sd"}});
  for (int i = 0; i < 3; ++i) {
    const auto at = layout_->point(kPlaceholders[i]);
    if (!at) throw std::runtime_error(std::string("PopupRecords: layout point ") + kPlaceholders[i] + " is missing");
    engine::TextOptions options;
    options.text = "0";
    options.font = "King Of The Hill 2_0";
    options.fontSize = kScoreFontSize * device().deviceScale;
    scores_[i] = std::make_shared<engine::Text>(app().display().context(), options);
    scores_[i]->setPosition(at->x, at->y);
    scores_[i]->setTextColor(255, 214, 90);
    layout_->insert(scores_[i]);
  }
  // A popup's content has its origin at its visual centre.
  auto content = std::make_shared<engine::Group>(app().display().context());
  content->insert(layout_);
  const auto size = layout_->contentBounds();
  layout_->setPosition(-size.width() / 2, -size.height() / 2);
  setContent(content);
  // The listener dies with the layout, which this popup owns.
  (void)layout_->get("btnClose")->addEventListener("performAction", [this](const engine::Event&) { hide(); });
}

void PopupRecords::showRecords() {
  auto popup = module().lock();
  if (!popup || popup->isDestroyed()) {
    popup = Popup::create<PopupRecords>();
    module() = popup;
  }
  popup->refresh();
  popup->show();
}

std::shared_ptr<PopupRecords> PopupRecords::current() {
  auto popup = module().lock();
  return popup && !popup->isDestroyed() ? popup : nullptr;
}

void PopupRecords::refresh() {
  for (int i = 0; i < 3; ++i) scores_[i]->setText(std::to_string(ScoreManager::instance().getHighScore(gameModes[i])));
}

std::shared_ptr<engine::Text> PopupRecords::scoreText(const std::string& mode) const {
  for (int i = 0; i < 3; ++i)
    if (gameModes[i] == mode) return scores_[i];
  return nullptr;
}

void PopupRecords::show(Completion done) {
  if (open_ || locked()) return;
  open_ = true;
  toFront();
  HidablePopup::show(std::move(done));
}

void PopupRecords::hide(Completion done) {
  if (!open_ || locked()) return;
  HidablePopup::hide([this, done = std::move(done)] {
    open_ = false;
    if (done) done();
  });
}

}  // namespace tintara
