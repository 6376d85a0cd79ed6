// Writes the disk refuses are told in plain words, kept, retried with a growing pause
// and written once the fault is gone; what is still unwritten at exit is one line.
// Files that cannot be used are kept aside before a new one takes their place, and a
// best score on disk is never lowered.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "base/Services.h"
#include "persistence/GameDataManager.h"
#include "persistence/PersistenceFixture.h"
#include "persistence/ScoreManager.h"
#include "persistence/SettingManager.h"

namespace tintara {
namespace {

using nlohmann::json;

// Where the write fails and with which error.
enum class Step { Create, Write, Sync };
// One way for a write to be refused: `step` picks the disk call that fails, `error` is the errno
// it leaves behind, and `words` is the ending the player's notice must then have.
struct Fault {
  const char* what;
  Step step;
  int error;
  const char* words;
};
// Each row joins a different step with a different error, so one loop covers all three stages and
// all three wordings. Tests also pick rows by index: [0] is the full disk, and the exit test takes
// [1] and looks for "the disk is read-only", so the order of the rows matters.
const Fault kFaults[] = {
    {"no space", Step::Write, ENOSPC, "the disk is full"},
    {"read-only", Step::Create, EROFS, "the disk is read-only"},
    {"I/O error", Step::Sync, EIO, "the disk reported an error"},
};

// One kind of file the game writes, its write and what it holds once written.
struct Kind {
  const char* what;
  const char* file;
  // Has to match how `save` writes the file, because onDisk() hands it to loadData: a protected
  // file read as a plain one gives the envelope, not the payload.
  bool protect;
  const char* told;  // the notice
  // Generations must rise between calls: the best score is stored only when it is higher, so
  // generation 2 (200) counts after generation 1 (100), but not the other way round.
  std::function<void(int generation)> save;
  std::function<json(int generation)> expected;
};

// Only the score depends on the generation (2 gives 200), so comparing the whole object tells
// which write reached the disk.
json gameOf(int generation) {
  return {{"mode", "classic"}, {"level", 1}, {"score", 100 * generation}, {"progress", 1.0}, {"color", "r"},
          {"slowTime", 0}, {"boardData", json::object()}};
}

// The functions call instance() when they run and hold no reference. The test builds this list
// before it makes the fresh services of a case, so a manager looked up here would be the wrong
// one.
std::vector<Kind> kinds() {
  return {
      {"game", "classic.save", true, "Tintara could not save your game: ",
       [](int g) { GameDataManager::instance().saveData(gameOf(g)); }, gameOf},
      {"best", "highScore.inf", true, "Tintara could not save your best scores: ",
       [](int g) { ScoreManager::instance().checkNewHighScore("super", 100 * g); },
       [](int g) {
         // All three modes are written although only super has a record. Its mark stays pending
         // because no leaderboard is set up to answer: generation 2 gives value 200 with isPending
         // true.
         return json{{"yourHighScore",
                      {{"classic", {{"value", 0}}}, {"frozen", {{"value", 0}}}, {"super", {{"value", 100 * g}, {"isPending", true}}}}}};
       }},
      {"settings", "setting", false, "Tintara could not save your settings: ",
       [](int g) { SettingManager::instance().set("volume", g, true); },
       [](int g) { return json{{"volume", g}}; }},
  };
}

// The installed disk calls look at `failing` each time they run, so a test breaks and mends the
// disk by changing one flag, and reads from `told` what the player was shown.
class SaveFailureTest : public test::DocumentsTest {
 protected:
  void SetUp() override {
    DocumentsTest::SetUp();
    utils::setPlayerNotice([this](const std::string& m) { told.push_back(m); });
  }
  void TearDown() override {
    // A default DiskCalls holds the system's own calls. The installed ones point to this fixture,
    // so they have to go before it does.
    utils::setDiskCalls({});
    DocumentsTest::TearDown();
  }

