/*
 * Lists the kept replays page by page and starts the one that is tapped. refresh() reads the list
 * into kept_ and goes to the first page, and showPage() removes the old rows and builds buttons
 * for one page out of kept_. A tap leads to play(), which loads the file once more as a check,
 * then closes the popup and hands the file's name to the game scene. The arrows go through
 * showPage() too, which keeps page_ within the pages there are.
 */
#include "gameNetwork/PopupReplays.h"

#include <algorithm>

#include "base/Services.h"
#include "engine/Engine.h"
#include "gameNetwork/PanelParts.h"
#include "gameNetwork/PopupRecords.h"
#include "ui/Device.h"
#include "ui/Digits.h"
#include "ui/Focus.h"
#include "ui/PopupStyle.h"
#include "ui/Toast.h"
#include "ui/ZephraUI.h"

namespace tintara {
namespace {

constexpr double kRowText = 26;   // x deviceScale
constexpr double kModeText = 22;
constexpr double kDateText = 18;
constexpr double kRowGap = 8;
constexpr double kFadeMs = 200;

}  // namespace

std::string playedDate(const std::string& played) {
  // Sixteen characters reach as far as the minutes in the form YYYY-MM-DDTHH:MM. A shorter text is
  // kept whole, and the length test below keeps position 10 inside it.
  std::string date = played.substr(0, 16);
  // The ISO form's "T" between the day and the time reads as a space.
  if (date.size() == 16 && date[10] == 'T') date[10] = ' ';
  // Only printable characters of the file reach the screen.
  std::replace_if(date.begin(), date.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }, ' ');
  return date;
}

PopupReplays::PopupReplays() : PanelPopup(PopupParams{}) {
  layout_ = ZephraUI::loadGUI({kLayout, {std::string(kLayout) + "_hd", std::string(kLayout) + "_sd"}});
  const double ds = device().deviceScale;
  auto list = layout_->rect("pList");
  auto pagePoint = layout_->point("pPage");
  // Tested before the first use, as both results are dereferenced just below.
  if (!list || !pagePoint) throw std::runtime_error("PopupReplays: layout placeholder pList or pPage is missing");
  // A group of its own, so showPage() can empty it without touching the layout's other parts.
  rows_ = std::make_shared<engine::Group>(app().display().context());
  layout_->insert(rows_);
  pageText_ = panel::text(*layout_, "", pagePoint->x, pagePoint->y, kRowText * ds, 0.5, panel::kDim);
  emptyText_ = panel::text(*layout_, "NO REPLAYS YET", list->x + list->width / 2, list->y + list->height / 3,
                           kRowText * ds, 0.5, panel::kDim);

  setLayout(layout_);
  // The listeners die with the layout, which this popup owns.
  (void)layout_->get("btnPrev")->addEventListener("performAction", [this](const engine::Event&) { showPage(page_ - 1); });
  (void)layout_->get("btnNext")->addEventListener("performAction", [this](const engine::Event&) { showPage(page_ + 1); });
}

void PopupReplays::showReplays() {
  auto popup = Popup::singleOrCreate<PopupReplays>();
  popup->refresh();
  // Over the records, at the same place.
  PopupRecords::keepClear(*popup);
  popup->show();
}

std::shared_ptr<PopupReplays> PopupReplays::current() { return Popup::single<PopupReplays>(); }

int PopupReplays::pageCount() const {
  // Rounds up: with five rows to a page, 11 replays give (11 + 4) / 5 = 3 pages. An empty list
  // would give 0, and the 1 keeps the upper bound in showPage() from falling below zero.
  return std::max(1, static_cast<int>((kept_.size() + kRowsPerPage - 1) / kRowsPerPage));
}

void PopupReplays::refresh() {
  kept_ = replays::list();
  showPage(0);
}

