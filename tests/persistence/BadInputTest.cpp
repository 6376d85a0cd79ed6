// Damaged and hostile files: every one gives an empty map, the modified flag or the
// defaults, never a crash.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <sys/stat.h>

#include "HostileFiles.h"
#include "model/ColorBoard.h"
#include "base/FileReader.h"
#include "persistence/GameDataManager.h"
#include "persistence/PersistenceFixture.h"
#include "persistence/SettingManager.h"

namespace tintara {
namespace {

using nlohmann::json;
using test::DocumentsTest;

// A protected file around any payload text, with a correct check.
std::string envelopeOf(const std::string& payload) {
  // The check is computed over the exact payload text, so loadData reports modified as false even
  // when the payload is not JSON. That separates a file that was edited from one whose correctly
  // checked content is of no use. dump() escapes the quotes, so any valid UTF-8 text fits in the
  // data member.
  return json({{"warning", "w"}, {"data", payload}, {"check", utils::checkOf(payload)}}).dump();
}

// For example nested(3) is "[[[]]]": well-formed JSON at every depth above 0, so a refusal can
// come only from the depth limit and not from a syntax error.
std::string nested(int depth) { return std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']'); }

using BadFileTest = DocumentsTest;

// Each row is written as file "f" and loaded once. A plain load answers damage with no value at
// all, while a protected load answers it with an empty map, so there the modified flag carries the
// news.
TEST_F(BadFileTest, LoadDataAnswers) {
  const std::string goodCheck = utils::checkOf(R"({"a":1})");
  struct Case {
    const char* what;
    std::optional<std::string> content;  // nullopt: no file
    bool protect;
    std::optional<json> value;           // nullopt: no value
    // nullopt where no check took place: a plain load, a missing file, one of 3 bytes or fewer, or
    // JSON without a data member. Otherwise false means that the check matched, and true that the
    // file is damaged or the check is absent or wrong.
    std::optional<bool> modified;
  };
  const json empty = json::object();
  // The size rule comes before parsing: "[1]" is valid JSON but at 3 bytes gives the empty map,
  // while "[12]" at 4 bytes gives its array. The check is compared with regard to case, so the
  // right digits in capitals still count as modified, yet the payload is returned. The NUL row
  // passes its length, 13 = 8 + 1 + 4, because a string built from the bare literal would end at
  // the NUL and leave valid JSON.
  const Case cases[] = {
      {"missing, plain", std::nullopt, false, empty, std::nullopt},
      {"missing, protected", std::nullopt, true, empty, std::nullopt},
      {"0 bytes", "", true, empty, std::nullopt},
      {"1 byte", "x", false, empty, std::nullopt},
      {"2 bytes", "{}", true, empty, std::nullopt},
      {"3 bytes, not decoded", "[1]", false, empty, std::nullopt},
      {"3 bytes of junk", "\xff\x00\x01", true, empty, std::nullopt},
      {"4 bytes are decoded", "[12]", false, json::array({12}), std::nullopt},
      {"not JSON, plain", "hello world", false, std::nullopt, std::nullopt},
      {"not JSON, protected", "hello world", true, empty, true},
      {"cut short, protected", envelopeOf(R"({"a":1})").substr(0, 20), true, empty, true},
      {"no data member", R"({"warning": "w", "check": "c"})", true, empty, std::nullopt},
      {"envelope is an array", R"([1, 2, 3, 4])", true, empty, std::nullopt},
      {"envelope is a string", R"("data data data")", true, empty, std::nullopt},
      {"data is a number", R"({"data": 12345, "check": "c"})", true, empty, true},
      {"data is null", R"({"data": null, "check": "c"})", true, empty, true},
      {"check is an object", R"({"data": "{\"a\":1}", "check": {"x": 1}})", true, json({{"a", 1}}), true},
      {"check missing", R"({"data": "{\"a\":1}"})", true, json({{"a", 1}}), true},
      {"check in capitals", std::string(R"({"data": "{\"a\":1}", "check": ")") +
                                [&] { std::string s = goodCheck; for (auto& ch : s) ch = static_cast<char>(std::toupper(ch)); return s; }() + "\"}",
       true, json({{"a", 1}}), true},
      {"data not JSON, check right", envelopeOf("not json"), true, empty, false},
      {"payload not an object", envelopeOf("[1, 2]"), true, json::array({1, 2}), false},
      {"huge number, plain", R"({"a": 1e400})", false, std::nullopt, std::nullopt},
      {"huge integer, plain", R"({"a": 123456789012345678901234567890})", false, json({{"a", 1.2345678901234568e+29}}), std::nullopt},
      {"deeply nested, plain", nested(100000), false, std::nullopt, std::nullopt},
      {"deeply nested, protected", nested(100000), true, empty, true},
      {"deeply nested payload", envelopeOf(nested(5000)), true, empty, false},
      {"nesting at the limit", nested(utils::kMaxJsonDepth), false, json::parse(nested(utils::kMaxJsonDepth)), std::nullopt},
      {"brackets inside strings are text", "{\"a\": \"" + std::string(100, '[') + "\"}", false,
       json({{"a", std::string(100, '[')}}), std::nullopt},
      {"invalid UTF-8, plain", "{\"a\": \"\xff\xfe\"}", false, std::nullopt, std::nullopt},
      {"invalid UTF-8, protected", "{\"data\": \"\xc3\x28\", \"check\": \"c\"}", true, empty, true},
      {"NUL inside", std::string("{\"a\": 1}\0junk", 13), false, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the file of the previous row, so that a row without content finds nothing wherever it
    // stands in the table.
    std::filesystem::remove(path("f"));
    if (c.content) write("f", *c.content);
    auto loaded = utils::loadData("f", c.protect);
    // Both sides are optionals, so an absent value and an empty map do not compare equal; the
    // plain and protected answers to damage differ in just that.
    EXPECT_EQ(loaded.value, c.value);
    EXPECT_EQ(loaded.modified, c.modified);
  }
}

// Files that are no regular file, or too large for a data file: a damaged file (no value
// plain, the modified flag protected) or, for a link to nothing, a missing one; never a
// stall on a FIFO, never a read of /dev/zero.
TEST_F(BadFileTest, HostileFilesReadAsDamagedOrMissing) {
  const std::string payload = json({{"music", false}, {"sound", false}}).dump();
  const std::string plain = payload;
  const std::string guarded = envelopeOf(payload);
  const json stored = json::parse(payload);
  for (const auto& c : test::hostileCases()) {
    SCOPED_TRACE(c.what);
    // A link to nothing counts as a missing file and not as a damaged one, which changes the
    // expected answer in both loads below.
    const bool missing = c.kind == test::Hostile::DanglingLink;
    test::makeHostile(c.kind, path("f"), plain, engine::kDataFileLimit);
    auto asPlain = utils::loadData("f");
    EXPECT_EQ(asPlain.modified, std::nullopt);
    if (c.readable) {
      EXPECT_EQ(asPlain.value, stored);
    } else {
      // Without a modified flag, the value alone tells the two apart: an empty map for a missing
      // file, no value for a damaged one.
      EXPECT_EQ(asPlain.value, missing ? std::optional<json>(json::object()) : std::nullopt);
    }

    // Builds the same kind of file again under the same name, now around the protected text, so
    // the helper has to replace what the plain half left there.
    test::makeHostile(c.kind, path("f"), guarded, engine::kDataFileLimit);
    auto asGuarded = utils::loadData("f", true);
    EXPECT_EQ(asGuarded.value, c.readable ? stored : json::object());
    // The value is an empty map for missing and damaged files alike, so here the flag tells them
    // apart: nullopt for missing, true for damaged, false for a readable file whose check matches.
    EXPECT_EQ(asGuarded.modified, c.readable ? std::optional<bool>(false)
                                  : missing  ? std::nullopt
                                             : std::optional<bool>(true));
  }
}

// The stores that the loading scene fills at start meet the same files under their names.
TEST_F(BadFileTest, StoresStartFromHostileFiles) {
  const json game = {{"mode", "classic"}, {"score", 40}, {"boardData", json::object()}};
  const std::string saved = envelopeOf(game.dump());
  for (const auto& c : test::hostileCases()) {
    SCOPED_TRACE(c.what);
    const bool missing = c.kind == test::Hostile::DanglingLink;
    // All three names get the same kind of file, so one round covers the saved game, the settings
    // and the first-run marker. Just the save is protected; the other two are plain JSON.
    test::makeHostile(c.kind, path("classic.save"), saved, engine::kDataFileLimit);
    test::makeHostile(c.kind, path("setting"), R"({"music": false})", engine::kDataFileLimit);
    test::makeHostile(c.kind, path(".play.cnt"), R"({"run": true})", engine::kDataFileLimit);

    GameDataManager store;
    store.loadDatas();
    // A missing save is cached as an empty map, since there is nothing more to learn from the
    // disk. A damaged one stays out of the cache, so getData below reports it as modified.
    EXPECT_EQ(store.isCached("classic"), c.readable || missing) << "a damaged save is not cached";
    auto result = store.getData("classic");
    EXPECT_EQ(result.modified, !c.readable && !missing);
    if (c.readable) {
      EXPECT_EQ(result.record, game);
    }

    SettingManager settings;
    settings.initPlay();
    // A marker that cannot be read counts the same as no marker: the game takes this for its first
    // run.
    EXPECT_EQ(settings.checkFirstRun(), !c.readable);
    settings.loadSetting();
    if (c.readable) {
      // Settings that can be read are taken as they are: the absent "sound" is not filled in from
      // the defaults. The defaults appear only in the damaged case below, and a missing file gives
      // an empty map.
      EXPECT_EQ(settings.settings(), json({{"music", false}}));
    } else if (missing) {
      EXPECT_EQ(settings.settings(), json::object());
    } else {
      EXPECT_EQ(settings.settings(), json({{"music", true}, {"sound", true}})) << "the defaults, as for text that is not JSON";
    }
    // The settings were written back: whatever stood there is replaced by a small file,
    // and what could not be used (a folder too) is kept aside first.
    struct stat info {};
    // lstat looks at the name itself. With stat, a link still in place would be followed, and a
    // regular target would pass for the replaced file.
    ASSERT_EQ(::lstat(path("setting").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_LT(info.st_size, 100);
    if (c.kind == test::Hostile::Directory) {
      const auto names = files();
      // rfind with position 0 is a starts-with test, so whatever follows "setting.damaged-" is
      // left open. The is_directory test makes sure that the folder itself was renamed and not
      // swapped for a file.
      EXPECT_TRUE(std::any_of(names.begin(), names.end(), [&](const std::string& n) {
        return n.rfind("setting.damaged-", 0) == 0 && std::filesystem::is_directory(path(n));
      })) << "the folder is kept aside";
    }
  }
}

// Nothing is written that would not be read back: a file over the limit is refused and the
// old file stays.
TEST_F(BadFileTest, WritesOverTheLimitAreRefused) {
  utils::saveData({{"small", true}}, "f");
  const std::string before = *read("f");
  // Starts as a success, so the test also fails if the callback is never called.
  utils::SaveResult result{true, {}};
  // The blob alone has as many bytes as the limit; the braces, quotes and member name around it
  // push the file over.
  utils::saveData({{"blob", std::string(engine::kDataFileLimit, 'a')}}, "f", false, false,
                  [&](const utils::SaveResult& r) { result = r; });
  EXPECT_FALSE(result.success);
  EXPECT_NE(result.message.find("over the limit"), std::string::npos) << result.message;
  EXPECT_EQ(read("f"), before);
  // The refused write may leave neither a temporary file nor a copy set aside.
  EXPECT_EQ(files(), std::vector<std::string>{"f"});
}

// Records that pass the check but are not a usable saved game.
TEST_F(BadFileTest, SavedGameRecordsWithoutAGame) {
  // Three kinds of failure: a payload that is no object, an object without boardData, and
  // boardData that is neither an object nor an array.
  const char* payloads[] = {
      "5", "\"classic\"", "[1, 2, 3]", "null", "{}",
      R"({"mode": "classic", "level": 2})",
      R"({"mode": "classic", "boardData": 5})",
      R"({"mode": "classic", "boardData": "1,2,3"})",
      R"({"mode": "classic", "boardData": null})",
  };
  for (const char* payload : payloads) {
    SCOPED_TRACE(payload);
    write("classic.save", envelopeOf(payload));
    GameDataManager store;
    auto result = store.getData("classic");
    // The check is right, so the store hands the record over as unmodified. Turning it down is
    // left to readSavedGame, and callers must test its result before using the game.
    EXPECT_FALSE(result.modified);
    ASSERT_TRUE(result.record);
    EXPECT_FALSE(readSavedGame(*result.record));
  }
}

TEST_F(BadFileTest, SavedGameMembersOfTheWrongKindReadAsTheirDefaults) {
  const json defaults = {{"level", 1}, {"score", 0}, {"progress", 1.0}, {"color", "r"}, {"slowTime", 0}};
  // Each row tries another kind of bad value on all five members: wrong types, values out of
  // range, numbers too large, fractions where whole numbers belong, and null or containers. One
  // bad member does not reject the record; it falls back to its default.
  const char* members[] = {
      R"({"level": "3", "score": "100", "progress": "half", "color": 1, "slowTime": true})",
      R"({"level": 0, "score": -5, "progress": 1.5, "color": "x", "slowTime": -1})",
      R"({"level": 1e300, "score": 1e300, "progress": -0.1, "color": "red", "slowTime": 99999999999})",
      R"({"level": 2.5, "score": 10.5, "progress": null, "color": "", "slowTime": [3]})",
      R"({"level": {}, "score": [], "progress": {}, "color": null, "slowTime": {}})",
  };
  for (const char* text : members) {
    SCOPED_TRACE(text);
    json record = json::parse(text);
    // Without boardData the record would be refused as a whole, and the member defaults would
    // never be reached.
    record["boardData"] = json::object();
    auto game = readSavedGame(record);
    ASSERT_TRUE(game);
    EXPECT_EQ(game->level, 1);
    EXPECT_EQ(game->score, 0);
    EXPECT_EQ(game->progress, 1.0);
    EXPECT_EQ(game->color, "r");
    EXPECT_EQ(game->slowTime, 0);
  }
  // Every value here differs from its default, so a reader that always answered with defaults
  // would fail. The empty array also shows that a board without blocks is accepted.
  auto good = readSavedGame(json::parse(
      R"({"mode": "super", "level": 4, "score": 2310, "progress": 0.25, "color": "o", "slowTime": 12, "boardData": []})"));
  ASSERT_TRUE(good);
  EXPECT_EQ(good->mode, "super");
  EXPECT_EQ(good->level, 4);
  EXPECT_EQ(good->score, 2310);
  EXPECT_EQ(good->progress, 0.25);
  EXPECT_EQ(good->color, "o");
  EXPECT_EQ(good->slowTime, 12);
}

TEST_F(BadFileTest, BoardDataAsArrayOrObjectGivesTheSameBoard) {
  // The array is indexed as if the grid had 3 columns: keys are never used to place cells.
  const std::string asArray = R"({"mode": "classic", "boardData": [null,
      {"color": "r", "row": 1, "column": 1},
      {"color": "x", "row": 1, "column": 2, "isBlocked": 1}, null,
      {"color": "b", "row": 2, "column": 1, "bonus": 6}]})";
  // The keys differ from the array's positions: the block in row 2, column 1 is at index 4 there,
  // (2 - 1) * 3 + 1, and under "8" here, (2 - 1) * 7 + 1. The result agrees because row and column
  // place the block.
  const std::string asObject = R"({"mode": "classic", "boardData": {
      "8": {"color": "b", "row": 2, "column": 1, "bonus": 6},
      "1": {"color": "r", "row": 1, "column": 1},
      "2": {"color": "x", "row": 1, "column": 2, "isBlocked": 1}}})";
  std::vector<json> boards;
  for (const auto& payload : {asArray, asObject}) {
    write("classic.save", envelopeOf(payload));
    GameDataManager store;
    auto game = readSavedGame(*store.getData("classic").record);
    ASSERT_TRUE(game);
    ColorBoard board(7, 10);
    // restoreBoard returns the number of blocks placed, so the two null entries of the array are
    // passed over without being counted.
    EXPECT_EQ(game->restoreBoard(board), 3);
    boards.push_back(board.getData());
  }
  EXPECT_EQ(boards[0], boards[1]);
  // Comparing the boards with each other would not notice both being wrong alike, so the result is
  // also held against fixed data. The board writes its own keys for 7 columns, which is why index
  // 4 comes back as "8".
  EXPECT_EQ(boards[0], json::parse(R"({
      "1": {"color": "r", "row": 1, "column": 1},
      "2": {"color": "x", "row": 1, "column": 2, "isBlocked": 1},
      "8": {"color": "b", "row": 2, "column": 1, "bonus": 6}})"));
}