  // The disk fails at `fault` while `failing` is set.
  void install(const Fault& fault) {
    utils::DiskCalls calls;
    // The untouched copy is captured by value in each replacement, which passes the call on to it
    // when there is nothing to refuse.
    const utils::DiskCalls system;
    calls.createTemp = [this, fault, system](char* p) {
      // Behaves like a failing system call: the comma expression sets errno first and then yields
      // -1, so the reason can be read from errno.
      if (failing && fault.step == Step::Create) return errno = fault.error, -1;
      return system.createTemp(p);
    };
    calls.write = [this, fault, system](int fd, const void* b, std::size_t n) -> ssize_t {
      if (failing && fault.step == Step::Write) return errno = fault.error, -1;
      return system.write(fd, b, n);
    };
    // Refusing here comes later than the other two steps: the bytes are already in the temporary
    // file, which must still not take the old file's place and must be removed.
    calls.syncFile = [this, fault, system](int fd) {
      if (failing && fault.step == Step::Sync) return errno = fault.error, -1;
      return system.syncFile(fd);
    };
    utils::setDiskCalls(calls);
  }

  // A load without a value becomes JSON null, which equals none of the expected contents, so the
  // comparison fails instead of throwing.
  json onDisk(const Kind& kind) const {
    return utils::loadData(kind.file, kind.protect).value.value_or(json());
  }