void PopupReplays::showPage(int page) {
  // The arrows pass page_ - 1 or page_ + 1 unchecked; at either end the clamp turns that into the
  // same page again.
  page_ = std::clamp(page, 0, pageCount() - 1);
  while (rows_->numChildren() > 0) rows_->child(0)->removeSelf();
  const double ds = device().deviceScale;
  const auto list = *layout_->rect("pList");
  // Divided by the full number of rows, so those of a short last page keep their size and place.
  const double step = list.height / kRowsPerPage, height = step - kRowGap * ds;
  for (int i = 0; i < kRowsPerPage; ++i) {
    // The index counts through the whole list, while the button's name counts places on the page:
    // the first row of any page is btnReplay1.
    const std::size_t index = static_cast<std::size_t>(page_ * kRowsPerPage + i);
    if (index >= kept_.size()) break;
    const replays::Kept& k = kept_[index];
    const std::string mode = popupstyle::capitals(std::string(model::modeName(k.replay.mode)));
    const std::string score = digits::grouped(k.replay.score);
    const std::string date = playedDate(k.replay.played);
    const bool best = k.best;
    const double w = list.width;
    auto row = panel::plateButton("btnReplay" + std::to_string(i + 1), w, height, 14 * ds, [&](engine::Group& face) {
      panel::text(face, mode, -w / 2 + 16 * ds, 0, kModeText * ds, 0, best ? panel::kGold : panel::kInk);
      // The score ends 236 units from the row's left edge and the date starts at 250, so a longer
      // score grows towards the mode and not into the date.
      panel::text(face, score, -w / 2 + 236 * ds, 0, kRowText * ds, 1);
      panel::text(face, date, -w / 2 + 250 * ds, 0, kDateText * ds, 0, panel::kDim);
      if (best) panel::text(face, "BEST", w / 2 - 14 * ds, 0, kDateText * ds, 1, panel::kGold);
    });
    // Centred in the full step, which leaves half of the gap above the row and half below.
    row->setPosition(list.x + w / 2, list.y + step * i + step / 2);
    rows_->insert(row);
    // Copied for the listener, because k refers into kept_, which a later refresh() replaces.
    const std::string file = k.file;
    (void)row->addEventListener("performAction", [this, file](const engine::Event&) { play(file); });
  }
  emptyText_->setVisible(kept_.empty());
  // With a single page, the arrows and the page number are not shown.
  const bool pages = pageCount() > 1;
  pageText_->setText(pages ? std::to_string(page_ + 1) + " / " + std::to_string(pageCount()) : "");
  layout_->get("btnPrev")->setVisible(pages);
  layout_->get("btnNext")->setVisible(pages);
}

void PopupReplays::play(const std::string& file) {
  // Taps that come while the popup is closed or locked are ignored.
  if (!isOpen() || locked()) return;
  // Gone or edited since the list was read: said, and the list read again.
  if (!replays::load(file)) {
    Toast::failure("This replay can no longer be played.");
    refresh();
    return;
  }
  // The records may lie open underneath, so they are closed too.
  if (auto records = PopupRecords::current(); records && records->isOpen()) records->hide();
  // The scene changes when this popup has finished closing; the closure carries its own copy of
  // the file's name until then.
  hide([file] {
    app().composer().gotoScene("IngameScene", {.effect = "fade", .time = kFadeMs, .params = {{"replay", file}}});
  });
}

nlohmann::json PopupReplays::dumpState() const {
  nlohmann::json rows = nlohmann::json::array();
  for (int i = 0; i < kRowsPerPage; ++i) {
    // Walks the same places as showPage(), but gives the mode and score as stored, without
    // capitals or grouping.
    const std::size_t index = static_cast<std::size_t>(page_ * kRowsPerPage + i);
    if (index >= kept_.size()) break;
    const auto& k = kept_[index];
    rows.push_back({{"file", k.file},
                    {"mode", model::modeName(k.replay.mode)},
                    {"score", k.replay.score},
                    {"date", playedDate(k.replay.played)},
                    {"best", k.best}});
  }
  // Pages are counted from 1 here, as on the screen, while page_ starts at 0.
  return {{"page", page_ + 1}, {"pages", pageCount()}, {"rows", rows}, {"empty", kept_.empty()}};
}

void PopupReplays::show(Completion done) {
  PanelPopup::show([this, done = std::move(done)] {
    // The focus goes to the first replay once the popup is shown; with an empty list there is no
    // row to take it.
    if (rows_->numChildren() > 0) Focus::instance().focusOn(rows_->child(0));
    if (done) done();
  });
}

}  // namespace tintara
