// The rate reminder's 3 / 5 / 10 rule, its dialog and its record "user.rem".
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "IngameUiFixture.h"
#include "engine/system/System.h"
#include "ingame/RateReminder.h"
#include "persistence/utils.h"

namespace tintara {
namespace {

// Plays series of finished games and checks when the reminder asks, what it stores and how an
// answer affects later games. play() counts a game first and opens the dialog when that count asks
// for it; answer() then taps the middle of a button. onDisk() reads the stored record back, and
// restart() replaces the UI with a new one on the same folder, to show what outlives a run.
class RateReminderTest : public ::testing::Test {
 protected:
  // Taps a button of the dialog on screen: 1 "Yes, sure!", 2 "Later".
  void answer(int button) {
    const auto buttons = ui->e().alerts().buttonBounds();
    // Guards the index below. A failed ASSERT returns from this helper alone, so play() still goes
    // on to its next game.
    ASSERT_EQ(buttons.size(), 2u);
    const engine::Bounds& b = buttons[button - 1];
    ui->h.tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
  }
  // Finishes `games` games as the in-game scene does, answering every reminder with `button`;
  // the games (1-based) at which a reminder came.
  std::vector<int> play(int games, int button) {
    std::vector<int> asked;
    for (int game = 1; game <= games; ++game) {
      if (!RateReminder::addPlayCount()) continue;
      asked.push_back(game);
      RateReminder::showReminder([this] { ++actions; });
      answer(button);
    }
    return asked;
  }
  nlohmann::json onDisk() {
    auto read = utils::loadData(RateReminder::kFile, true);
    EXPECT_FALSE(read.modified.value_or(false));
    // A read without a value becomes JSON null, which differs from the objects the tests compare
    // with.
    return read.value.value_or(nullptr);
  }
  // The next run of the game on the same documents folder.
  void restart() {
    // A copy, because the object that holds the path is destroyed before the new one is built.
    const auto folder = ui->documents;
    ui->keepDocuments = true;
    // Without this reset the assignment below would build the new UI while the old one still
    // lived.
    ui.reset();
    ui = std::make_unique<ingametest::ShippedUi>(720, 1280, folder);
  }
  std::unique_ptr<ingametest::ShippedUi> ui = std::make_unique<ingametest::ShippedUi>();
  int actions = 0;
};

TEST_F(RateReminderTest, AfterThreeGamesThenFiveMoreThenEveryTenth) {
  EXPECT_EQ(play(40, 2), (std::vector<int>{3, 8, 18, 28, 38}));
  EXPECT_EQ(actions, 5);
  // The last request came at game 38, so games 39 and 40 make playCount 2.
  EXPECT_EQ(onDisk(), (nlohmann::json{{"playCount", 2}, {"show", 5}}));
  EXPECT_TRUE(ui->e().system().openedURLs().empty());
}

TEST_F(RateReminderTest, TheCountersSurviveARestart) {
  EXPECT_EQ(play(4, 2), std::vector<int>{3});
  restart();
  // Game 4 of the first run counted 1 after the request at game 3; four more here make 5.
  EXPECT_EQ(play(4, 2), std::vector<int>{4}) << "the fifth game after the first request";
}

TEST_F(RateReminderTest, YesSureOpensTheLinkAndEndsTheReminders) {
  EXPECT_EQ(play(3, 1), std::vector<int>{3});
  EXPECT_EQ(actions, 1);
  ASSERT_EQ(ui->e().system().openedURLs().size(), 1u);
  EXPECT_EQ(ui->e().system().openedURLs()[0], engine::desktopURL(RateReminder::rateLink()).value());
  const nlohmann::json before = onDisk();
  EXPECT_EQ(before["disabled"], true);
  EXPECT_TRUE(play(100, 2).empty());
  restart();
  EXPECT_TRUE(play(100, 2).empty()) << "in later runs too";
  EXPECT_EQ(onDisk(), before) << "a disabled reminder writes nothing";
}

TEST_F(RateReminderTest, TheRequestCountsAsShownBeforeItIsAnswered) {
  // Two games stay below the first threshold of 3, so no dialog opens and the 2 is not used as an
  // answer.
  play(2, 2);
  ASSERT_TRUE(RateReminder::addPlayCount());
  RateReminder::showReminder([this] { ++actions; });
  EXPECT_EQ(onDisk(), (nlohmann::json{{"playCount", 0}, {"show", 1}}));
  EXPECT_EQ(actions, 0);
  // Answered by the back key: no link, the action runs.
  EXPECT_TRUE(ui->h.pressBack());
  EXPECT_EQ(actions, 1);
  EXPECT_TRUE(ui->e().system().openedURLs().empty());
}

TEST_F(RateReminderTest, ABadRecordStartsAgain) {
  struct Case {
    const char* what;
    std::function<void()> write;
  };
  const auto documents = ui->documents;
  const std::vector<Case> cases = {
      {"edited by hand", [documents] {
         std::ofstream(documents / RateReminder::kFile)
             << R"({"warning":"","data":"{\"playCount\":2,\"show\":3,\"disabled\":true}","check":"0"})";
       }},
      {"without playCount", [] { utils::saveData({{"show", 1}, {"disabled", true}}, RateReminder::kFile, true); }},
      {"not a record", [] { utils::saveData(nlohmann::json::array({1, 2}), RateReminder::kFile, true); }},
      {"missing", [documents] { std::filesystem::remove(documents / RateReminder::kFile); }},
  };
  // The cases share one folder, so a later case starts from the record that the play(3, 2) before
  // it left.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Written before the restart, so that the new run is the one that meets the file.
    c.write();
    restart();
    EXPECT_EQ(RateReminder::record(), (nlohmann::json{{"playCount", 0}, {"show", 0}}));
    EXPECT_EQ(onDisk(), RateReminder::record()) << "the fresh record is written at once";
    EXPECT_EQ(play(3, 2), std::vector<int>{3});
  }
}

}  // namespace
}  // namespace tintara
