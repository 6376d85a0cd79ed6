/*
 * Checks how the program meets the operating system: where its files lie, which links it hands to
 * the desktop, what it reports about itself and how it reads JSON files. Most tests fill in a
 * SystemOptions, build a System from it and question that object; the options point its
 * directories into a TempDir, so the user's own files are left alone. The decodeFile tests write
 * small files first and compare both the value and the log text, which logged captures from
 * stderr. One test changes environment variables and puts them back before it checks anything.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/system/Json.h"
#include "engine/system/System.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

// A private folder per test, removed afterwards.
struct TempDir {
  fs::path path;
  TempDir() {
    static int n = 0;
    // The process id keeps test processes running side by side apart, and the counter separates
    // several folders within one process.
    path = fs::temp_directory_path() / ("tintara-system-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
    fs::create_directories(path);
  }
  ~TempDir() {
    std::error_code ec;
    // The error_code form does not throw on a file system error. An exception leaving a destructor
    // would end the whole test program, so a folder that cannot be removed is simply left behind.
    fs::remove_all(path, ec);
  }
};

// The stream is a temporary, closed at the end of the statement, so the text is on disk before the
// next line reads it. The parent folder must exist already, as opening a stream creates none.
void writeFile(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Runs fn with the log on and returns what it wrote.
template <typename Fn>
std::string logged(Fn fn) {
  // The log is on only while fn runs, and is off afterwards whatever it was before. Calls must not
  // be nested, because GoogleTest allows one stderr capture at a time. What fn returns is dropped,
  // so callers pass results out through captured variables.
  setLogEnabled(true);
  testing::internal::CaptureStderr();
  fn();
  std::string out = testing::internal::GetCapturedStderr();
  setLogEnabled(false);
  return out;
}

}  // namespace

TEST(SystemTest, PathsLieInTheResourceAndOverriddenDocumentsDirectories) {
  TempDir tmp;
  SystemOptions options;
  options.resourceDirectory = tmp.path / "res";
  options.documentsDirectory = tmp.path / "data" / "nested";  // missing: created
  System system(options);
  EXPECT_TRUE(fs::is_directory(tmp.path / "data" / "nested"));
  EXPECT_EQ(system.documentsDirectory(), tmp.path / "data" / "nested");
  EXPECT_EQ(system.pathForFile("classic.save", BaseDir::Documents), tmp.path / "data" / "nested" / "classic.save");
  // Without a base directory the name is looked up among the resources. No file is needed there:
  // the path is only put together.
  EXPECT_EQ(system.pathForFile("sfx/shot.ogg"), tmp.path / "res" / "sfx" / "shot.ogg");
  EXPECT_EQ(system.pathForFile(".play.cnt", BaseDir::Documents), tmp.path / "data" / "nested" / ".play.cnt");
}

TEST(SystemTest, DocumentsDefaultToThePreferencePath) {
  System system;
  const fs::path docs = system.documentsDirectory();
  EXPECT_TRUE(fs::is_directory(docs));
  // The documents path ends in a separator, so the first parent_path only strips that and still
  // names the innermost folder; the second one goes up a level.
  EXPECT_EQ(docs.parent_path().filename(), "Tintara");
  EXPECT_EQ(docs.parent_path().parent_path().filename(), "Quillon");
  // ctest gives every test process a private data home.
  if (const char* home = std::getenv("XDG_DATA_HOME"); home && *home) {
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // path begins with the data home.
    EXPECT_EQ(docs.string().rfind(fs::path(home).string(), 0), 0u) << docs;
  }
  EXPECT_EQ(system.resourceDirectory(), fs::current_path());
}

TEST(SystemTest, EmptyDataHomeCountsAsUnset) {
  const char* old = std::getenv("XDG_DATA_HOME");
  // Copied into a string because the pointer from getenv may no longer be valid once setenv
  // changes the variable. Afterwards the pointer serves only to tell unset from set.
  const std::string saved = old ? old : "";
  TempDir home;
  const char* oldHome = std::getenv("HOME");
  const std::string savedHome = oldHome ? oldHome : "";
  ::setenv("XDG_DATA_HOME", "", 1);
  ::setenv("HOME", home.path.c_str(), 1);
  // The folder is worked out while both variables are changed, and the path is kept as a copy
  // since the System is gone after this line.
  const fs::path docs = System().documentsDirectory();
  if (oldHome) {
    ::setenv("HOME", savedHome.c_str(), 1);
  } else {
    ::unsetenv("HOME");
  }
  // A variable that was unset must be unset again; setting it to an empty string would leave a
  // different environment for the tests that follow.
  if (old) {
    ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
  } else {
    ::unsetenv("XDG_DATA_HOME");
  }
  EXPECT_EQ(docs, home.path / ".local" / "share" / "Quillon" / "Tintara" / "");
  EXPECT_TRUE(fs::is_directory(docs));
}

TEST(SystemTest, NamesThatLeaveTheirDirectoryAreRefused) {
  TempDir tmp;
  SystemOptions options;
  options.resourceDirectory = tmp.path;
  options.documentsDirectory = tmp.path;
  System system(options);
  // Names such as "gfx/.." never climb above the directory but end at the directory itself, which
  // is no file in it, so they are refused as well. The last name is built with its length, or the
  // string would stop at the zero byte and become a plain "a".
  const std::vector<std::string> refused = {"",         "/etc/passwd", "..",      "../classic.save", "a/../../x",
                                            "gfx/..",   "//x",         "a/b/../..", std::string("a\0b", 3)};
  for (const auto& name : refused) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(isSafeRelativeName(name));
    EXPECT_FALSE(system.pathForFile(name, BaseDir::Resource));
    EXPECT_FALSE(system.pathForFile(name, BaseDir::Documents));
  }
  // Two dots are refused only as a whole path component. Inside a longer name, as in "a..b" or
  // "..hidden", they are ordinary characters.
  for (const std::string name : {"setting", "./setting", "a..b", "..hidden", "ZephraGUI/iPhone4.resolution"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(isSafeRelativeName(name));
    EXPECT_TRUE(system.pathForFile(name, BaseDir::Documents));
  }
}

TEST(SystemTest, ReportsPlatformEnvironmentStoreAndTextureMemory) {
  System system;
  EXPECT_EQ(system.platformName(), "Linux");
  EXPECT_EQ(system.environment(), "device");
  EXPECT_EQ(system.targetStore(), "none");
  EXPECT_EQ(system.getInfo("textureMemoryUsed"), "0");
  std::size_t bytes = 4096;
  system.setTextureMemoryProvider([&] { return bytes; });
  // Changed after the provider was set: the figure must be fetched at each question, so 8192 is
  // expected and not the 4096 of the moment it was registered.
  bytes = 8192;
  EXPECT_EQ(system.textureMemoryUsed(), 8192u);
  EXPECT_EQ(system.getInfo("textureMemoryUsed"), "8192");
  EXPECT_EQ(system.getInfo("platformName"), "Linux");
  EXPECT_EQ(system.getInfo("environment"), "device");
  EXPECT_EQ(system.getInfo("targetAppStore"), "none");
  EXPECT_FALSE(system.getInfo("deviceID"));

  SystemOptions options;
  options.platformName = "Android";
  options.targetStore = "google";
  System android(options);
  EXPECT_EQ(android.platformName(), "Android");
  EXPECT_EQ(android.getInfo("targetAppStore"), "google");
}

TEST(SystemTest, OnlyWebAndStoreLinksAreOpened) {
  struct Case {
    std::string url;
    std::optional<std::string> opened;
  };
  const std::vector<Case> cases = {
      {"https://example.org/page?a=1&b=2", "https://example.org/page?a=1&b=2"},
      {"HTTP://example.org", "HTTP://example.org"},
      {"market://details?id=com.quillon.tintara", "https://play.google.com/store/apps/details?id=com.quillon.tintara"},
      {"file:///etc/passwd", std::nullopt},
      {"javascript:alert(1)", std::nullopt},
      {"--help", std::nullopt},
      {"https://", std::nullopt},
      {"market://", std::nullopt},
      {"https://example.org/a b", std::nullopt},
      {"https://example.org/\n--x", std::nullopt},
      {"", std::nullopt},
  };
  std::vector<std::string> handed;
  SystemOptions options;
  // With a handler set, links end up in this list instead of starting a program, and the handler's
  // answer becomes the result of openURL.
  options.urlHandler = [&](const std::string& url) {
    handed.push_back(url);
    return true;
  };
  System system(options);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(desktopURL(c.url), c.opened);
    handed.clear();
    EXPECT_EQ(system.openURL(c.url), c.opened.has_value());
    // An accepted link is handed over exactly once and in its desktop form, so a market link
    // arrives as the store's web address. A refused one never reaches the handler.
    EXPECT_EQ(handed, c.opened ? std::vector<std::string>{*c.opened} : std::vector<std::string>{});
  }
  // This list grows over the whole loop, unlike handed. Three rows have an address to open, and
  // the direct calls to desktopURL add nothing to it.
  EXPECT_EQ(system.openedURLs().size(), 3u);
}

TEST(SystemTest, OpenURLStartsTheOpenerAndFailsWhenItIsMissing) {
  SystemOptions options;
  options.urlOpener = "true";  // found on PATH, does nothing
  EXPECT_TRUE(System(options).openURL("https://example.org"));
  options.urlOpener = "tintara-no-such-opener";
  System missing(options);
  EXPECT_FALSE(missing.openURL("https://example.org"));
  // A link whose opener could not be started is not recorded as opened.
  EXPECT_TRUE(missing.openedURLs().empty());

  // A handler that fails is a failure too.
  options.urlHandler = [](const std::string&) { return false; };
  EXPECT_FALSE(System(options).openURL("https://example.org"));
}

TEST(SystemTest, ExitKeepsTheFirstStatusAndStatusBarHides) {
  System system;
  EXPECT_FALSE(system.exitRequested());
  system.requestExit(3);
  // A later request must not turn a failure into success: 3 stays although 0 comes after it.
  system.requestExit(0);
  EXPECT_TRUE(system.exitRequested());
  EXPECT_EQ(system.exitStatus(), 3);
  EXPECT_FALSE(system.statusBarHidden());
  system.hideStatusBar();
  EXPECT_TRUE(system.statusBarHidden());
}

TEST(DecodeFileTest, ReadsJsonOrSaysWhyNot) {
  TempDir tmp;
  writeFile(tmp.path / "good.json", R"({"sound": true, "list": [1, 2]})");
  writeFile(tmp.path / "empty.json", "");
  writeFile(tmp.path / "blank.json", " \n\t");
  writeFile(tmp.path / "broken.json", R"({"sound": tru)");
  fs::create_directories(tmp.path / "folder.json");
  // The log text doubles as the key that selects the comparison below. Each branch compares the
  // entire output, so an extra line fails as much as a missing one. A folder gets two lines, the
  // usual "Can not find" and then the reason.
  struct Case {
    const char* name;
    bool decoded;
    std::string log;  // the line written, without its path
  };
  const std::vector<Case> cases = {
      {"good.json", true, ""},
      {"missing.json", false, "Can not find "},
      {"folder.json", false, "not regular"},
      {"empty.json", false, " don't have data"},
      {"blank.json", false, " don't have data"},
      {"broken.json", false, " don't have data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = tmp.path / c.name;
    std::optional<Json> value;
    const std::string out = logged([&] { value = decodeFile(path); });
    EXPECT_EQ(value.has_value(), c.decoded);
    if (c.log == "Can not find ") {
      EXPECT_EQ(out, "Can not find " + path.string() + "\n");
    } else if (c.log == "not regular") {
      EXPECT_EQ(out, "Can not find " + path.string() + "\nSystem: " + path.string() +
                         ": not a regular file (a directory)\n");
    } else if (c.log == " don't have data") {
      EXPECT_EQ(out, path.string() + " don't have data\n");
    }
    if (c.decoded) {
      EXPECT_TRUE(out.empty()) << out;
      EXPECT_EQ((*value)["list"][1], 2);
    }
  }
}

TEST(DecodeFileTest, ResolvesNamesInTheirBaseDirectory) {
  TempDir tmp;
  fs::create_directories(tmp.path / "res" / "ZephraGUI");
  fs::create_directories(tmp.path / "docs");
  writeFile(tmp.path / "res" / "ZephraGUI" / "menu.gui", R"({"name": "menu"})");
  writeFile(tmp.path / "docs" / "setting", R"({"music": false})");
  writeFile(tmp.path / "secret.json", R"({"x": 1})");
  SystemOptions options;
  options.resourceDirectory = tmp.path / "res";
  options.documentsDirectory = tmp.path / "docs";
  System system(options);

  EXPECT_EQ(decodeFile(system, "ZephraGUI/menu.gui")->at("name"), "menu");
  EXPECT_EQ(decodeFile(system, "setting", BaseDir::Documents)->at("music"), false);
  // The same name exists only among the documents, so this shows that a lookup does not fall back
  // from one base directory to the other.
  EXPECT_FALSE(decodeFile(system, "setting", BaseDir::Resource));
  // A name climbing out of its directory finds nothing, whatever lies there.
  const std::string out = logged([&] { EXPECT_FALSE(decodeFile(system, "../secret.json", BaseDir::Documents)); });
  EXPECT_NE(out.find("Can not find ../secret.json"), std::string::npos) << out;
}

TEST(SystemTest, AnUnusableDocumentsFolderIsNamedWithItsReason) {
  TempDir tmp;
  writeFile(tmp.path / "file", "x");
  fs::create_directories(tmp.path / "locked");
  // Read and search rights without write: the folder can be found and entered, but no file can be
  // made in it.
  fs::permissions(tmp.path / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  // Permissions bind no one running as root.
  const bool lockedBinds = ::geteuid() != 0;
  struct Case {
    fs::path documents;
    std::string problem;
  };
  // The constructor does not throw for an unusable folder; it keeps the reason, and an empty text
  // means the folder can be used. A plain file in the way gives the same reason whether it is the
  // folder itself or one of its parents.
  const std::vector<Case> cases = {
      {tmp.path / "new" / "folder", ""},
      {tmp.path / "file", "cannot create it: Not a directory"},
      {tmp.path / "file" / "below", "cannot create it: Not a directory"},
      {tmp.path / "locked", lockedBinds ? "cannot write in it: Permission denied" : ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.documents.string());
    SystemOptions options;
    options.documentsDirectory = c.documents;
    System system(options);
    EXPECT_EQ(system.documentsProblem(), c.problem);
  }
  // Gives the owner full rights again before the destructor of tmp removes the tree.
  fs::permissions(tmp.path / "locked", fs::perms::owner_all);
}
