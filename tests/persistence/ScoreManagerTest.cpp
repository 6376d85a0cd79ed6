/*
 * Drives ScoreManager against a leaderboard that only records its calls, so that a test decides
 * when, in which order and how each answer comes. A record is compared with the best known, saved
 * as pending, and submitted; a good answer clears the mark and shows a toast, while an error
 * leaves it for a later upload. Scores read back from the leaderboard take a second path and can
 * only raise the local best. Tests prepare "highScore.inf" first and then call checkLocalData,
 * which takes the file into the manager's memory.
 */
#include "persistence/ScoreManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/Services.h"
#include "persistence/GameConfig.h"
#include "persistence/PersistenceFixture.h"

namespace tintara {
namespace {

using nlohmann::json;

// A leaderboard that records every call and answers only when told to.
struct ScriptedLeaderboard {
  // A submit stays unanswered until the test calls `completion`, where false means success and
  // true an error.
  struct Submit {
    std::string leaderboardId;
    double score;
    std::function<void(bool isError)> completion;
    json fileAtSubmit;  // what "highScore.inf" held when the submit started
  };
  std::vector<Submit> submits;
  // The mode asked for and its answer: an error flag, and a score that may be absent.
  std::vector<std::pair<std::string, std::function<void(bool, std::optional<double>)>>> loads;
  std::vector<std::pair<std::string, std::vector<double>>> toasts;
  std::vector<std::tuple<std::string, std::string, bool>> notices;

  // The hooks point to this object, so it has to stay in place for as long as the manager may call
  // them.
  ScoreManager::Hooks hooks() {
    ScoreManager::Hooks h;
    h.toast = [this](const std::string& m, const std::vector<double>& c) { toasts.emplace_back(m, c); };
    h.notice = [this](const std::string& t, const std::string& m, bool one) { notices.emplace_back(t, m, one); };
    h.submitHighScore = [this](const std::string& id, double score, std::function<void(bool)> done) {
      // The file is read inside the call. Read after checkNewHighScore has returned, it could not
      // show that the save came before the submit.
      submits.push_back({id, score, std::move(done), utils::loadData(ScoreManager::kFileName, true).value.value_or(json())});
    };
    h.getCurrentUserHighScore = [this](const std::string& mode, std::function<void(bool, std::optional<double>)> done) {
      loads.emplace_back(mode, std::move(done));
    };
    return h;
  }
};

class ScoreManagerTest : public test::DocumentsTest {
 protected:
  void SetUp() override {
    DocumentsTest::SetUp();
    store().setHooks(board.hooks());
  }
  // Looked up on each call, so it follows the services in force; the last test relies on this when
  // it makes its own.
  static ScoreManager& store() { return ScoreManager::instance(); }
  // Reads the file and not the manager, so a test sees what the next run would load.
  json onDisk() const { return utils::loadData(ScoreManager::kFileName, true).value.value_or(json()); }
  // A valid file holding these records.
  void writeRecords(const json& modes) const { utils::saveData({{"yourHighScore", modes}}, ScoreManager::kFileName, true); }

