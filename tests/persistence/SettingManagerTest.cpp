/*
 * Checks how SettingManager remembers the first start and the settings from one run to the next,
 * using files in the test's documents folder. A new manager acts as a new run: it loads from disk,
 * after which get, set and getFlag work on a JSON object in memory. That object reaches the file
 * on loading, on save, or on a set that asks for it, so the tests compare memory and file
 * separately.
 */
#include "persistence/SettingManager.h"

#include <gtest/gtest.h>

#include "persistence/PersistenceFixture.h"

namespace tintara {
namespace {

using nlohmann::json;

using SettingManagerTest = test::DocumentsTest;

// The marker decides the answer: once .play.cnt holds run as true, initPlay leaves its text alone
// and checkFirstRun answers false.
TEST_F(SettingManagerTest, FirstRunWritesTheMarkerAndASecondRunLeavesIt) {
  {
    SettingManager first;
    first.initPlay();
    EXPECT_TRUE(first.checkFirstRun());
    ASSERT_TRUE(read(".play.cnt"));
    EXPECT_EQ(json::parse(*read(".play.cnt")), json({{"run", true}}));
  }
  // Mark the file so a rewrite would show.
  write(".play.cnt", R"({"run": true, "by": "hand"})");
  SettingManager second;
  second.initPlay();
  EXPECT_FALSE(second.checkFirstRun());
  EXPECT_EQ(*read(".play.cnt"), R"({"run": true, "by": "hand"})");
}

TEST_F(SettingManagerTest, MarkerWithoutRunCountsAsAFirstRun) {
  // The key is missing, false and null in turn. None of these counts as an earlier start, so each
  // text is replaced by the normal marker.
  for (const char* text : {R"({"runs": 1})", R"({"run": false})", R"({"run": null})"}) {
    SCOPED_TRACE(text);
    write(".play.cnt", text);
    SettingManager settings;
    settings.initPlay();
    EXPECT_TRUE(settings.checkFirstRun());
    EXPECT_EQ(json::parse(*read(".play.cnt")), json({{"run", true}}));
  }
}

TEST_F(SettingManagerTest, LoadSettingKeepsTheFileAndWritesItBack) {
  SettingManager missing;
  missing.loadSetting();
  EXPECT_EQ(missing.settings(), json::object());
  EXPECT_EQ(json::parse(*read("setting")), json::object()) << "written back at once";

  write("setting", R"({"music": false, "sound": true, "hideBonusHelp_g": true})");
  SettingManager stored;
  stored.loadSetting();
  EXPECT_FALSE(stored.getFlag("music", true));
  EXPECT_TRUE(stored.getFlag("hideBonusHelp_g", false));
  EXPECT_FALSE(stored.getFlag("hideBonusHelp_r", false));
  EXPECT_EQ(json::parse(*read("setting")), stored.settings());

  // Text that is not JSON brings back defaults with music and sound on, unlike a missing file,
  // which gives an empty object.
  write("setting", "{music: off}");
  SettingManager broken;
  broken.loadSetting();
  EXPECT_EQ(broken.settings(), json({{"music", true}, {"sound", true}}));
  EXPECT_EQ(json::parse(*read("setting")), broken.settings());
}

TEST_F(SettingManagerTest, GetKeepsATrueDefaultInMemoryOnly) {
  SettingManager settings;
  settings.loadSetting();
  EXPECT_EQ(settings.get("sound", true), true);
  EXPECT_EQ(settings.settings(), json({{"sound", true}}));
  EXPECT_EQ(json::parse(*read("setting")), json::object()) << "not written by get";
  settings.save();
  EXPECT_EQ(json::parse(*read("setting")), json({{"sound", true}}));

  // False and absent defaults are not stored.
  EXPECT_EQ(settings.get("hideBonusHelp_r", false), false);
  EXPECT_EQ(settings.get("nothing"), nullptr);
  EXPECT_EQ(settings.settings(), json({{"sound", true}}));
  // A stored value wins over the default.
  settings.set("music", false);
  EXPECT_EQ(settings.get("music", true), false);
}

TEST_F(SettingManagerTest, SetWritesOnlyWhenAsked) {
  SettingManager settings;
  settings.loadSetting();
  settings.set("music", false);
  EXPECT_EQ(json::parse(*read("setting")), json::object());
  // Asking to write saves the whole object, so the music value set earlier in memory goes out with
  // the new flag.
  settings.set("hideBonusHelp_p", true, true);
  EXPECT_EQ(json::parse(*read("setting")), json({{"music", false}, {"hideBonusHelp_p", true}}));

  SettingManager nextRun;
  nextRun.loadSetting();
  EXPECT_FALSE(nextRun.getFlag("music", true));
  EXPECT_TRUE(nextRun.getFlag("hideBonusHelp_p", false));
}

TEST_F(SettingManagerTest, StoredNullIsAnAbsentKey) {
  write("setting", R"({"sound": null, "hideBonusHelp_b": null})");
  SettingManager settings;
  settings.loadSetting();
  EXPECT_EQ(settings.get("sound", true), true);
  EXPECT_EQ(settings.get("hideBonusHelp_b", false), false);
  EXPECT_EQ(settings.settings()["sound"], true) << "a true default is kept in memory";
}

TEST_F(SettingManagerTest, FlagOfTheWrongTypeReadsAsTheDefault) {
  write("setting", R"({"music": "yes", "sound": 0})");
  SettingManager settings;
  settings.loadSetting();
  // A string is not a boolean, so the caller's default of true comes back instead of an error.
  EXPECT_TRUE(settings.getFlag("music", true));
  EXPECT_FALSE(settings.getFlag("sound", false));
}

}  // namespace
}  // namespace tintara