  bool failing = false;
  std::vector<std::string> told;
};

// Each pair of fault and file kind goes through the same four steps: generation 1 is written,
// generation 2 is refused, a retry is refused, and a last retry succeeds.
TEST_F(SaveFailureTest, EachWriteFailingEachWayIsToldKeptAndRetriedToSuccess) {
  for (const Fault& fault : kFaults) {
    for (const Kind& kind : kinds()) {
      SCOPED_TRACE(std::string(kind.what) + ", " + fault.what);
      // Each case starts from fresh services: no kept write, no notice given.
      Services fresh;
      // SetUp made these two settings before `fresh` existed, so they are made again for it.
      utils::setDocumentsDirectory(dir);
      utils::setPlayerNotice([this](const std::string& m) { told.push_back(m); });
      told.clear();
      failing = false;
      // Leftovers would spoil the file list checked below, and a best of 200 from the previous
      // fault would stand in the way of generation 1, which offers only 100.
      for (const auto& name : files()) std::filesystem::remove(path(name));
      install(fault);
      // Written while the disk works, so that the refused write has an old file it could damage.
      kind.save(1);
      ASSERT_EQ(onDisk(kind), kind.expected(1));

      failing = true;
      kind.save(2);
      EXPECT_EQ(onDisk(kind), kind.expected(1)) << "the old file stays whole";
      EXPECT_EQ(files(), (std::vector<std::string>{kind.file})) << "no temporary file is left";
      // The whole sentence is compared, for example "Tintara could not save your game: the disk is
      // full."
      EXPECT_EQ(told, std::vector<std::string>{std::string(kind.told) + fault.words + "."});
      EXPECT_EQ(utils::unsavedFiles(), std::vector<std::string>{kind.file});

      // Still failing: kept, and not told again.
      utils::retryFailedWrites();
      EXPECT_EQ(told.size(), 1u);
      EXPECT_EQ(utils::unsavedFiles(), std::vector<std::string>{kind.file});

      failing = false;
      utils::retryFailedWrites();
      EXPECT_EQ(onDisk(kind), kind.expected(2)) << "the kept data reaches the disk";
      EXPECT_TRUE(utils::unsavedFiles().empty());
      EXPECT_EQ(utils::writeFailedAtExit(), "");
    }
  }
}

TEST_F(SaveFailureTest, RetriesWaitLongerEachRoundUpToTheCeilingAndStartAgainAfterSuccess) {
  install(kFaults[0]);
  std::vector<double> delays;
  std::function<void()> pending;
  // Stands in for the timer: the delay is noted and the callback kept, so the test runs each round
  // itself without waiting.
  utils::setRetryScheduler([&](double ms, std::function<void()> retry) {
    delays.push_back(ms);
    pending = std::move(retry);
    return true;
  });
  failing = true;
  utils::saveData({{"n", 1}}, "a");
  utils::saveData({{"n", 2}}, "b");
  // Two files failed but one delay was asked for: the second file joins the round that is already
  // waiting.
  ASSERT_EQ(delays, std::vector<double>{utils::kFirstRetryMs}) << "one retry round for every kept file";
  // The callback is taken out of `pending` before it runs, because a failing round stores the next
  // one there; clearing it afterwards would lose that. A round that scheduled nothing would make
  // the next call throw, as `pending` would be empty.
  for (int round = 0; round < 8; ++round) std::exchange(pending, nullptr)();
  EXPECT_EQ(delays.back(), utils::kLongestRetryMs);
  EXPECT_EQ(delays[1], 2 * utils::kFirstRetryMs);
  EXPECT_EQ(utils::unsavedFiles(), (std::vector<std::string>{"a", "b"}));

  failing = false;
  std::exchange(pending, nullptr)();
  EXPECT_TRUE(utils::unsavedFiles().empty());
  EXPECT_EQ(read("a"), R"({"n":1})");
  EXPECT_EQ(read("b"), R"({"n":2})");
  EXPECT_FALSE(pending) << "nothing left to retry";

  // With the old delays gone, the next failure's wait is the only entry. It must be the first
  // delay again, not the ceiling reached above.
  delays.clear();
  failing = true;
  utils::saveData({{"n", 3}}, "a");
  EXPECT_EQ(delays, std::vector<double>{utils::kFirstRetryMs});
}

TEST_F(SaveFailureTest, ANewerWriteReplacesTheKeptOneAndARemovedFileIsNeverBroughtBack) {
  install(kFaults[0]);
  failing = true;
  GameDataManager::instance().saveData(gameOf(1));
  // Both writes are for classic.save, so only the later one is kept and the retry brings score
  // 200, not 100.
  GameDataManager::instance().saveData(gameOf(2));
  failing = false;
  utils::retryFailedWrites();
  EXPECT_EQ(utils::loadData("classic.save", true).value, gameOf(2));

  failing = true;
  GameDataManager::instance().saveData(gameOf(3));
  // The game ends: its save is deleted, and the kept write goes with it.
  GameDataManager::instance().removeData("classic");
  failing = false;
  utils::retryFailedWrites();
  // Had the kept write outlived the removal, the retry would have created the file again and a
  // finished game would come back.
  EXPECT_FALSE(std::filesystem::exists(path("classic.save")));
  EXPECT_EQ(utils::writeFailedAtExit(), "");
}

TEST_F(SaveFailureTest, WhatIsStillUnwrittenAtExitIsOneLineNamingFilesFolderAndReason) {
  install(kFaults[1]);
  failing = true;
  GameDataManager::instance().saveData(gameOf(1));
  ScoreManager::instance().checkNewHighScore("classic", 50);
  // The call tries the kept writes once more before it reports, and here the disk refuses them
  // again.
  const std::string line = utils::writeFailedAtExit();
  EXPECT_EQ(line.find('\n'), std::string::npos) << line;
  EXPECT_NE(line.find("classic.save, highScore.inf"), std::string::npos) << line;
  EXPECT_NE(line.find(dir.string()), std::string::npos) << line;
  EXPECT_NE(line.find("the disk is read-only"), std::string::npos) << line;

  // The last try at exit is a real one: a fault gone by then loses nothing.
  failing = false;
  EXPECT_EQ(utils::writeFailedAtExit(), "");
  EXPECT_EQ(utils::loadData("classic.save", true).value, gameOf(1));
}

TEST_F(SaveFailureTest, AFileThatCannotBeUsedIsKeptAsideOnceToldAndAtMostThreeAreKept) {
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path&)> make;
  };
  // The folder has something in it, so it can neither be overwritten by a file nor simply removed.
  // The last case is valid JSON without the members of a protected file.
  const Case cases[] = {
      {"a folder", [](const std::filesystem::path& p) {
         std::filesystem::create_directory(p);
         std::ofstream(p / "inside") << "the player's";
       }},
      {"garbage", [](const std::filesystem::path& p) { std::ofstream(p) << "not json at all"; }},
      {"not an envelope", [](const std::filesystem::path& p) { std::ofstream(p) << R"({"score": 5})"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Services fresh;
    utils::setDocumentsDirectory(dir);
    told.clear();
    utils::setPlayerNotice([this](const std::string& m) { told.push_back(m); });
    std::filesystem::remove_all(dir);
    std::filesystem::create_directory(dir);
    c.make(path("classic.save"));
    // The load meets the bad file first and the save then needs its name. The single notice
    // expected below covers both calls together.
    GameDataManager store;
    store.loadDatas();
    store.saveData(gameOf(1));
    EXPECT_EQ(utils::loadData("classic.save", true).value, gameOf(1));
    auto names = files();
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "classic.save");
    // Sorting puts classic.save first because it is the beginning of the other name; rfind from
    // position 0 tests how that name starts.
    EXPECT_EQ(names[1].rfind("classic.save.damaged-", 0), 0u) << names[1];
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("Tintara could not read your game and kept the file aside as " + names[1]), std::string::npos)
        << told[0];
    store.saveData(gameOf(2));
    EXPECT_EQ(files().size(), 2u) << "a sound file is replaced, not kept";
    EXPECT_EQ(told.size(), 1u);
  }
  // Kept aside again and again (a folder that comes back) in one run: only the newest three stay.
  Services run;
  utils::setDocumentsDirectory(dir);
  told.clear();
  utils::setPlayerNotice([this](const std::string& m) { told.push_back(m); });
  for (int i = 0; i < 5; ++i) {
    // Removes the file that the previous save put there, so that a folder can take its name again.
    std::filesystem::remove(path("classic.save"));
    std::filesystem::create_directory(path("classic.save"));
    utils::saveData(gameOf(i), "classic.save", true);
  }
  // Five rounds and the copy left by the last case above would make six files kept aside;
  // kDamagedKept of them remain, beside classic.save itself.
  EXPECT_EQ(files().size(), 1u + utils::kDamagedKept);
  EXPECT_EQ(told.size(), 1u) << "told once per file and run";
}

