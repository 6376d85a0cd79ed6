#pragma once
// System services: platform information, file paths in the resource and
// documents directories, opening a link, exit and the status bar.
//
// A file name that comes from outside (a save name, a layout name) never
// leaves its base directory: absolute names and ".." are refused.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class BaseDir { Resource, Documents };

struct SystemOptions {
  std::filesystem::path resourceDirectory;                  // empty: the current directory
  std::optional<std::filesystem::path> documentsDirectory;  // --data-dir; else the preference path
  std::string platformName;                                 // empty: SDL's name ("Linux")
  std::string environment = "device";
  std::string targetStore = "none";
  std::string organisation = "Quillon";  // preference path: <data>/<organisation>/<application>/
  std::string application = "Tintara";
  // Program that opens a link on the desktop, found on PATH.
  std::string urlOpener = "xdg-open";
  // When set, links go here instead of to urlOpener (headless runs and tests).
  std::function<bool(const std::string& url)> urlHandler;
};

class System {
 public:
  explicit System(SystemOptions options = {});

  const std::string& platformName() const { return platformName_; }
  const std::string& environment() const { return options_.environment; }
  const std::string& targetStore() const { return options_.targetStore; }
  // "platformName", "environment", "targetAppStore", "textureMemoryUsed";
  // absent for any other key.
  std::optional<std::string> getInfo(std::string_view key) const;

  const std::filesystem::path& resourceDirectory() const { return resources_; }
  // Created when missing once the System is made.
  const std::filesystem::path& documentsDirectory() const { return documents_; }
  // Why files cannot be kept in the documents directory (it could not be made, is no
  // folder, or may not be written); empty when it is usable.
  const std::string& documentsProblem() const { return documentsProblem_; }
  // The file's path in the base directory; absent for a name that is empty,
  // absolute or climbs out with "..". The file need not exist.
  std::optional<std::filesystem::path> pathForFile(std::string_view name, BaseDir base = BaseDir::Resource) const;

  // Bytes of texture memory in use, as the renderer reports it (0 without).
  void setTextureMemoryProvider(std::function<std::size_t()> provider);
  std::size_t textureMemoryUsed() const;

  // Only http, https and market links are opened (market links go to the
  // store's web page on the desktop). False when refused or not started.
  bool openURL(const std::string& url);
  const std::vector<std::string>& openedURLs() const { return opened_; }

  void requestExit(int status = 0);
  bool exitRequested() const { return exitRequested_; }
  int exitStatus() const { return exitStatus_; }

  // Nothing to hide on the desktop; remembered for tests.
  void hideStatusBar() { statusBarHidden_ = true; }
  bool statusBarHidden() const { return statusBarHidden_; }

 private:
  SystemOptions options_;
  std::string platformName_;
  std::filesystem::path resources_;
  std::filesystem::path documents_;
  std::string documentsProblem_;
  std::function<std::size_t()> textureMemory_;
  std::vector<std::string> opened_;
  bool exitRequested_ = false;
  int exitStatus_ = 0;
  bool statusBarHidden_ = false;
};

// True for a relative name without "..", usable under a base directory.
bool isSafeRelativeName(std::string_view name);
// The link as the desktop opens it, or absent when it is not accepted.
std::optional<std::string> desktopURL(std::string_view url);

}  // namespace engine
