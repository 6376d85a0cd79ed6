/*
 * Shows the best score of each mode and a table of statistics for one mode at a time, in a layout
 * loaded by name. The constructor places texts and tabs in the layout's placeholder rectangles
 * once; later calls change their contents and colours. showRecords() goes through refresh(), which
 * reads the scores and statistics again, before the popup appears. selectStatistics() switches the
 * mode without reading the file again, and paintStatistics() draws from statistics_ and
 * statsMode_. The clear line is kept outside the popup, so it can be set before one exists and be
 * used for other popups too.
 */
#include "gameNetwork/PopupRecords.h"

#include <optional>

#include "base/Services.h"
#include "engine/Engine.h"
#include "gameNetwork/PanelParts.h"
#include "gameNetwork/PopupReplays.h"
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
// The statistics' rows and tabs, smaller.
constexpr double kRowText = 22;      // x deviceScale
constexpr double kTabText = 24;
// Entry i of these three lists belongs to gameModes[i], so their order has to follow it.
const char* const kPlaceholders[3] = {"pClassic", "pSuper", "pFrozen"};
const char* const kTabNames[3] = {"btnStatsClassic", "btnStatsSuper", "btnStatsFrozen"};
const char* const kTabTitles[3] = {"CLASSIC", "SUPER", "FROZEN"};

// The rows of the statistics, in the order shown; the last is a time.
const char* const kRowTitles[] = {"GAMES PLAYED",     "AVERAGE SCORE",    "BEST CHAIN", "CELLS CLEARED",
                                  "BONUS CELLS USED", "CLOCK CELLS USED", "SLOW TIMES", "TIME PLAYED"};
constexpr std::size_t kRowCount = std::size(kRowTitles);

// The case numbers are positions in kRowTitles, so a row added or moved there has to change here
// as well. The default is the last row, a time in milliseconds.
long long rowValue(const ModeStatistics& s, std::size_t row) {
  switch (row) {
    case 0: return s.games;
    case 1: return s.averageScore();
    case 2: return s.bestChain;
    case 3: return s.cellsCleared;
    case 4: return s.bonusUsed;
    case 5: return s.clocksUsed;
    case 6: return s.slowTimes;
    default: return s.playedMs;
  }
}

// The line the records and the replays keep clear of (the main menu's title), for this run.
struct ClearLine {
  // Empty until setClearLine() is called, and then keepClear() asks for nothing.
  std::optional<double> y;
};
std::optional<double>& clearLine() { return services().get<ClearLine>().y; }

constexpr double kClearMargin = 8;

PlaceholderRect rectOf(const LayoutGroup& layout, const char* name) {
  const auto at = layout.rect(name);
  // A missing rectangle stops the building at once, with its name in the message, since nothing
  // could be placed without it.
  if (!at) throw std::runtime_error(std::string("PopupRecords: layout rectangle ") + name + " is missing");
  return *at;
}

}  // namespace

std::string playedText(long long ms) {
  // A negative time counts as 0, and the division rounds down: 59,999 ms reads "59 S".
  const long long seconds = std::max(0LL, ms) / 1000;
  if (seconds < 60) return std::to_string(seconds) + " S";
  const long long minutes = seconds / 60;
  if (minutes < 60) return std::to_string(minutes) + " MIN";
  // For 11,100,000 ms there are 185 minutes: 185 / 60 = 3 and the rest is 5, which gets a leading
  // zero, giving "3 H 05 MIN".
  const long long rest = minutes % 60;
  return std::to_string(minutes / 60) + " H " + (rest < 10 ? "0" : "") + std::to_string(rest) + " MIN";
}

PopupRecords::PopupRecords() : PanelPopup(PopupParams{}) {
  layout_ = ZephraUI::loadGUI({kLayout, {std::string(kLayout) + "_hd", std::string(kLayout) + "_sd"}});
  auto font = std::make_shared<BitmapFont>(digits::font(kScoreHeight));
  for (int i = 0; i < 3; ++i) {
    const auto at = rectOf(*layout_, kPlaceholders[i]);
    scores_[i] = std::make_shared<BitmapText>(font);
    // A column of numbers reads by its right edge.
    scores_[i]->setAlignment(TextAlignment::Right);
    scores_[i]->setText("0");
    // The anchor is the rectangle's right edge at half its height, so a longer number grows to the
    // left.
    scores_[i]->setPosition(at.x + at.width, at.y + at.height / 2);
    layout_->insert(scores_[i]);
  }
  buildStatistics();
  setLayout(layout_);
  // The listeners die with the layout, which this popup owns.
  (void)layout_->get("btnReplays")->addEventListener("performAction",
                                                     [](const engine::Event&) { PopupReplays::showReplays(); });
}

