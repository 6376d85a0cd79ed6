#include "gameNetwork/PopupRecords.h"

#include <optional>

#include "base/Services.h"
#include "engine/Engine.h"
#include "persistence/GameDataManager.h"
#include "persistence/ScoreManager.h"
#include "ui/Device.h"
#include "ui/Digits.h"
#include "ui/TextAlignment.h"
#include "ui/ZephraUI.h"

namespace tintara {
namespace {

// The bests in the digits of every number, a little larger than the heads-up's.
constexpr double kScoreHeight = 36;  // x deviceScale
const char* const kPlaceholders[3] = {"pClassic", "pSuper", "pFrozen"};

struct Module {
  std::weak_ptr<PopupRecords> popup;
};
std::weak_ptr<PopupRecords>& module() { return services().get<Module>().popup; }

std::optional<double>& clearLine() {
  static std::optional<double> y;
  return y;
}

constexpr double kClearMargin = 8;

}  // namespace

PopupRecords::PopupRecords() : HidablePopup(PopupParams{}) {
  layout_ = ZephraUI::loadGUI({kLayout, {std::string(kLayout) + "_hd", std::string(kLayout) + "_sd"}});
  auto font = std::make_shared<BitmapFont>(digits::font(kScoreHeight));
  for (int i = 0; i < 3; ++i) {
    const auto at = layout_->rect(kPlaceholders[i]);
    if (!at) throw std::runtime_error(std::string("PopupRecords: layout rectangle ") + kPlaceholders[i] + " is missing");
    scores_[i] = std::make_shared<BitmapText>(font);
    // A column of numbers reads by its right edge.
    scores_[i]->setAlignment(TextAlignment::Right);
    scores_[i]->setText("0");
    scores_[i]->setPosition(at->x + at->width, at->y + at->height / 2);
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
  if (clearLine()) popup->keepClearAbove(*clearLine(), kClearMargin * device().deviceScale);
  popup->show();
}

void PopupRecords::setClearLine(double y) { clearLine() = y; }

std::shared_ptr<PopupRecords> PopupRecords::current() {
  auto popup = module().lock();
  return popup && !popup->isDestroyed() ? popup : nullptr;
}

void PopupRecords::refresh() {
  for (int i = 0; i < 3; ++i) scores_[i]->setText(digits::grouped(ScoreManager::instance().getHighScore(gameModes[i])));
}

std::shared_ptr<BitmapText> PopupRecords::scoreText(const std::string& mode) const {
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
