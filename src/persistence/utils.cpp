#include "persistence/utils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "base/Log.h"
#include "base/Md5.h"
#include "persistence/GameConfig.h"

namespace tintara::utils {
namespace {

const char* const kWarning = "Do not try to modify this data, otherwise it will be discarded by the game!";

std::filesystem::path& documentsStorage() {
  static std::filesystem::path directory;
  return directory;
}

std::function<void()>& documentsChangedHook() {
  static std::function<void()> hook;
  return hook;
}

void documentsChanged() {
  if (documentsChangedHook()) documentsChangedHook()();
}

std::string reasonText(const std::string& what, int error) { return what + ": " + std::strerror(error); }

// Writes all of `text` to `fd`, resuming after interrupts and short writes.
bool writeAll(int fd, const std::string& text) {
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = EIO;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

// Replaces `target` with `content`: a temporary file in the same folder, flushed to the
// disk, then renamed over the old file, so the old file survives any failure before the
// rename and a reader never sees half a file.
SaveResult replaceFile(const std::filesystem::path& target, const std::string& content) {
  std::string tempName = ".";
  tempName += target.filename().string();
  tempName += ".XXXXXX";
  std::string pattern = (target.parent_path() / tempName).string();
  std::vector<char> temp(pattern.begin(), pattern.end());
  temp.push_back('\0');
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return {false, reasonText(target.string(), errno)};
  // mkstemp makes the file private to us; a replaced file keeps its own mode.
  struct stat existing {};
  ::fchmod(fd, ::stat(target.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : 0644);
  auto fail = [&](int error) {
    if (fd >= 0) ::close(fd);
    ::unlink(temp.data());
    return SaveResult{false, reasonText(target.string(), error)};
  };
  if (!writeAll(fd, content)) return fail(errno);
  if (::fsync(fd) != 0) return fail(errno);
  int closed = ::close(fd);
  fd = -1;
  if (closed != 0) return fail(errno);
  if (::rename(temp.data(), target.c_str()) != 0) return fail(errno);
  // Make the rename itself durable; a failure here loses nothing already written.
  int dir = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {true, {}};
}

std::string fileContent(const nlohmann::json& data, bool protect) {
  std::string payload = encodeJson(data);
  if (!protect) return payload;
  nlohmann::json envelope = {{"warning", kWarning}, {"data", payload}, {"check", checkOf(payload)}};
  return encodeJson(envelope);
}

void runSave(SaveTask& task) {
  SaveResult result;
  if (documentsDirectory().empty()) {
    result = {false, task.filename + ": no documents directory"};
  } else if (auto path = pathFor(task.filename)) {
    result = replaceFile(*path, fileContent(task.data, task.protect));
  } else {
    result = {false, task.filename + ": not a plain file name"};
  }
  if (result.success) documentsChanged();
  else engine::log("utils: save failed, " + result.message);
  if (task.onComplete) task.onComplete(result);
  task.taskCallback();
}

// Whole file text; nullopt when it cannot be read.
std::optional<std::string> readFile(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return text;
}

// The deepest nesting of arrays and objects in a JSON text, strings skipped;
// stops counting once past `limit`.
int nestingDepth(std::string_view text, int limit) {
  int depth = 0;
  int deepest = 0;
  bool inString = false;
  bool escaped = false;
  for (char ch : text) {
    if (inString) {
      if (escaped) escaped = false;
      else if (ch == '\\') escaped = true;
      else if (ch == '"') inString = false;
      continue;
    }
    switch (ch) {
      case '"': inString = true; break;
      case '[':
      case '{':
        if (++depth > deepest) deepest = depth;
        if (deepest > limit) return deepest;
        break;
      case ']':
      case '}':
        if (depth > 0) --depth;
        break;
      default: break;
    }
  }
  return deepest;
}

}  // namespace

void setDocumentsChangedHook(std::function<void()> hook) { documentsChangedHook() = std::move(hook); }

void setDocumentsDirectory(std::filesystem::path directory) { documentsStorage() = std::move(directory); }

const std::filesystem::path& documentsDirectory() { return documentsStorage(); }

std::optional<std::filesystem::path> pathFor(std::string_view filename) {
  if (filename.empty() || filename == "." || filename == "..") return std::nullopt;
  if (filename.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos) return std::nullopt;
  if (documentsDirectory().empty()) return std::nullopt;
  return documentsDirectory() / std::filesystem::path(std::string(filename));
}

std::string getHash(std::string_view text) { return engine::md5Hex(text); }

std::string checkOf(std::string_view payload) {
  const auto& config = gameConfig();
  std::string salted;
  salted.reserve(config.checkSaltLead.size() + payload.size() + config.checkSaltTrail.size());
  salted += config.checkSaltLead;
  salted += payload;
  salted += config.checkSaltTrail;
  return getHash(salted);
}

std::optional<nlohmann::json> decodeJson(std::string_view text) {
  // The parser would stop at a NUL and accept what came before it.
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  if (nestingDepth(text, kMaxJsonDepth) > kMaxJsonDepth) return std::nullopt;
  nlohmann::json value = nlohmann::json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

std::string encodeJson(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

Queue& saveQueue() {
  static Queue queue;
  return queue;
}

void saveData(const nlohmann::json& data, const std::string& filename, bool protect, bool trace,
              SaveCallback onComplete) {
  if (trace) engine::log("utils: save " + filename + " " + encodeJson(data));
  auto task = std::make_shared<SaveTask>();
  task->data = data;
  task->protect = protect;
  task->filename = filename;
  task->onComplete = std::move(onComplete);
  saveQueue().addTask(std::function<void(SaveTask&)>(runSave), task,
                      "utils_save_" + std::to_string(static_cast<long long>(std::time(nullptr))));
}

LoadResult loadData(const std::string& filename, bool protect) {
  const LoadResult empty{nlohmann::json::object(), std::nullopt};
  auto path = pathFor(filename);
  if (!path) return empty;
  auto text = readFile(*path);
  if (!text || text->size() <= 3) return empty;
  auto decoded = decodeJson(*text);
  if (!protect) return {std::move(decoded), std::nullopt};

  if (!decoded) return {nlohmann::json::object(), true};
  if (!decoded->is_object()) return empty;
  auto data = decoded->find("data");
  if (data == decoded->end()) return empty;
  if (!data->is_string()) return {nlohmann::json::object(), true};
  const auto& payload = data->get_ref<const std::string&>();
  auto check = decoded->find("check");
  bool modified = check == decoded->end() || !check->is_string() ||
                  check->get_ref<const std::string&>() != checkOf(payload);
  auto value = decodeJson(payload);
  return {value ? std::move(*value) : nlohmann::json::object(), modified};
}

std::pair<bool, std::string> removeCache(const std::string& filename) {
  auto path = pathFor(filename);
  if (!path) return {false, filename + ": not a plain file name"};
  if (::unlink(path->c_str()) != 0) return {false, reasonText(path->string(), errno)};
  documentsChanged();
  return {true, {}};
}

std::string typeof(const nlohmann::json& value) {
  if (value.is_number()) return "number";
  return value.type_name();
}

void printTable(const nlohmann::json& value) {
  std::string text = value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    engine::log(std::string_view(text).substr(start, end - start));
    start = end + 1;
  }
}

}  // namespace tintara::utils
