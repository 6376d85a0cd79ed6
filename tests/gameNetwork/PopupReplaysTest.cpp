// The kept replays as the records popup lists them: newest first, a page at a
// time, the best of each mode marked, and a chosen one watched in the game scene.
#include "gameNetwork/PopupReplays.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "TestOutput.h"
#include "engine/Engine.h"
#include "engine/scene/Scene.h"
#include "gameNetwork/NetworkFixture.h"
#include "gameNetwork/PopupRecords.h"
#include "ui/Focus.h"
#include "ui/ScreenInventory.h"
#include "ui/Toast.h"

namespace tintara {
namespace {

// The game scene as far as the list sees it: where it goes, and with what.
class GameStandIn : public engine::Scene {
 public:
  // A scene is told of its showing in more than one phase. Recording only Did gives one entry per
  // visit, so the size of the list counts the visits.
  void onShow(const engine::SceneEvent& e) override {
    if (e.phase == engine::ScenePhase::Did) params->push_back(e.params);
  }
  // Shared with the fixture, so the recorded parameters can be read whatever becomes of the scene
  // itself.
  std::shared_ptr<std::vector<engine::Json>> params;
};

// Builds the smallest game the store will list: one shot at 100, the end at 200. The day serves as
// seed and date, so games of different days differ, and it is padded to two digits to keep the
// date's fixed width.
model::Replay replayOf(model::Mode mode, int score, int day) {
  model::Replay r;
  r.mode = mode;
  r.seed = static_cast<std::uint32_t>(day);
  r.inputs = {{100, model::Input::Kind::Shoot, 0, 3}};
  r.end = 200;
  r.score = score;
  r.shots = 1;
  r.played = "2027-01-" + std::string(day < 10 ? "0" : "") + std::to_string(day) + "T09:30:00Z";
  return r;
}

class PopupReplaysTest : public test::NetworkTest {
 protected:
  void SetUp() override {
    ui = std::make_unique<uitest::HeadlessUi>(720, 1280, test::shippedResources());
    DocumentsTest::SetUp();
    test::loadShippedPopupArt();
    // The records' digits.
    TextureManager::loadAtlas("ingameTexture", true);
    ui->h->composer().registerScene("IngameScene", [this] {
      auto scene = std::make_shared<GameStandIn>();
      scene->params = entered;
      return scene;
    });
  }
  void TearDown() override {
    if (auto popup = PopupReplays::current()) popup->removeSelf();
    if (auto popup = PopupRecords::current()) popup->removeSelf();
    NetworkTest::TearDown();
  }
  void tapButton(const std::string& name) {
    auto popup = PopupReplays::current();
    // Searches only the buttons a touch can reach, so a hidden or covered button fails the test by
    // name instead of being tapped without effect.
    for (const auto& b : reachableButtonObjects(e().stage()))
      if (b->name() == name) {
        const auto box = b->contentBounds();
        ui->h.tap((box.xMin + box.xMax) / 2, (box.yMin + box.yMax) / 2);
        return;
      }
    ADD_FAILURE() << "no reachable button " << name;
  }
  // The names of the buttons a touch reaches now, sorted.
  std::vector<std::string> reachable() {
    std::vector<std::string> names;
    for (const auto& b : reachableButtonObjects(e().stage())) names.push_back(b->name());
    // Sorting keeps the comparisons free of the order in which the stage holds its buttons.
    std::sort(names.begin(), names.end());
    return names;
  }
  std::shared_ptr<std::vector<engine::Json>> entered = std::make_shared<std::vector<engine::Json>>();
};

TEST_F(PopupReplaysTest, NewestFirstAPageAtATimeTheBestsMarked) {
  // Twelve games, day by day; the bests: super on day 2, classic on day 7, frozen on day 12.
  const model::Mode modes[] = {model::Mode::Classic, model::Mode::Super, model::Mode::Frozen};
  for (int day = 1; day <= 12; ++day) {
    // Days other than the three bests score 101 to 111, far below them, so each mode has one clear
    // best.
    const int score = day == 2 ? 9000 : day == 7 ? 8000 : day == 12 ? 7000 : 100 + day;
    // The modes rotate by (day - 1) % 3: day 2 gives 1, super; day 7 gives 0, classic; day 12
    // gives 2, frozen. Saving in day order also makes the file number equal the day.
    replays::save(replayOf(modes[(day - 1) % 3], score, day));
  }
  ASSERT_TRUE(utils::saveQueue().empty());
  PopupReplays::showReplays();
  ui->h.advance(400);
  auto popup = PopupReplays::current();
  ASSERT_TRUE(popup && popup->isOpen());

  nlohmann::json state = popup->dumpState();
  // dumpState counts pages from 1, while page() used further down counts from 0.
  EXPECT_EQ(state["page"], 1);
  EXPECT_EQ(state["pages"], 2);
  ASSERT_EQ(state["rows"].size(), 7u);
  EXPECT_EQ(state["rows"][0], nlohmann::json({{"file", "replay-12.replay"}, {"mode", "frozen"}, {"score", 7000},
                                              {"date", "2027-01-12 09:30"}, {"best", true}}));
  for (int i = 0; i < 7; ++i) EXPECT_EQ(state["rows"][i]["file"], "replay-" + std::to_string(12 - i) + ".replay");
  EXPECT_EQ(state["rows"][5]["best"], true) << "classic of day 7";
  // Row 1 is replay-11, a super game of 111 points, which loses to the 9000 of day 2.
  EXPECT_EQ(state["rows"][1]["best"], false);
  EXPECT_EQ(reachable(), (std::vector<std::string>{"btnClose", "btnNext", "btnPrev", "btnReplay1", "btnReplay2",
                                                   "btnReplay3", "btnReplay4", "btnReplay5", "btnReplay6", "btnReplay7"}));
  const auto dir = test::outputRoot() / "screens";
  std::filesystem::create_directories(dir);
  EXPECT_TRUE(ui->h.screenshot((dir / "replays_popup.png").string()));

  tapButton("btnNext");
  ui->h.advance(100);
  state = popup->dumpState();
  EXPECT_EQ(state["page"], 2);
  // Twelve games less the seven of the first page leave replay-5 down to replay-1, which puts
  // replay-2 in row 3.
  ASSERT_EQ(state["rows"].size(), 5u);
  EXPECT_EQ(state["rows"][3], nlohmann::json({{"file", "replay-2.replay"}, {"mode", "super"}, {"score", 9000},
                                              {"date", "2027-01-02 09:30"}, {"best", true}}));
  // The last page goes no further; the first page comes back.
  tapButton("btnNext");
  ui->h.advance(100);
  EXPECT_EQ(popup->page(), 1);
  tapButton("btnPrev");
  ui->h.advance(100);
  EXPECT_EQ(popup->page(), 0);
  EXPECT_EQ(popup->dumpState()["rows"].size(), 7u);

  // Pages turned by keys leave the focus on the button, to turn the next.
  Focus& focus = Focus::instance();
  focus.focusOn(popup->layout()->get("btnNext"));
  ASSERT_TRUE(focus.pressDown());
  ASSERT_TRUE(focus.pressUp());
  ui->h.advance(100);
  EXPECT_EQ(popup->page(), 1);
  // Turning the page changes the rows under the focus, yet the focus must stay where it was, or a
  // second key press would act on something else.
  EXPECT_EQ(focus.currentName(), "btnNext");
}

TEST_F(PopupReplaysTest, AnEmptyListSaysSo) {
  // A file of the name form that is no replay is not listed either.
  write("replay-1.replay", "not a replay");
  PopupReplays::showReplays();
  ui->h.advance(400);
  auto popup = PopupReplays::current();
  // An empty list still counts as page 1 of 1, so the page number never exceeds the page count.
  EXPECT_EQ(popup->dumpState(), nlohmann::json({{"page", 1}, {"pages", 1}, {"rows", nlohmann::json::array()},
                                                {"empty", true}}));
  EXPECT_EQ(reachable(), (std::vector<std::string>{"btnClose"})) << "no rows, no pages to turn";
}

TEST_F(PopupReplaysTest, AChosenReplayIsWatchedInTheGame) {
  for (int day = 1; day <= 3; ++day) replays::save(replayOf(model::Mode::Super, 100 * day, day));
  PopupRecords::showRecords();
  ui->h.advance(400);
  PopupReplays::showReplays();
  ui->h.advance(400);
  // With three games listed newest first, the second row is replay-2.
  tapButton("btnReplay2");
  ui->h.advance(1000);
  ASSERT_EQ(entered->size(), 1u);
  // The scene receives just the file name, not the replay's content, so it has to load the file
  // itself.
  EXPECT_EQ(entered->front(), nlohmann::json({{"replay", "replay-2.replay"}}));
  EXPECT_FALSE(PopupReplays::current()->isOpen());
  EXPECT_FALSE(PopupRecords::current()->isOpen()) << "nothing of the menu stays over the game";
  EXPECT_TRUE(hidablePopups().empty());
}

TEST_F(PopupReplaysTest, AReplayGoneSinceTheListWasReadIsSaidAndLeftOut) {
  for (int day = 1; day <= 2; ++day) replays::save(replayOf(model::Mode::Frozen, 100 * day, day));
  PopupReplays::showReplays();
  ui->h.advance(400);
  std::string text = *read("replay-2.replay");
  // The list was read before this change, so it still shows the row. The file stays in place but
  // no longer holds a valid replay, which is noticed only when the row is chosen.
  text.replace(text.find("200"), 3, "999");
  write("replay-2.replay", text);
  // Row 1 is the newest game, the altered replay-2.
  tapButton("btnReplay1");
  ui->h.advance(1000);
  EXPECT_TRUE(entered->empty()) << "no game for a file that no longer holds one";
  EXPECT_EQ(Toast::lastMessage(), "This replay can no longer be played.");
  auto popup = PopupReplays::current();
  EXPECT_TRUE(popup->isOpen());
  // The refusal also makes the list read the files again, which drops the bad row while the popup
  // stays open.
  ASSERT_EQ(popup->dumpState()["rows"].size(), 1u);
  EXPECT_EQ(popup->dumpState()["rows"][0]["file"], "replay-1.replay");
}

TEST_F(PopupReplaysTest, KeysMoveOverTheRowsAndEnterChoosesOne) {
  for (int day = 1; day <= 3; ++day) replays::save(replayOf(model::Mode::Classic, 100 * day, day));
  PopupReplays::showReplays();
  ui->h.advance(400);
  Focus& focus = Focus::instance();
  EXPECT_EQ(focus.currentName(), "btnReplay1") << "keys start on the newest game";
  focus.moveRow(1);
  EXPECT_EQ(focus.currentName(), "btnReplay2");
  focus.moveRow(1);
  // Two rows down and one up end on the second row, so both directions are covered.
  focus.moveRow(-1);
  EXPECT_EQ(focus.currentName(), "btnReplay2");
  ASSERT_TRUE(focus.pressDown());
  // The key is held for a moment, as a player would, before its release makes the choice.
  ui->h.advance(50);
  ASSERT_TRUE(focus.pressUp());
  ui->h.advance(1000);
  ASSERT_EQ(entered->size(), 1u);
  EXPECT_EQ(entered->front(), nlohmann::json({{"replay", "replay-2.replay"}}));
}

TEST(PlayedDate, TheDayAndTheMinute) {
  // The text is cut to 16 characters, the length of a date with hour and minute, and the T between
  // them becomes a space. Line breaks and tabs also become spaces, so damaged text still fits on
  // one line. Shorter text passes unchanged.
  const std::pair<const char*, const char*> cases[] = {
      {"2027-01-02T12:34:56Z", "2027-01-02 12:34"},
      {"2027-01-02", "2027-01-02"},
      {"", ""},
      {"a very long text that is no date", "a very long text"},
      {"2027\n01\t02", "2027 01 02"},
  };
  for (const auto& [played, shown] : cases) EXPECT_EQ(playedDate(played), shown) << played;
}

}  // namespace
}  // namespace tintara
