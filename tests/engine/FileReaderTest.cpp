// The one file reader: only regular files, never a block, never past the limit of the kind.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "HostileFiles.h"
#include "base/FileReader.h"
#include "engine/Log.h"
#include "engine/display/Picture.h"
#include "engine/system/Json.h"

namespace fs = std::filesystem;
using namespace engine;
using tintara::test::hostileCases;
using tintara::test::makeHostile;

namespace {

// Checks the file reader against files that are awkward to read: devices, FIFOs, directories,
// dangling links and files around the size limit. Folder gives a test a private directory and
// deletes it at the end. Inside it makeHostile builds one case after another, and each is read
// directly or through the JSON and picture loaders. A refused read must give the right status, no
// bytes and an error that starts with the path. The last tests cover a file that reports a false
// size and the shortening of quoted text.
struct Folder {
  fs::path path;
  Folder() {
    // The process id keeps test processes that run at the same time out of each other's folders.
    path = fs::temp_directory_path() / ("tintara-reader-" + std::to_string(::getpid()));
    fs::create_directories(path);
  }
  ~Folder() {
    // With an error code remove_all reports a failure there and does not throw filesystem_error,
    // which must not leave a destructor.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// Lets a failed comparison print a word and not a number. A status added to the enum needs a case
// here, or it shows as "?".
const char* statusName(FileRead::Status s) {
  switch (s) {
    case FileRead::Status::Ok: return "Ok";
    case FileRead::Status::Missing: return "Missing";
    case FileRead::Status::NotRegular: return "NotRegular";
    case FileRead::Status::TooLarge: return "TooLarge";
    case FileRead::Status::Failed: return "Failed";
  }
  return "?";
}

}  // namespace

TEST(FileReaderTest, EveryKindRefusesWhatIsNoRegularFileWithinItsLimit) {
  Folder folder;
  const std::string text = R"({"a": 1})";
  struct Expect {
    FileRead::Status status;
    const char* reason;  // in the error after the path
  };
  // Looked up with at(), which throws for a missing key, so a new kind of hostile file needs its
  // entry here. For OverLimit only the shared words are given, because the rest depends on the
  // file kind.
  const std::map<tintara::test::Hostile, Expect> expected = {
      {tintara::test::Hostile::DevZero, {FileRead::Status::NotRegular, "not a regular file (a character device)"}},
      {tintara::test::Hostile::Fifo, {FileRead::Status::NotRegular, "not a regular file (a FIFO)"}},
      {tintara::test::Hostile::Directory, {FileRead::Status::NotRegular, "not a regular file (a directory)"}},
      {tintara::test::Hostile::DanglingLink, {FileRead::Status::Missing, "a link to nothing"}},
      {tintara::test::Hostile::LinkToRegular, {FileRead::Status::Ok, ""}},
      {tintara::test::Hostile::OverLimit, {FileRead::Status::TooLarge, "over the "}},
      {tintara::test::Hostile::AtLimit, {FileRead::Status::Ok, ""}},
  };
  const struct {
    FileKind kind;
    const char* limitText;
  } kinds[] = {{FileKind::Script, "4 MB limit for a script"},
               {FileKind::Data, "1 MB limit for a data file"},
               {FileKind::Resource, "16 MB limit for a resource"}};
  for (const auto& k : kinds) {
    for (const auto& c : hostileCases()) {
      SCOPED_TRACE(std::string(fileKindName(k.kind)) + ": " + c.what);
      // The same path serves all cases in turn, so the kind of file behind one name changes
      // between reads.
      const fs::path path = folder.path / "file";
      makeHostile(c.kind, path, text, fileLimit(k.kind));
      const FileRead r = readFile(path, k.kind);
      const Expect& e = expected.at(c.kind);
      EXPECT_STREQ(statusName(r.status), statusName(e.status)) << r.error;
      EXPECT_EQ(r.ok(), c.readable);
      if (r.ok()) {
        EXPECT_TRUE(r.error.empty());
        // Only the start is compared, since a file filled up to its limit holds more than the
        // text.
        EXPECT_EQ(r.bytes.substr(0, text.size()), text);
        EXPECT_LE(r.bytes.size(), fileLimit(k.kind));
      } else {
        EXPECT_TRUE(r.bytes.empty());
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix.
        EXPECT_EQ(r.error.rfind(path.string() + ": ", 0), 0u) << r.error;
        EXPECT_NE(r.error.find(e.reason), std::string::npos) << r.error;
        if (c.kind == tintara::test::Hostile::OverLimit) {
          EXPECT_NE(r.error.find(k.limitText), std::string::npos) << r.error;
        }
      }
    }
  }
}

// The resource loaders read through the reader: a hostile file is refused and logged
// with its reason; a good one behind a link or at the limit loads.
TEST(FileReaderTest, ResourceLoadersRefuseHostileFiles) {
  Folder folder;
  // A real picture is needed, as the loader has to decode it in the readable cases. The assertion
  // below stops the test if the data is not there.
  const std::string png = [] {
    const FileRead r = readFile(fs::path(TINTARA_TEST_DATA_DIR) / "ui/res/gfx/hd/fontTest.png", FileKind::Resource);
    return r.bytes;
  }();
  ASSERT_FALSE(png.empty());
  for (const auto& c : hostileCases()) {
    SCOPED_TRACE(c.what);
    const fs::path json = folder.path / "layout.json";
    makeHostile(c.kind, json, R"({"a": [1, 2]})", kResourceFileLimit);
    const fs::path picture = folder.path / "picture.png";
    // Bytes after the image's end are ignored by its decoder.
    makeHostile(c.kind, picture, png, kResourceFileLimit);
    // Logging is on just for the two loads, and the capture surrounds both, so the text holds
    // their messages and nothing from making the files.
    setLogEnabled(true);
    testing::internal::CaptureStderr();
    const auto decoded = decodeFile(json);
    const auto loaded = Picture::load(picture.string());
    const std::string log = testing::internal::GetCapturedStderr();
    setLogEnabled(false);
    EXPECT_EQ(decoded.has_value(), c.readable);
    EXPECT_EQ(loaded != nullptr, c.readable);
    if (c.readable) {
      // Arrays count from 0, so index 1 of [1, 2] is 2.
      EXPECT_EQ((*decoded)["a"][1], 2);
      EXPECT_GT(loaded->width(), 0);
      EXPECT_TRUE(log.empty()) << log;
    } else {
      // Both loaders answer with an empty result and a log line, not with an exception. The JSON
      // one says "Can not find" even when the file exists and was refused.
      EXPECT_NE(log.find("Can not find " + json.string()), std::string::npos) << log;
      EXPECT_NE(log.find("Display: can not load " + picture.string() + ": "), std::string::npos) << log;
    }
  }
}

TEST(FileReaderTest, DevicesByTheirOwnNameAndMissingFiles) {
  Folder folder;
  struct Case {
    fs::path path;
    FileRead::Status status;
    const char* reason;
  };
  // Devices are named directly here, not reached through a made file. A missing folder on the way
  // gives the same status as a missing file.
  const Case cases[] = {
      {"/dev/zero", FileRead::Status::NotRegular, "(a character device)"},
      {"/dev/null", FileRead::Status::NotRegular, "(a character device)"},
      {folder.path / "missing", FileRead::Status::Missing, "No such file or directory"},
      {folder.path / "missing" / "below", FileRead::Status::Missing, "No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.string());
    const FileRead r = readFile(c.path, FileKind::Resource);
    EXPECT_STREQ(statusName(r.status), statusName(c.status));
    EXPECT_EQ(r.error.rfind(c.path.string() + ": ", 0), 0u) << r.error;
    EXPECT_NE(r.error.find(c.reason), std::string::npos) << r.error;
  }
}

TEST(FileReaderTest, AFileLongerThanItsReportedSizeIsStillCutAtTheLimit) {
  // Files under /proc report a size of 0 and hold more.
  const FileRead whole = readFile("/proc/self/maps", FileKind::Data);
  ASSERT_TRUE(whole.ok()) << whole.error;
  // Makes sure the second read has more to find than its limit of 64 bytes allows.
  ASSERT_GT(whole.bytes.size(), 64u);
  // The third argument replaces the limit of the kind. As the reported size says nothing, the
  // reader has to notice the excess while reading, and the message can only say "more than 64
  // bytes".
  const FileRead cut = readFile("/proc/self/maps", FileKind::Data, 64);
  EXPECT_EQ(cut.status, FileRead::Status::TooLarge);
  EXPECT_NE(cut.error.find("more than 64 bytes, over the 64 bytes limit for a data file"), std::string::npos) << cut.error;
}

TEST(FileReaderTest, QuotesAreCutToTheirLimit) {
  const std::string eighty(80, 'a');
  struct Case {
    std::string text;
    std::string quoted;
  };
  // Up to 80 bytes are quoted whole, so 80 stay as they are and 81 are cut. The number in brackets
  // is the full length in bytes: 50 << 20 is 52428800. In the last case the letter fills bytes 80
  // and 81, so 79 are kept out of 82.
  const Case cases[] = {
      {"", "''"},
      {"tap 1 2", "'tap 1 2'"},
      {eighty, "'" + eighty + "'"},
      {eighty + "b", "'" + eighty + "...' (81 bytes)"},
      {std::string(50 << 20, 'x'), "'" + std::string(80, 'x') + "...' (52428800 bytes)"},
      // A two-byte letter across the cut is left out whole.
      {std::string(79, 'a') + "\xc3\xa9" + "z", "'" + std::string(79, 'a') + "...' (82 bytes)"},
  };
  for (const auto& c : cases) {
    // The trace takes only the first 90 bytes, or a failure would print the 50 MB text.
    SCOPED_TRACE(c.text.substr(0, 90));
    EXPECT_EQ(quoteText(c.text), c.quoted);
  }
}
