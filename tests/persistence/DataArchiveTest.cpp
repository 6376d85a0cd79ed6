// Moving a player's data: an export imported into an empty folder gives the
// same files; an archive with any bad member imports nothing.
#include <gtest/gtest.h>

#include "PersistenceFixture.h"
#include "base/JsonText.h"
#include "persistence/DataArchive.h"
#include "persistence/ReplayStore.h"
#include "persistence/Statistics.h"

namespace tintara {
namespace {

// The tests depend on fill() producing exactly six data files, and on dataContents() to compare
// them byte by byte before and after an import.
class DataArchiveTest : public test::DocumentsTest {
 protected:
  // A folder as the game leaves it: a saved game, settings, scores, statistics, two replays.
  void fill() {
    utils::saveData({{"mode", "super"}, {"level", 2}, {"score", 40}, {"progress", 0.25}, {"color", "g"},
                     {"slowTime", 0}, {"boardData", nlohmann::json::object()}},
                    "super.save", true);
    utils::saveData({{"sound", true}, {"music", false}}, "setting");
    utils::saveData({{"classic", {120, 80}}}, "highScore.inf", true);
    Statistics s;
    s.addGame(model::Mode::Classic, 120, 60000, {});
    s.save();
    model::Replay r;
    r.mode = model::Mode::Classic;
    r.end = 100;
    r.played = "2027-01-02T12:00:00Z";
    replays::save(r);
    // Only the seed differs from the replay just saved, yet it must become a file of its own; the
    // count of six relies on that.
    r.seed = 2;
    replays::save(r);
    // A file the game does not own, there to show that neither dataFiles() nor the export picks it
    // up.
    write("notes.txt", "not the game's");
  }

  std::map<std::string, std::string> dataContents() {
    std::map<std::string, std::string> out;
    // read is dereferenced unchecked, so each name that dataFiles() lists must exist in the
    // fixture's folder.
    for (const auto& name : archive::dataFiles()) out[name] = *read(name);
    return out;
  }
};

TEST_F(DataArchiveTest, AnExportImportedIntoAnEmptyFolderGivesTheSameFiles) {
  fill();
  const auto before = dataContents();
  // Six files: the saved game, settings, high scores, statistics and two replays. The notes are
  // not among them.
  ASSERT_EQ(before.size(), 6u);
  const std::string text = archive::exportText();
  EXPECT_EQ(decodeJson(text)->at("files").size(), 6u) << "only the game's data files";

  const auto other = dir / "other";
  std::filesystem::create_directory(other);
  // From here on the game's functions work in the empty folder. It has to follow exportText, which
  // needs the filled one.
  utils::setDocumentsDirectory(other);
  const archive::Imported imported = archive::importText(text);
  ASSERT_TRUE(imported.ok) << imported.reason;
  EXPECT_EQ(imported.files, 6);
  EXPECT_TRUE(imported.backup.empty()) << "nothing was there to replace";
  std::map<std::string, std::string> after;
  for (const auto& name : archive::dataFiles()) {
    // Opened by full path and in binary mode, so that the bytes compared are those in the new
    // folder.
    std::ifstream in(other / name, std::ios::binary);
    after[name] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  EXPECT_EQ(after, before);
}

TEST_F(DataArchiveTest, ABadMemberImportsNothingAndLeavesTheFolderAsItWas) {
  fill();
  // The archive is taken before the folder changes below. Otherwise an import that wrongly went
  // through could put back the same content and stay unnoticed.
  const nlohmann::json good = *decodeJson(archive::exportText());
  // The folder now holds other data, which a failed import must leave alone.
  utils::saveData({{"sound", false}}, "setting");
  replays::save(model::Replay{});
  const auto before = files();
  const auto beforeData = dataContents();

  // Copies the good archive and replaces or adds a single member, so a refusal can only come from
  // that member.
  auto member = [&](const std::string& name, nlohmann::json value) {
    nlohmann::json a = good;
    a["files"][name] = std::move(value);
    return encodeJson(a);
  };
  std::string edited = good["files"]["highScore.inf"];
  // The protected text changes while its check is not renewed, so the member still parses but no
  // longer matches.
  edited.replace(edited.find("120"), 3, "999");
  // says is a part of the reason that must be reported, which proves that the import failed for
  // the intended cause. The size row holds 1,048,577 spaces, one byte more than 1 MB.
  struct Case {
    const char* name;
    std::string text;
    const char* says;
  } cases[] = {
      {"an edited member", member("highScore.inf", edited), "member highScore.inf: edited"},
      {"a replay that is not one", member("replay-9.replay", good["files"]["super.save"]), "member replay-9.replay: not a replay"},
      {"an unknown name", member("../escape", "{}"), "not a data file of the game"},
      {"a member not text", member("setting", 5), "member setting: not text"},
      {"settings not JSON", member("setting", "{"), "member setting: not JSON"},
      {"a member over 1 MB", member("setting", std::string((1 << 20) + 1, ' ')), "over 1 MB"},
      {"cut short", encodeJson(good).substr(0, 200), "not an archive"},
      {"another format", [&] { nlohmann::json a = good; a["archive"] = 2; return encodeJson(a); }(), "format"},
  };
  // The folder is compared after every case, names and contents both, so an import that wrote some
  // good members before meeting the bad one would be caught.
  for (const auto& c : cases) {
    const archive::Imported imported = archive::importText(c.text);
    EXPECT_FALSE(imported.ok) << c.name;
    EXPECT_NE(imported.reason.find(c.says), std::string::npos) << c.name << ": " << imported.reason;
    EXPECT_EQ(files(), before) << c.name;
    EXPECT_EQ(dataContents(), beforeData) << c.name;
  }

  // The good archive replaces the lot, the replaced files kept in a backup.
  const archive::Imported imported = archive::importText(encodeJson(good));
  ASSERT_TRUE(imported.ok) << imported.reason;
  ASSERT_FALSE(imported.backup.empty());
  // Everything the folder held before must be in the backup unchanged, including the replay that
  // the archive does not have.
  for (const auto& [name, text] : beforeData) {
    std::ifstream in(imported.backup / name, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text) << name;
  }
  // An import replaces the set of data files and does not merge into it, so the count has to equal
  // the archive's.
  EXPECT_EQ(dataContents().size(), good["files"].size()) << "the replay the archive lacks is gone";
  EXPECT_EQ(*read("setting"), good["files"]["setting"].get<std::string>());
}

}  // namespace
}  // namespace tintara
