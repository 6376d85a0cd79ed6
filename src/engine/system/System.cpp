#include "engine/system/System.h"

#include <SDL.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>

#include "engine/Log.h"
#ifdef __EMSCRIPTEN__
#include "engine/web/Browser.h"
#endif

extern char** environ;

namespace engine {
namespace fs = std::filesystem;

namespace {

fs::path preferencePath(const SystemOptions& options) {
#ifdef __EMSCRIPTEN__
  // The page mounts the browser's lasting store here before the program starts.
  (void)options;
  return fs::path(web::kDocumentsFolder) / "";
#else
  // An empty XDG_DATA_HOME means "unset"; SDL would put the folder under "/".
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  if (xdg && !*xdg && home && *home) {
    return fs::path(home) / ".local" / "share" / options.organisation / options.application / "";
  }
  if (char* pref = SDL_GetPrefPath(options.organisation.c_str(), options.application.c_str())) {
    fs::path path(pref);
    SDL_free(pref);
    return path;
  }
  // Without a home folder SDL has nowhere to put it; keep the data beside us.
  fs::path fallback = fs::current_path() / (options.application + "-data");
  log("System: no preference path (" + std::string(SDL_GetError()) + "), using " + fallback.string());
  return fallback;
#endif
}

bool startsWith(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

#ifdef __EMSCRIPTEN__
// A browser opens links itself, in a new tab.
bool spawnOpener(const std::string&, const std::string& url) { return web::openInNewTab(url); }
#else
// Starts the opener without a shell; a thread reaps it so no zombie stays.
bool spawnOpener(const std::string& program, const std::string& url) {
  std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>(url.c_str()), nullptr};
  // The opener and the browser it starts write their own complaints; they are
  // not the game's, so they go nowhere rather than into the game's stderr.
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, program.c_str(), &quiet, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&quiet);
  if (rc != 0) {
    log("System: cannot start " + program + ": " + std::generic_category().message(rc));
    return false;
  }
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}
#endif

}  // namespace

bool isSafeRelativeName(std::string_view name) {
  if (name.empty() || name.find('\0') != std::string_view::npos) return false;
  const fs::path path{std::string(name)};
  if (path.is_absolute() || path.has_root_name() || path.has_root_directory()) return false;
  for (const auto& part : path) {
    if (part == "..") return false;
  }
  return true;
}

std::optional<std::string> desktopURL(std::string_view url) {
  for (char c : url) {
    // Control characters and spaces have no place in a link we hand on.
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return std::nullopt;
  }
  if (startsWith(url, "http://") || startsWith(url, "https://")) {
    if (url.size() == (startsWith(url, "http://") ? 7u : 8u)) return std::nullopt;
    return std::string(url);
  }
  constexpr std::string_view market = "market://";
  if (startsWith(url, market)) {
    std::string_view rest = url.substr(market.size());
    if (rest.empty()) return std::nullopt;
    // market://details?id=X and market://search?q=X have store web pages.
    return "https://play.google.com/store/apps/" + std::string(rest);
  }
  return std::nullopt;
}

System::System(SystemOptions options) : options_(std::move(options)) {
  platformName_ = options_.platformName.empty() ? std::string(SDL_GetPlatform()) : options_.platformName;
  resources_ = options_.resourceDirectory.empty() ? fs::current_path() : fs::absolute(options_.resourceDirectory);
  documents_ = options_.documentsDirectory ? fs::absolute(*options_.documentsDirectory) : preferencePath(options_);
  std::error_code ec;
  fs::create_directories(documents_, ec);
  if (ec) {
    documentsProblem_ = "cannot create it: " + ec.message();
  } else if (!fs::is_directory(documents_, ec)) {
    documentsProblem_ = "not a folder";
  } else if (::access(documents_.c_str(), W_OK | X_OK) != 0) {
    documentsProblem_ = std::string("cannot write in it: ") + std::strerror(errno);
  }
  if (!documentsProblem_.empty()) log("System: " + documents_.string() + ": " + documentsProblem_);
}

std::optional<std::string> System::getInfo(std::string_view key) const {
  if (key == "platformName") return platformName_;
  if (key == "environment") return options_.environment;
  if (key == "targetAppStore") return options_.targetStore;
  if (key == "textureMemoryUsed") return std::to_string(textureMemoryUsed());
  return std::nullopt;
}

std::optional<fs::path> System::pathForFile(std::string_view name, BaseDir base) const {
  if (!isSafeRelativeName(name)) {
    log("System: refused file name " + std::string(name));
    return std::nullopt;
  }
  const fs::path& dir = base == BaseDir::Documents ? documents_ : resources_;
  return dir / fs::path(std::string(name));
}

void System::setTextureMemoryProvider(std::function<std::size_t()> provider) { textureMemory_ = std::move(provider); }

std::size_t System::textureMemoryUsed() const { return textureMemory_ ? textureMemory_() : 0; }

bool System::openURL(const std::string& url) {
  const auto target = desktopURL(url);
  if (!target) {
    log("System: refused link " + url);
    return false;
  }
  bool ok = options_.urlHandler ? options_.urlHandler(*target) : spawnOpener(options_.urlOpener, *target);
  if (ok) opened_.push_back(*target);
  return ok;
}

void System::requestExit(int status) {
  if (exitRequested_) return;  // the first request decides the status
  exitRequested_ = true;
  exitStatus_ = status;
}

}  // namespace engine