  ScriptedLeaderboard board;
};

TEST_F(ScoreManagerTest, FirstRunReadsZeroAndPendsNothing) {
  store().checkLocalData();
  for (const char* mode : {"classic", "super", "frozen"}) {
    EXPECT_EQ(store().getHighScore(mode), 0) << mode;
    EXPECT_FALSE(store().isPending(mode)) << mode;
  }
  // A missing file is not a modified one, so the player gets no warning.
  EXPECT_TRUE(board.notices.empty());
  EXPECT_TRUE(files().empty()) << "loading writes nothing";
}

TEST_F(ScoreManagerTest, ScoresThatAreNoRecordChangeNothing) {
  store().checkLocalData();
  // The comparison is strict: a first game with no points sets no record.
  auto zero = store().checkNewHighScore("classic", 0);
  EXPECT_FALSE(zero.isNewRecord) << "0 is not greater than 0";
  EXPECT_EQ(zero.previousBest, 0);

  writeRecords({{"super", {{"value", 500}}}});
  // Loading again replaces what the manager remembers, so super goes from 0 to 500 and an equal
  // 500 is then refused.
  store().checkLocalData();
  auto equal = store().checkNewHighScore("super", 500);
  EXPECT_FALSE(equal);
  EXPECT_EQ(equal.previousBest, 500);
  EXPECT_TRUE(board.submits.empty());
  EXPECT_FALSE(store().isPending("super"));
}

TEST_F(ScoreManagerTest, NewRecordIsSavedPendingBeforeItIsSubmitted) {
  writeRecords({{"classic", {{"value", 120}}}, {"super", {{"value", 0}}}, {"frozen", {{"value", 0}}}});
  store().checkLocalData();
  auto result = store().checkNewHighScore("classic", 450);
  EXPECT_TRUE(result.isNewRecord);
  EXPECT_EQ(result.previousBest, 120);

  ASSERT_EQ(board.submits.size(), 1u);
  EXPECT_EQ(board.submits[0].leaderboardId, gameConfig().classicLeaderboard);
  EXPECT_EQ(board.submits[0].score, 450);
  // Already 450 and pending when the submit starts, so if the game stopped before an answer, the
  // next run would still know what to send.
  const json& saved = board.submits[0].fileAtSubmit["yourHighScore"]["classic"];
  EXPECT_EQ(saved["value"], 450);
  EXPECT_EQ(saved["isPending"], true);
  EXPECT_TRUE(board.toasts.empty()) << "no answer yet, no toast";
  EXPECT_EQ(store().getHighScore("classic"), 450);
}

TEST_F(ScoreManagerTest, AcknowledgedSubmitClearsPendingAndShowsTheGreenToast) {
  store().checkLocalData();
  store().checkNewHighScore("frozen", 90);
  ASSERT_EQ(board.submits.size(), 1u);
  EXPECT_EQ(board.submits[0].leaderboardId, gameConfig().frozenLeaderboard);
  // The argument is `isError`, so false is the good answer.
  board.submits[0].completion(false);

  EXPECT_FALSE(store().isPending("frozen"));
  // Accepts both ways of storing "not pending": the member set to false or left out.
  EXPECT_FALSE(onDisk()["yourHighScore"]["frozen"].value("isPending", false));
  EXPECT_EQ(onDisk()["yourHighScore"]["frozen"]["value"], 90);
  ASSERT_EQ(board.toasts.size(), 1u);
  EXPECT_EQ(board.toasts[0].first, "Your new record in Frozen Mode has been submitted to Leaderboard!");
  EXPECT_EQ(board.toasts[0].second, (std::vector<double>{10, 255, 10}));
}

TEST_F(ScoreManagerTest, ErrorAnswerKeepsTheRecordPendingSilently) {
  store().checkLocalData();
  store().checkNewHighScore("super", 300);
  board.submits[0].completion(true);
  // The mark has to survive the error, in memory and on disk, because checkUploadHighScore sends
  // only pending modes.
  EXPECT_TRUE(store().isPending("super"));
  EXPECT_EQ(onDisk()["yourHighScore"]["super"]["isPending"], true);
  EXPECT_TRUE(board.toasts.empty());
}

TEST_F(ScoreManagerTest, AcknowledgementOfAnOlderRecordLeavesANewerOnePending) {
  store().checkLocalData();
  store().checkNewHighScore("classic", 100);
  store().checkNewHighScore("classic", 200);
  ASSERT_EQ(board.submits.size(), 2u);
  // Answers the submit of 100 while the best is already 200. Clearing the mark here would mean
  // that 200 is not sent again when its own submit fails, as it does next.
  board.submits[0].completion(false);
  EXPECT_TRUE(store().isPending("classic")) << "200 has not been acknowledged";
  board.submits[1].completion(true);
  EXPECT_TRUE(store().isPending("classic"));
  EXPECT_EQ(onDisk()["yourHighScore"]["classic"]["isPending"], true);
}

TEST_F(ScoreManagerTest, UploadSendsPendingModesInOrderSideBySide) {
  // Super has no mark and must be skipped; classic is sent before frozen although it is listed
  // last here.
  writeRecords({{"frozen", {{"value", 30}, {"isPending", true}}},
                {"super", {{"value", 20}}},
                {"classic", {{"value", 10}, {"isPending", true}}}});
  store().checkLocalData();
  store().checkUploadHighScore();
  ASSERT_EQ(board.submits.size(), 2u) << "both start before either answers";
  EXPECT_EQ(board.submits[0].leaderboardId, gameConfig().classicLeaderboard);
  EXPECT_EQ(board.submits[0].score, 10);
  EXPECT_EQ(board.submits[1].leaderboardId, gameConfig().frozenLeaderboard);
  EXPECT_EQ(board.submits[1].score, 30);
  // Answers in any order touch only their own mode.
  board.submits[1].completion(false);
  EXPECT_TRUE(store().isPending("classic"));
  EXPECT_FALSE(store().isPending("frozen"));
}

// Only a valid score above the local 500 is taken. It also clears the mark, since the leaderboard
// then holds more than the pending record; an equal score leaves both value and mark alone.
TEST_F(ScoreManagerTest, ReadBackOnlyEverRaisesTheLocalBest) {
  const double kNaN = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    bool isError;
    std::optional<double> score;
    int best;
    bool pending;
  };
  const Case cases[] = {
      {"higher replaces and acknowledges", false, 900, 900, false},
      {"lower never lowers", false, 100, 500, true},
      {"equal changes nothing", false, 500, 500, true},
      {"no score", false, std::nullopt, 500, true},
      {"an error answer", true, 900, 500, true},
      {"negative", false, -40, 500, true},
      {"beyond any game score", false, 1e15, 500, true},
      {"fractional", false, 700.5, 500, true},
      {"not a number", false, kNaN, 500, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Indexes 0 to 2 below must mean the calls of this case, so those of the case before are
    // dropped, and the file is put back to a pending 500.
    board.loads.clear();
    writeRecords({{"classic", {{"value", 500}, {"isPending", true}}}, {"super", {{"value", 0}}}, {"frozen", {{"value", 0}}}});
    store().checkLocalData();
    store().loadCurrentPlayerHighScore();
    ASSERT_EQ(board.loads.size(), 3u);
    EXPECT_EQ(board.loads[0].first, "classic");
    EXPECT_EQ(board.loads[1].first, "super");
    EXPECT_EQ(board.loads[2].first, "frozen");
    // Only classic is answered; the other two requests stay open and must not hold it up.
    board.loads[0].second(c.isError, c.score);
    EXPECT_EQ(store().getHighScore("classic"), c.best);
    EXPECT_EQ(store().isPending("classic"), c.pending);
    EXPECT_EQ(onDisk()["yourHighScore"]["classic"]["value"], c.best);
  }
}

TEST_F(ScoreManagerTest, ALeaderboardBestMustBeBeatenAfterwards) {
  store().checkLocalData();
  store().loadCurrentPlayerHighScore();
  // Index 1 is super. Its best rises from 0 to 2000, so 1500 is no record and 2001 is, with 2000
  // as the previous best.
  board.loads[1].second(false, 2000);
  EXPECT_FALSE(store().checkNewHighScore("super", 1500));
  EXPECT_EQ(store().checkNewHighScore("super", 2001).previousBest, 2000);
}

TEST_F(ScoreManagerTest, EditedFileWarnsOnceAndTheNextRecordRewritesIt) {
  writeRecords({{"classic", {{"value", 800}}}});
  auto text = *read(ScoreManager::kFileName);
  auto at = text.find("800");
  ASSERT_NE(at, std::string::npos);
  // replace() changes `text` itself, so the comparison further down is with the edited content.
  // The check in the file still belongs to the text with 800.
  write(ScoreManager::kFileName, text.replace(at, 3, "999"));

  store().checkLocalData();
  ASSERT_EQ(board.notices.size(), 1u);
  EXPECT_EQ(std::get<0>(board.notices[0]), "Warning!");
  EXPECT_EQ(std::get<1>(board.notices[0]), "Saved data has been modified, your cached high score will be removed!");
  EXPECT_TRUE(std::get<2>(board.notices[0]));
  for (const char* mode : {"classic", "super", "frozen"}) EXPECT_EQ(store().getHighScore(mode), 0) << mode;
  EXPECT_EQ(*read(ScoreManager::kFileName), text) << "the file waits for the next save";

  // 10 is enough because the edited 999 was dropped and the best counts as 0.
  EXPECT_TRUE(store().checkNewHighScore("classic", 10));
  auto reread = utils::loadData(ScoreManager::kFileName, true);
  // `modified` is optional: false says that a check was made and held, which an absent value would
  // not.
  EXPECT_EQ(reread.modified, false);
  EXPECT_EQ((*reread.value)["yourHighScore"]["classic"]["value"], 10);
  EXPECT_EQ(board.notices.size(), 1u);
}

TEST_F(ScoreManagerTest, UnusableContentsGiveDefaults) {
  struct Case {
    const char* what;
    json payload;
  };
  // Each payload is saved with a check that fits, so only its shape is wrong; that is why no
  // warning may appear. Values out of range, such as -3 and 1e300, read as 0 just like those of
  // the wrong kind.
  const Case cases[] = {
      {"no yourHighScore", json::object()},
      {"yourHighScore not a map", {{"yourHighScore", "lots"}}},
      {"mode records of the wrong kind", {{"yourHighScore", {{"classic", 5}, {"super", {{"value", "many"}}}}}}},
      {"negative and huge values", {{"yourHighScore", {{"classic", {{"value", -3}}}, {"super", {{"value", 1e300}}}}}}},
      {"a payload that is not a map", json::array({1, 2})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    utils::saveData(c.payload, ScoreManager::kFileName, true);
    store().checkLocalData();
    EXPECT_EQ(store().getHighScore("classic"), 0);
    EXPECT_EQ(store().getHighScore("super"), 0);
    // Leaves a record of 1 in file and memory; the next case writes over the file and loads again,
    // so it does not inherit it.
    EXPECT_TRUE(store().checkNewHighScore("classic", 1)) << "still usable";
  }
  EXPECT_TRUE(board.notices.empty());
}

TEST_F(ScoreManagerTest, DefaultHooksWorkBeforeStartUpWiresThem) {
  Services run;  // a run of its own, which nothing has wired
  utils::setDocumentsDirectory(dir);
  store().checkLocalData();
  EXPECT_TRUE(store().checkNewHighScore("classic", 40)) << "no leaderboard: nothing answers";
  // Stays pending because nothing answers, and the two calls that follow must manage without a
  // leaderboard too.
  EXPECT_TRUE(store().isPending("classic"));
  store().checkUploadHighScore();
  store().loadCurrentPlayerHighScore();
  EXPECT_EQ(onDisk()["yourHighScore"]["classic"]["value"], 40);
}

}  // namespace
}  // namespace tintara
