/*
 * Exercises the file layer on real files in a temporary folder. A save goes through a queue, is
 * written to a temporary file and then takes the old file's place; its result comes back through a
 * callback, before saveData returns if no other task is pending. A protected file wraps the
 * payload's text with a salted digest, and loading reports a mismatch through `modified` but still
 * returns the payload. Some tests change settings that outlast a single call, such as salts,
 * folder or file size limit, and have to put them back.
 */
#include "persistence/utils.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "base/Log.h"
#include "persistence/GameConfig.h"
#include "persistence/PersistenceFixture.h"

namespace tintara {
namespace {

using nlohmann::json;
using test::DocumentsTest;

// Mixes a letter outside ASCII, a fraction, null and a nested list, so a round trip shows a loss
// in any of them.
const json kRecord = json::parse(R"({"level": 3, "score": 1250, "name": "Zoë", "list": [1, 2.5, null, true]})");

// Rewrites one member of a protected file's envelope as raw text.
void setEnvelopeMember(DocumentsTest& t, const std::string& name, const std::string& key, const std::string& value) {
  json envelope = json::parse(*t.read(name));
  // The check is not worked out again, so a changed "data" no longer fits it.
  envelope[key] = value;
  t.write(name, envelope.dump());
}

using UtilsTest = DocumentsTest;

TEST_F(UtilsTest, RoundTripsPlainAndProtected) {
  struct Case {
    bool protect;
    // What `modified` must be: absent for a plain file, where nothing is checked, and false for a
    // protected one whose check holds.
    std::optional<bool> flag;
  };
  for (const Case& c : {Case{false, std::nullopt}, Case{true, false}}) {
    SCOPED_TRACE(c.protect);
    utils::saveData(kRecord, "file.dat", c.protect);
    auto loaded = utils::loadData("file.dat", c.protect);
    ASSERT_TRUE(loaded.value);
    EXPECT_EQ(*loaded.value, kRecord);
    EXPECT_EQ(loaded.modified, c.flag);
  }
  EXPECT_EQ(files(), std::vector<std::string>{"file.dat"}) << "no temporary file is left behind";
}

TEST_F(UtilsTest, EnvelopeHoldsThePayloadTextAndItsSaltedDigest) {
  utils::saveData(kRecord, "file.dat", true);
  json envelope = json::parse(*read("file.dat"));
  ASSERT_TRUE(envelope.is_object());
  EXPECT_EQ(envelope.size(), 3u);
  EXPECT_EQ(envelope["warning"], "Do not try to modify this data, otherwise it will be discarded by the game!");
  const std::string data = envelope["data"].get<std::string>();
  // "data" is a string that itself holds JSON. The digest can therefore cover the exact text, and
  // no later encoding of the values can change it.
  EXPECT_EQ(json::parse(data), kRecord) << "the payload is encoded twice";
  const std::string check = envelope["check"].get<std::string>();
  EXPECT_EQ(check, utils::getHash(gameConfig().checkSaltLead + data + gameConfig().checkSaltTrail));
  EXPECT_EQ(check.size(), 32u);
  // 32 hexadecimal digits, lower case only, are the 16 bytes of an MD5 digest.
  EXPECT_EQ(check.find_first_not_of("0123456789abcdef"), std::string::npos);

  // Read unprotected, the same file is the envelope itself.
  auto plain = utils::loadData("file.dat", false);
  ASSERT_TRUE(plain.value);
  EXPECT_EQ(*plain.value, envelope);
  EXPECT_FALSE(plain.modified);
}

TEST_F(UtilsTest, KeyOrderInsideThePayloadDoesNotMatter) {
  // A payload written by another encoder: keys out of order, blanks, escapes.
  const std::string data = R"({ "z": 1, "a": "\u00e9" })";
  json envelope = {{"check", utils::checkOf(data)}, {"data", data}, {"warning", "anything"}};
  write("file.dat", envelope.dump());
  auto loaded = utils::loadData("file.dat", true);
  EXPECT_EQ(loaded.modified, false);
  EXPECT_EQ(*loaded.value, json::parse(data));
}

TEST_F(UtilsTest, AnyChangedCharacterOfDataOrCheckIsReported) {
  const json small = {{"score", 907}, {"mode", "super"}};
  utils::saveData(small, "file.dat", true);
  const std::string original = *read("file.dat");
  const json envelope = json::parse(original);
  for (const char* key : {"data", "check"}) {
    const std::string text = envelope[key].get<std::string>();
    for (std::size_t i = 0; i < text.size(); ++i) {
      std::string changed = text;
      // Picks a character that differs from the old one: 7 becomes 8, other digits become 7, and
      // the rest becomes A, which neither text contains. The score 907 is thus tried as 707, 977
      // and 908.
      changed[i] = changed[i] == '7' ? '8' : (std::isdigit(static_cast<unsigned char>(changed[i])) ? '7' : 'A');
      SCOPED_TRACE(std::string(key) + " -> " + changed);
      // Starts from the sound file each time, so exactly one character is wrong.
      write("file.dat", original);
      setEnvelopeMember(*this, "file.dat", key, changed);
      auto loaded = utils::loadData("file.dat", true);
      EXPECT_EQ(loaded.modified, true);
      // A value is expected even when the change breaks the payload's JSON, as it does when the
      // opening brace becomes A. What it holds is compared only if the changed text still decodes.
      ASSERT_TRUE(loaded.value);
      if (std::string(key) == "check") {
        EXPECT_EQ(*loaded.value, small) << "the payload is still returned";
      } else if (auto decoded = utils::decodeJson(changed)) {
        EXPECT_EQ(*loaded.value, *decoded) << "the changed payload is returned";
      }
    }
  }
  // Changing the score keeps the payload valid JSON: the caller sees the edited value.
  write("file.dat", original);
  std::string edited = envelope["data"].get<std::string>();
  edited.replace(edited.find("907"), 3, "99999");
  setEnvelopeMember(*this, "file.dat", "data", edited);
  auto loaded = utils::loadData("file.dat", true);
  EXPECT_EQ(loaded.modified, true);
  EXPECT_EQ((*loaded.value)["score"], 99999);
}

TEST_F(UtilsTest, SaltsAreSettings) {
  EXPECT_EQ(gameConfig().checkSaltLead.size(), 6u);
  EXPECT_EQ(gameConfig().checkSaltTrail.size(), 5u);
  // Kept to put the salts back at the end, which also gives the last check its case: a file
  // written with the other salt must then fail.
  const GameConfig defaults = gameConfig();
  utils::saveData(kRecord, "file.dat", true);
  gameConfig().checkSaltTrail = "other";
  EXPECT_EQ(utils::loadData("file.dat", true).modified, true) << "another pair of salts";
  utils::saveData(kRecord, "file.dat", true);
  EXPECT_EQ(utils::loadData("file.dat", true).modified, false);
  gameConfig() = defaults;
  EXPECT_EQ(utils::loadData("file.dat", true).modified, true);
}

TEST_F(UtilsTest, HashIsLowercaseHexMd5) {
  EXPECT_EQ(utils::getHash(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(utils::getHash("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(utils::getHash("The quick brown fox jumps over the lazy dog"), "9e107d9d372bb6826bd81d3542a419d6");
  // The explicit length keeps the zero byte in the string. A hash that stopped there would give
  // the same result for both.
  EXPECT_NE(utils::getHash(std::string("a\0b", 3)), utils::getHash("a"));
}

TEST_F(UtilsTest, SavesReachTheDiskInCallOrderBehindABusyQueue) {
  std::function<void()> release;
  // The blocker stores its callback instead of calling it, so the queue stays busy until release()
  // is called.
  utils::saveQueue().addTask([&](const std::shared_ptr<TaskArgs>& a) { release = a->taskCallback; }, nullptr,
                             "blocker");
  std::vector<std::string> done;
  utils::saveData({{"n", 1}}, "a.dat", false, false, [&](const utils::SaveResult& r) {
    EXPECT_TRUE(r.success) << r.message;
    // Runs when the first write is finished; b.dat must still be missing, so the writes do not
    // overlap.
    EXPECT_FALSE(read("b.dat")) << "the first write runs first";
    done.push_back("a");
  });
  utils::saveData({{"n", 2}}, "b.dat", false, false, [&](const utils::SaveResult&) { done.push_back("b"); });
  // A second write to a.dat is queued behind the first and does not replace it: all three
  // callbacks run, and the file ends with 3.
  utils::saveData({{"n", 3}}, "a.dat", false, false, [&](const utils::SaveResult&) { done.push_back("a2"); });
  EXPECT_TRUE(done.empty());
  EXPECT_FALSE(read("a.dat")) << "writes wait for the running task";
  // The three waiting writes run inside this call, so their results can be checked right after it.
  release();
  EXPECT_EQ(done, (std::vector<std::string>{"a", "b", "a2"}));
  EXPECT_EQ(json::parse(*read("a.dat")), json({{"n", 3}}));
  EXPECT_EQ(json::parse(*read("b.dat")), json({{"n", 2}}));
  EXPECT_TRUE(utils::saveQueue().empty());

  // Without a pending task the write has happened when the call returns.
  utils::saveData({{"n", 4}}, "a.dat");
  EXPECT_EQ(json::parse(*read("a.dat")), json({{"n", 4}}));
}

TEST_F(UtilsTest, WriteFailingHalfWayLeavesTheOldFileWhole) {
  utils::saveData(kRecord, "file.dat", true);
  const std::string before = *read("file.dat");

  // Cap the size of files this process may write, so the write stops part way.
  struct rlimit old {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  // Going over the limit raises SIGXFSZ, which ends the process by default. When it is ignored,
  // the write fails with an error instead.
  auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit capped = old;
  // Only the soft limit is lowered. The hard one stays, so the process may raise the limit again
  // afterwards. 4096 bytes are far below the 100000 of the blob, so the write stops part way.
  capped.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &capped), 0);
  json big = {{"blob", std::string(100000, 'q')}};
  std::vector<utils::SaveResult> results;
  // The queue is empty, so the write is over when this returns and the limit can be lifted at
  // once.
  utils::saveData(big, "file.dat", true, false, [&](const utils::SaveResult& r) { results.push_back(r); });
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, oldHandler);

  // Comes after the limit and the handler are back: a failing ASSERT leaves the test, and later
  // tests would otherwise run under the cap.
  ASSERT_EQ(results.size(), 1u);
  EXPECT_FALSE(results[0].success);
  EXPECT_NE(results[0].message.find("File too large"), std::string::npos) << results[0].message;
  EXPECT_EQ(*read("file.dat"), before);
  EXPECT_EQ(files(), std::vector<std::string>{"file.dat"}) << "the temporary file is removed";
  auto loaded = utils::loadData("file.dat", true);
  EXPECT_EQ(loaded.modified, false);
  EXPECT_EQ(*loaded.value, kRecord);

  // The failed write did not block the queue.
  EXPECT_TRUE(utils::saveQueue().empty());
  utils::saveData(big, "file.dat", true);
  // The same data that failed before, now written without the cap, so the size limit was the only
  // obstacle.
  EXPECT_EQ(*utils::loadData("file.dat", true).value, big);
}

TEST_F(UtilsTest, ReplacedFileKeepsItsMode) {
  utils::saveData(kRecord, "fresh.dat");
  struct stat info {};
  ASSERT_EQ(::stat(path("fresh.dat").c_str(), &info), 0);
  // st_mode also holds the file type; the mask leaves the permission bits.
  EXPECT_EQ(info.st_mode & 0777, 0644u);
  ::chmod(path("fresh.dat").c_str(), 0600);
  utils::saveData(kRecord, "fresh.dat");
  ASSERT_EQ(::stat(path("fresh.dat").c_str(), &info), 0);
  // A save puts a new file in place of the old one, so the mode has to be carried over. Otherwise
  // it would be 0644 again.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(UtilsTest, WriteIntoAMissingFolderReportsTheSystemReason) {
  // This folder does not exist, and saving must not create it but report the failure through the
  // callback.
  utils::setDocumentsDirectory(dir / "gone");
  std::optional<utils::SaveResult> result;
  utils::saveData(kRecord, "file.dat", false, false, [&](const utils::SaveResult& r) { result = r; });
  ASSERT_TRUE(result);
  EXPECT_FALSE(result->success);
  EXPECT_NE(result->message.find("No such file or directory"), std::string::npos) << result->message;
  utils::setDocumentsDirectory(dir);
  utils::saveData(kRecord, "file.dat");
  EXPECT_TRUE(read("file.dat"));
}

TEST_F(UtilsTest, NamesThatAreNotPlainFileNamesNeverReachTheDisk) {
  write("inside", "{\"a\": 12345}");
  // An empty name, the two dot names, and paths with either kind of slash, relative or absolute.
  for (const char* name : {"", ".", "..", "../escape", "sub/file", "/etc/passwd", "a\\b"}) {
    SCOPED_TRACE(name);
    std::optional<utils::SaveResult> result;
    utils::saveData(kRecord, name, false, false, [&](const utils::SaveResult& r) { result = r; });
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->success);
    // A refused name loads as an empty object, the same as a missing file, so callers need no case
    // of their own for it.
    EXPECT_EQ(*utils::loadData(name).value, json::object());
    EXPECT_FALSE(utils::removeCache(name).first);
  }
  // "../escape" would have landed beside the test's folder, where files() does not look.
  EXPECT_FALSE(std::filesystem::exists(dir.parent_path() / "escape"));
  EXPECT_EQ(files(), std::vector<std::string>{"inside"});
  // All seven characters count, including the zero byte. Handed on as a C string, the name would
  // be cut to "in".
  EXPECT_EQ(utils::pathFor(std::string("in\0side", 7)), std::nullopt);
}

TEST_F(UtilsTest, RemoveCacheDeletesAndReportsAMissingFile) {
  utils::saveData(kRecord, "file.dat");
  // Returns whether the file was removed and, if not, the system's reason.
  auto [removed, reason] = utils::removeCache("file.dat");
  EXPECT_TRUE(removed) << reason;
  EXPECT_FALSE(read("file.dat"));
  auto [again, why] = utils::removeCache("file.dat");
  EXPECT_FALSE(again);
  EXPECT_NE(why.find("No such file or directory"), std::string::npos) << why;
  EXPECT_EQ(*utils::loadData("file.dat").value, json::object());
}

// The browser build copies the folder to its lasting store from this hook, so
// it must see each finished change on disk, and nothing that failed.
TEST_F(UtilsTest, DocumentsChangedHookFollowsEachFinishedChange) {
  std::vector<std::string> seen;  // the file's content when the hook ran
  // Reads the file at the moment it is called, so a hook run before the change was finished would
  // record the older content.
  utils::setDocumentsChangedHook([&] { seen.push_back(read("file.dat").value_or("(none)")); });
  utils::saveData(json{{"n", 1}}, "file.dat");
  utils::saveData(json{{"n", 2}}, "file.dat");
  utils::saveData(kRecord, "../escape");        // refused
  utils::setDocumentsDirectory(dir / "gone");   // fails on the disk
  utils::saveData(kRecord, "file.dat");
  EXPECT_FALSE(utils::removeCache("file.dat").first);
  utils::setDocumentsDirectory(dir);
  // A removal counts as a change too, and the hook finds the file already gone, which it records
  // as "(none)".
  EXPECT_TRUE(utils::removeCache("file.dat").first);
  EXPECT_FALSE(utils::removeCache("file.dat").first);  // nothing left to remove
  // The hook refers to the local `seen`, so it is taken away before the test ends. The save after
  // it must leave no entry.
  utils::setDocumentsChangedHook({});
  utils::saveData(json{{"n", 3}}, "file.dat");
  // Two writes and one removal succeeded while the hook was set; the refused and failed calls
  // between them added nothing.
  EXPECT_EQ(seen, (std::vector<std::string>{R"({"n":1})", R"({"n":2})", "(none)"}));
}

TEST(UtilsTypeTest, TypeofNamesBasicTypesAndClasses) {
  struct Case {
    json value;
    const char* name;
  };
  const Case cases[] = {
      {json::object(), "object"}, {json::array(), "array"}, {"text", "string"}, {3, "number"},
      {-3, "number"},             {2.5, "number"},          {true, "boolean"},  {nullptr, "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(utils::typeof(c.value), c.name) << c.value.dump();
  // A class is named by its own className(), not by its C++ type.
  struct Named {
    std::string className() const { return "PopupResult"; }
  };
  EXPECT_EQ(utils::typeof(Named{}), "PopupResult");
  EXPECT_EQ(utils::typeof(std::function<void()>([] {})), "function");
  // A std::function that holds nothing counts as "null", although its type is the same as in the
  // line above.
  EXPECT_EQ(utils::typeof(std::function<void()>()), "null");
}

TEST(UtilsTypeTest, PrintTableLogsIndentedLines) {
  const bool wasOn = engine::logEnabled();
  // Switched on for the capture only; the earlier setting is put back before the check.
  engine::setLogEnabled(true);
  ::testing::internal::CaptureStderr();
  // The list of pairs becomes a JSON object, and {true} inside it an array with one element, so
  // the output shows two levels of indentation.
  utils::printTable({{"a", 1}, {"b", {true}}});
  std::string out = ::testing::internal::GetCapturedStderr();
  engine::setLogEnabled(wasOn);
  EXPECT_EQ(out, "{\n  \"a\": 1,\n  \"b\": [\n    true\n  ]\n}\n");
}

}  // namespace
}  // namespace tintara