void PopupRecords::buildStatistics() {
  const double ds = device().deviceScale;
  const PlaceholderRect tabs = rectOf(*layout_, "pTabs");
  // Three tabs share the width left by two gaps. At a scale of 1, a rectangle 624 wide gives (624
  // - 24) / 3 = 200 for each tab, with centres 100, 312 and 524 from its left edge.
  const double gap = 12 * ds, tabWidth = (tabs.width - 2 * gap) / 3;
  for (int i = 0; i < 3; ++i) {
    const std::string mode = gameModes[i];
    auto tab = panel::plateButton(
        kTabNames[i], tabWidth, tabs.height, 16 * ds,
        [&](engine::Group& face) { panel::text(face, kTabTitles[i], 0, 0, kTabText * ds, 0.5); }, &tabPlates_[i]);
    tab->setPosition(tabs.x + i * (tabWidth + gap) + tabWidth / 2, tabs.y + tabs.height / 2);
    layout_->insert(tab);
    layout_->publish(kTabNames[i], tab);
    (void)tab->addEventListener("performAction", [this, mode](const engine::Event&) { selectStatistics(mode); });
  }

  const PlaceholderRect table = rectOf(*layout_, "pStats");
  const double step = table.height / kRowCount;
  auto font = std::make_shared<BitmapFont>(digits::font(kRowText));
  for (std::size_t r = 0; r < kRowCount; ++r) {
    // The half step puts a row in the middle of its band: in a table 320 high a band is 40, so the
    // first row lies 20 down and the last 300.
    const double y = table.y + step * (static_cast<double>(r) + 0.5);
    Row row;
    row.label = panel::text(*layout_, kRowTitles[r], table.x, y, kRowText * ds, 0, panel::kDim);
    // A row has either number or words set, and the other stays null; paintStatistics() and
    // statisticsShown() choose by that. The time needs letters for its units, so it is a plain
    // text.
    if (r + 1 < kRowCount) {
      row.number = std::make_shared<BitmapText>(font);
      row.number->setAlignment(TextAlignment::Right);
      row.number->setText("0");
      row.number->setPosition(table.x + table.width, y);
      layout_->insert(row.number);
    } else {
      row.words = panel::text(*layout_, playedText(0), table.x + table.width, y, kRowText * ds, 1);
    }
    rows_.push_back(std::move(row));
  }
}

void PopupRecords::showRecords() {
  auto popup = Popup::singleOrCreate<PopupRecords>();
  // The popup is kept between openings, so its numbers are read again each time, before it is
  // shown.
  popup->refresh();
  keepClear(*popup);
  popup->show();
}

void PopupRecords::setClearLine(double y) { clearLine() = y; }

void PopupRecords::keepClear(Popup& popup) {
  if (clearLine()) popup.keepClearAbove(*clearLine(), kClearMargin * device().deviceScale);
}

std::shared_ptr<PopupRecords> PopupRecords::current() { return Popup::single<PopupRecords>(); }

void PopupRecords::refresh() {
  for (int i = 0; i < 3; ++i) scores_[i]->setText(digits::grouped(ScoreManager::instance().getHighScore(gameModes[i])));
  // A missing or damaged file reads as no games at all.
  statistics_ = Statistics::load();
  paintStatistics();
}

void PopupRecords::selectStatistics(const std::string& mode) {
  // An unknown name leaves the tab as it was. This also keeps statsMode_ valid for
  // paintStatistics(), which dereferences the same lookup without a test.
  if (!model::modeFromName(mode)) return;
  statsMode_ = mode;
  paintStatistics();
}

void PopupRecords::paintStatistics() {
  // All three plates are painted, so the tab chosen before loses its colour.
  for (int i = 0; i < 3; ++i) panel::paint(*tabPlates_[i], gameModes[i] == statsMode_ ? panel::kChosen : panel::kPlate);
  const ModeStatistics& s = statistics_.of(*model::modeFromName(statsMode_));
  for (std::size_t r = 0; r < rows_.size(); ++r) {
    if (rows_[r].number) rows_[r].number->setText(digits::grouped(rowValue(s, r)));
    else rows_[r].words->setText(playedText(rowValue(s, r)));
  }
}

std::vector<std::pair<std::string, std::string>> PopupRecords::statisticsShown() const {
  std::vector<std::pair<std::string, std::string>> shown;
  for (const auto& row : rows_)
    shown.emplace_back(row.label->text(), row.number ? row.number->getText() : row.words->text());
  return shown;
}

std::shared_ptr<BitmapText> PopupRecords::scoreText(const std::string& mode) const {
  // A name that is not among the game's modes falls through to a null pointer.
  for (int i = 0; i < 3; ++i)
    if (gameModes[i] == mode) return scores_[i];
  return nullptr;
}

}  // namespace tintara
