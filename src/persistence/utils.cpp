#include "persistence/utils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "base/Envelope.h"
#include "base/Log.h"
#include "base/Md5.h"
#include "base/FileReader.h"
#include "persistence/GameConfig.h"

namespace tintara::utils {
namespace {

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

envelope::Salts salts() {
  const auto& config = gameConfig();
  return {config.checkSaltLead, config.checkSaltTrail};
}

std::string reasonText(const std::string& what, int error) { return what + ": " + std::strerror(error); }

DiskCalls& diskCalls() {
  static DiskCalls calls;
  return calls;
}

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
  const bool keepMode = ::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
  ::fchmod(fd, keepMode ? (existing.st_mode & 07777) : 0644);
  auto fail = [&](int error) {
    if (fd >= 0) ::close(fd);
    ::unlink(temp.data());
    return SaveResult{false, reasonText(target.string(), error)};
  };
  const DiskCalls& disk = diskCalls();
  if (!writeAll(fd, content)) return fail(errno);
  if (disk.syncFile(fd) != 0) return fail(errno);
  int closed = ::close(fd);
  fd = -1;
  if (closed != 0) return fail(errno);
  if (disk.rename(temp.data(), target.c_str()) != 0) return fail(errno);
  // Make the rename itself durable; a failure here loses nothing already written.
  int dir = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0 || disk.syncFolder(dir) != 0) {
    engine::log("utils: " + reasonText(target.parent_path().string() + " not synced", errno));
  }
  if (dir >= 0) ::close(dir);
  return {true, {}};
}

std::string fileContent(const nlohmann::json& data, bool protect) {
  std::string payload = encodeJson(data);
  if (!protect) return payload;
  return envelope::wrap(payload, salts());
}

void runSave(SaveTask& task) {
  SaveResult result;
  if (documentsDirectory().empty()) {
    result = {false, task.filename + ": no documents directory"};
  } else if (auto path = pathFor(task.filename)) {
    std::string content = fileContent(task.data, task.protect);
    // Nothing is written that would not be read back.
    if (content.size() > engine::kDataFileLimit) {
      result = {false, task.filename + ": " + std::to_string(content.size()) + " bytes, over the limit of " +
                           std::to_string(engine::kDataFileLimit) + " for a data file"};
    } else {
      result = replaceFile(*path, content);
    }
  } else {
    result = {false, task.filename + ": not a plain file name"};
  }
  if (result.success) documentsChanged();
  else engine::log("utils: save failed, " + result.message);
  if (task.onComplete) task.onComplete(result);
  task.taskCallback();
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

std::string checkOf(std::string_view payload) { return envelope::checkOf(payload, salts()); }

std::optional<nlohmann::json> decodeJson(std::string_view text) { return tintara::decodeJson(text); }

std::string encodeJson(const nlohmann::json& value) { return tintara::encodeJson(value); }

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
  engine::FileRead file = engine::readFile(*path, engine::FileKind::Data);
  using Status = engine::FileRead::Status;
  if (file.status == Status::NotRegular || file.status == Status::TooLarge) {
    // Counts as a damaged file: what a text that is not JSON gives.
    engine::log("utils: " + file.error);
    return protect ? LoadResult{nlohmann::json::object(), true} : LoadResult{};
  }
  if (!file.ok()) {
    if (file.status != Status::Missing) engine::log("utils: " + file.error);
    return empty;
  }
  const std::string& text = file.bytes;
  if (text.size() <= 3) return empty;
  if (!protect) return {decodeJson(text), std::nullopt};

  using Opened = envelope::Opened::Status;
  envelope::Opened opened = envelope::open(text, salts());
  switch (opened.status) {
    case Opened::NotEnvelope: return {nlohmann::json::object(), true};
    case Opened::NotObject:
    case Opened::NoData: return empty;
    case Opened::Ok:
    case Opened::Mismatch: break;
  }
  auto value = decodeJson(opened.payload);
  return {value ? std::move(*value) : nlohmann::json::object(), opened.status == Opened::Mismatch};
}

std::pair<bool, std::string> removeCache(const std::string& filename) {
  auto path = pathFor(filename);
  if (!path) return {false, filename + ": not a plain file name"};
  if (::unlink(path->c_str()) != 0) return {false, reasonText(path->string(), errno)};
  documentsChanged();
  return {true, {}};
}

void setDiskCalls(DiskCalls calls) { diskCalls() = std::move(calls); }

bool isTemporaryName(std::string_view name) {
  // "." + a plain file name + "." + six characters of mkstemp's alphabet.
  constexpr std::size_t kSuffix = 7;
  if (name.size() < 1 + 1 + kSuffix || name.front() != '.') return false;
  const std::string_view suffix = name.substr(name.size() - kSuffix);
  if (suffix.front() != '.') return false;
  for (char c : suffix.substr(1)) {
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!alnum) return false;
  }
  const std::string_view target = name.substr(1, name.size() - 1 - kSuffix);
  return target != "." && target != ".." && target.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

int sweepTemporaryFiles(std::chrono::seconds minAge) {
  const auto& dir = documentsDirectory();
  if (dir.empty()) return 0;
  std::error_code ec;
  std::filesystem::directory_iterator it(dir, ec);
  if (ec) return 0;
  const std::time_t now = std::time(nullptr);
  int removed = 0;
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const std::string name = it->path().filename().string();
    if (!isTemporaryName(name)) continue;
    struct stat info {};
    if (::lstat(it->path().c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    if (now - info.st_mtime < minAge.count()) continue;
    if (::unlink(it->path().c_str()) == 0) {
      ++removed;
      engine::log("utils: removed the leftover " + name);
    } else {
      engine::log("utils: " + reasonText(it->path().string(), errno));
    }
  }
  return removed;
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
