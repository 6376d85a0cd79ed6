// A write survives a kill or a failing disk: the file is synced before its rename and
// the folder after it, a failed step leaves the old file and no temporary one, and the
// temporary files of killed writers are swept at the next start.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string>
#include <vector>

#include "persistence/GameDataManager.h"
#include "persistence/PersistenceFixture.h"

namespace tintara {
namespace {

using nlohmann::json;

// Adds to the documents folder what these tests need: replaceable disk calls, files of a chosen
// age, and a save that hands back its result.
class WriteSafetyTest : public test::DocumentsTest {
 protected:
  // Replaced disk calls outlast the test that set them. An empty set brings back the real ones,
  // and without it a failing stub would break the saves of later tests.
  void TearDown() override {
    utils::setDiskCalls({});
    DocumentsTest::TearDown();
  }

  // Sets the file's times (not a link's target's) to `age` seconds ago.
  void age(const std::string& name, long seconds) {
    // A negative number of seconds gives a time in the future, which the sweep test uses.
    const std::time_t then = std::time(nullptr) - seconds;
    const struct timespec times[2] = {{then, 0}, {then, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path(name).c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << name;
  }

  // Returning the result at once relies on an idle queue, where the callback has run by the time
  // saveData returns. Behind a waiting task the caller would get a default result.
  utils::SaveResult save(const json& data, const std::string& name) {
    utils::SaveResult result;
    utils::saveData(data, name, true, false, [&](const utils::SaveResult& r) { result = r; });
    return result;
  }
};

// Describes an open descriptor by what fstat sees at that moment. The size tells how much was
// already written, and the inode tells which folder it is, so both can be compared with the disk
// afterwards.
std::string kindOf(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return "closed";
  if (S_ISDIR(info.st_mode)) return "folder of inode " + std::to_string(info.st_ino);
  if (S_ISREG(info.st_mode)) return "file of " + std::to_string(info.st_size) + " bytes";
  return "other";
}

TEST_F(WriteSafetyTest, TheFileIsSyncedBeforeItsRenameAndTheFolderAfter) {
  std::vector<std::string> steps;
  std::string tempName;
  utils::DiskCalls calls;
  // Each replacement notes its step and then makes the real call, so the save completes while the
  // order is recorded.
  calls.syncFile = [&](int fd) {
    steps.push_back("sync " + kindOf(fd));
    return ::fsync(fd);
  };
  calls.rename = [&](const char* from, const char* to) {
    tempName = std::filesystem::path(from).filename();
    steps.push_back("rename to " + std::filesystem::path(to).filename().string());
    return ::rename(from, to);
  };
  calls.syncFolder = [&](int fd) {
    steps.push_back("sync " + kindOf(fd));
    return ::fsync(fd);
  };
  utils::setDiskCalls(calls);
  const json game = {{"mode", "classic"}, {"boardData", json::object()}};
  ASSERT_TRUE(save(game, "classic.save").success);

  struct stat folder {};
  ASSERT_EQ(::stat(dir.c_str(), &folder), 0);
  const std::string size = std::to_string(read("classic.save")->size());
  // The size at sync time equals the final size, which shows that the whole content was written
  // before the sync. The inode shows that the synced folder is the one holding the file.
  EXPECT_EQ(steps, (std::vector<std::string>{"sync file of " + size + " bytes", "rename to classic.save",
                                             "sync folder of inode " + std::to_string(folder.st_ino)}));
  // The sweep knows the writer's temporary names.
  EXPECT_TRUE(utils::isTemporaryName(tempName)) << tempName;
  // Searching backwards from position 0 can only match at the start, so this tests the prefix.
  EXPECT_EQ(tempName.rfind(".classic.save.", 0), 0u) << tempName;
}

TEST_F(WriteSafetyTest, AFailedStepKeepsTheOldFileAndLeavesNoTemporary) {
  struct Case {
    const char* what;
    bool failSync, failRename, failFolder;
    bool success;
  };
  const Case cases[] = {
      {"file sync fails", true, false, false, false},
      {"rename fails", false, true, false, false},
      // The new content is in place; only its durability is unsure.
      {"folder sync fails", false, false, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Goes back to the real calls first, as the stubs of the previous case would make this
    // preparing save fail.
    utils::setDiskCalls({});
    ASSERT_TRUE(save({{"v", 1}}, "f").success);
    const std::string before = *read("f");
    utils::DiskCalls calls;
    auto failing = [](int) {
      // The reported message is built from errno, so a stub must set it as well as return -1.
      errno = EIO;
      return -1;
    };
    if (c.failSync) calls.syncFile = failing;
    if (c.failFolder) calls.syncFolder = failing;
    if (c.failRename) {
      calls.rename = [](const char*, const char*) {
        errno = ENOSPC;
        return -1;
      };
    }
    utils::setDiskCalls(calls);
    const auto result = save({{"v", 2}}, "f");
    EXPECT_EQ(result.success, c.success);
    EXPECT_EQ(files(), std::vector<std::string>{"f"});
    const auto loaded = utils::loadData("f", true);
    EXPECT_EQ(loaded.modified, false);
    // With the folder sync failing, the rename has already happened and version 2 is read. In the
    // other two cases version 1 remains, with a digest that still fits.
    EXPECT_EQ(loaded.value, json({{"v", c.success ? 2 : 1}}));
    if (!c.success) {
      EXPECT_EQ(*read("f"), before);
      EXPECT_NE(result.message.find(c.failRename ? "No space left on device" : "Input/output error"), std::string::npos)
          << result.message;
    }
  }
}

TEST_F(WriteSafetyTest, TheSweepRemovesOnlyOldLeftoversOfTheWritersForm) {
  // One entry to create, its age, and whether the sweep should remove it. Name, age and kind must
  // all fit, so the entries to be kept each miss at least one of them.
  struct Case {
    const char* name;
    long ageSeconds;
    enum { File, Link, Folder } kind;
    bool swept;
  };
  // A temporary name is a dot, the file's name, another dot and six letters or digits. For
  // .play.cnt, which has a dot of its own, that gives two dots in front. The ages of 61 and 10
  // seconds lie on either side of the one-minute limit.
  const Case cases[] = {
      {".classic.save.AbC123", 120, Case::File, true},
      {"..play.cnt.x9Y8z7", 61, Case::File, true},
      {".setting.000000", 3600, Case::File, true},
      {".classic.save.AbC124", 10, Case::File, false},       // another copy may be writing it
      {".super.save.AbC12", 120, Case::File, false},         // five letters
      {".super.save.AbC1234", 120, Case::File, false},       // seven
      {".super.save.AbC-23", 120, Case::File, false},        // not mkstemp's alphabet
      {"super.save.AbC123", 120, Case::File, false},         // no leading dot
      {"..AbC123", 120, Case::File, false},                  // no file name inside
      {".classic.save", 120, Case::File, false},
      {"classic.save", 120, Case::File, false},
      {".frozen.save.LnK123", 120, Case::Link, false},       // a link is never ours
      {".frozen.save.DiR123", 120, Case::Folder, false},
      {".frozen.save.FuT123", -3600, Case::File, false},     // changed in the future
  };
  for (const auto& c : cases) {
    switch (c.kind) {
      case Case::File: write(c.name, "left over"); break;
      case Case::Link: std::filesystem::create_symlink(path("classic.save"), path(c.name)); break;
      case Case::Folder: std::filesystem::create_directory(path(c.name)); break;
    }
    // The age is set last, since creating or writing the entry would give it the current time.
    age(c.name, c.ageSeconds);
  }
  write("classic.save", "the real file");
  int expected = 0;
  for (const auto& c : cases) expected += c.swept ? 1 : 0;
  EXPECT_EQ(utils::sweepTemporaryFiles(), expected);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    struct stat info {};
    // lstat looks at the link itself and not its target, so it fails only if the entry under that
    // name is gone.
    EXPECT_EQ(::lstat(path(c.name).c_str(), &info) != 0, c.swept);
  }
  EXPECT_EQ(read("classic.save"), "the real file");
}

// A writer killed after making its temporary file and before the rename: the old file is
// whole, and the next start (a minute or more later) leaves nothing else behind.
TEST_F(WriteSafetyTest, AKillBetweenCreateAndRenameLeavesNothingAfterTheNextStart) {
  const json oldGame = {{"mode", "classic"}, {"score", 10}, {"boardData", json::object()}};
  GameDataManager().saveData(oldGame);
  const std::string before = *read("classic.save");

  // The save runs in a child process because SIGKILL cannot be caught and runs no cleanup code.
  // The parent keeps running and inspects what the child left on disk.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    utils::DiskCalls calls;
    // Dying in place of the rename stops the writer at the point where the temporary file is
    // complete and the old save not yet replaced.
    calls.rename = [](const char*, const char*) {
      ::raise(SIGKILL);
      return -1;
    };
    utils::setDiskCalls(calls);
    json newGame = oldGame;
    newGame["score"] = 20;
    // The large blob makes the later size check meaningful: a leftover of more than 200000 bytes
    // must hold the new content.
    newGame["blob"] = std::string(200000, 'b');
    GameDataManager store;
    store.saveData(newGame);
    ::_exit(3);  // never reached
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Exit code 3 would mean that the save never called rename, and the test would prove nothing.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

  std::vector<std::string> leftovers;
  for (const auto& name : files())
    if (name != "classic.save") leftovers.push_back(name);
  ASSERT_EQ(leftovers.size(), 1u);
  EXPECT_TRUE(utils::isTemporaryName(leftovers[0])) << leftovers[0];
  EXPECT_GT(std::filesystem::file_size(path(leftovers[0])), 200000u) << "killed after its content was written";

  EXPECT_EQ(utils::sweepTemporaryFiles(), 0) << "too young: it may be another copy's";
  // Ageing the file by 61 seconds takes the place of waiting a minute before the next start.
  age(leftovers[0], 61);
  EXPECT_EQ(utils::sweepTemporaryFiles(), 1);
  EXPECT_EQ(files(), std::vector<std::string>{"classic.save"});
  EXPECT_EQ(read("classic.save"), before);
  GameDataManager store;
  // Comparing bytes shows that the file is untouched; loading it through a new store shows that
  // the game can still use it.
  EXPECT_EQ(store.getData("classic").record, oldGame);
}

}  // namespace
}  // namespace tintara