TEST_F(BadFileTest, BoardEntriesOutOfRangeOrOfTheWrongTypeAreSkipped) {
  // One good entry among ten bad ones. Entry 7 has a usable cell and color, but its bonus is out
  // of range, and that drops the whole block and not just the bonus.
  write("frozen.save", envelopeOf(R"({"mode": "frozen", "boardData": {
      "1": {"color": "r", "row": 1, "column": 1},
      "2": {"color": "g", "row": 1, "column": 99},
      "3": {"color": "g", "row": -4, "column": 3},
      "4": {"color": "q", "row": 1, "column": 4},
      "5": {"color": "b", "row": "1", "column": 5},
      "6": {"color": "o", "row": 1e308, "column": 6},
      "7": {"color": "p", "row": 1, "column": 7, "bonus": -99999999999999999999},
      "8": 0, "9": null, "10": [1], "11": "r"}})"));
  GameDataManager store;
  auto game = readSavedGame(*store.getData("frozen").record);
  ASSERT_TRUE(game);
  ColorBoard board(7, 10);
  // A bad entry costs only itself: the rest of the board is still restored, and the count tells
  // how many blocks made it.
  EXPECT_EQ(game->restoreBoard(board), 1);
  EXPECT_EQ(board.getData(), json::parse(R"({"1": {"color": "r", "row": 1, "column": 1}})"));
}

TEST_F(BadFileTest, SettingsAndMarkerThatAreNotJsonObjects) {
  // "1234" and "[true, false]" parse as JSON but are no objects, and they end in the defaults like
  // text that does not parse. "nul" is the one text short enough to fall under the 3-byte rule.
  for (const char* text : {"not json", "[true, false]", "\"music\"", "1234", "{\"music\": \xff}", "nul"}) {
    SCOPED_TRACE(text);
    write("setting", text);
    write(".play.cnt", text);
    SettingManager settings;
    settings.initPlay();
    EXPECT_TRUE(settings.checkFirstRun());
    EXPECT_EQ(json::parse(*read(".play.cnt")), json({{"run", true}})) << "the marker is written again";
    settings.loadSetting();
    if (std::string(text).size() <= 3) {
      EXPECT_EQ(settings.settings(), json::object()) << "3 bytes or fewer read as an empty map";
    } else {
      EXPECT_EQ(settings.settings(), json({{"music", true}, {"sound", true}}));
    }
    // loadSetting writes back what it settled on, so the next start finds valid JSON and not the
    // bad text again.
    EXPECT_EQ(json::parse(*read("setting")), settings.settings());
  }
}

}  // namespace
}  // namespace tintara