TEST_F(SaveFailureTest, ABestOnDiskIsNeverLowered) {
  // Another copy of the game (or an older one) wrote a higher best meanwhile.
  auto& store = ScoreManager::instance();
  // There is no file yet, so this run starts with 0 in each mode.
  store.checkLocalData();
  // Goes around the manager, whose memory still says 0 for classic while the disk now says 290.
  utils::saveData({{"yourHighScore", {{"classic", {{"value", 290}}}, {"super", {{"value", 10}}}}}}, ScoreManager::kFileName,
                  true);
  // 60 beats the 10 on disk, and saving it must take in the 290 as well: the file ends with
  // classic 290 and super 60.
  store.checkNewHighScore("super", 60);
  const json modes = utils::loadData(ScoreManager::kFileName, true).value->at("yourHighScore");
  EXPECT_EQ(modes["classic"]["value"], 290) << "not lowered to the 0 this run began with";
  EXPECT_EQ(modes["super"]["value"], 60);
  EXPECT_EQ(store.getHighScore("classic"), 290) << "and a later game must beat it";
  EXPECT_FALSE(store.checkNewHighScore("classic", 100));

  // An edited file is not merged: its values count for nothing.
  std::string text = *read(ScoreManager::kFileName);
  // The check is left as it was and no longer fits the text, so the next save writes the 290 the
  // manager holds, not the 999.
  text.replace(text.find("290"), 3, "999");
  write(ScoreManager::kFileName, text);
  store.checkNewHighScore("frozen", 5);
  EXPECT_EQ(utils::loadData(ScoreManager::kFileName, true).value->at("yourHighScore")["classic"]["value"], 290);
}

TEST(PlainReasonTest, SystemErrorsReadAsPlainWords) {
  EXPECT_EQ(utils::saveFailureMessage("frozen.save", ENOSPC), "Tintara could not save your game: the disk is full.");
  EXPECT_EQ(utils::saveFailureMessage("highScore.inf", EACCES),
            "Tintara could not save your best scores: it may not write there.");
  // EOVERFLOW stands for the errors without a phrase of their own.
  EXPECT_EQ(utils::plainReason(EOVERFLOW), "value too large for defined data type")
      << "others: the system's words, in lower case";
}

}  // namespace
}  // namespace tintara
