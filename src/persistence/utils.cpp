/*
 * Reads and writes the files of the documents folder so that a failure costs as little as
 * possible. A save becomes a queue task: its data is merged with the disk's, encoded, checked for
 * size and put in place by a rename, after a damaged predecessor has been moved aside. loadData
 * marks damaged files; writing and removing act on that mark. Writes the disk refuses are kept by
 * name in SaveState and retried at growing intervals. The folder must be set first, since without
 * it pathFor yields no path.
 */
#include "persistence/utils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "base/Envelope.h"
#include "base/Log.h"
#include "base/Md5.h"
#include "base/FileReader.h"
#include "base/Services.h"
#include "persistence/GameConfig.h"

namespace tintara::utils {
namespace {

// What the files of this run share: their folder, its hook, the writer's calls and the save queue.
struct Documents {
  std::filesystem::path directory;
  std::function<void()> changedHook;
  DiskCalls calls;
  Queue saveQueue;
};

Documents& documents() { return services().get<Documents>(); }

std::filesystem::path& documentsStorage() { return documents().directory; }

std::function<void()>& documentsChangedHook() { return documents().changedHook; }

void documentsChanged() {
  if (documentsChangedHook()) documentsChangedHook()();
}

// Built anew on each call, so wrapping and opening both follow the settings as they stand.
envelope::Salts salts() {
  const auto& config = gameConfig();
  return {config.checkSaltLead, config.checkSaltTrail};
}

std::string reasonText(const std::string& what, int error) { return what + ": " + std::strerror(error); }

DiskCalls& diskCalls() { return documents().calls; }

// Writes all of `text` to `fd`, resuming after interrupts and short writes.
bool writeAll(int fd, const std::string& text) {
  const DiskCalls& disk = diskCalls();
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    ssize_t n = disk.write(fd, p, left);
    if (n < 0) {
      // A signal that came before any byte was taken is no failure; the same bytes are tried
      // again.
      if (errno == EINTR) continue;
      return false;
    }
    // A result of 0 sets no errno. EIO gives the caller a reason to report and, being non-zero,
    // lets noteOutcome keep the write for a retry.
    if (n == 0) {
      errno = EIO;
      return false;
    }
    // After a short write the rest follows: if 60 of 100 bytes were taken, the next call gets the
    // remaining 40.
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

// Replaces `target` with `content`: a temporary file in the same folder, flushed to the
// disk, then renamed over the old file, so the old file survives any failure before the
// rename and a reader never sees half a file.
SaveResult replaceFile(const std::filesystem::path& target, const std::string& content) {
  // The name must keep the form isTemporaryName knows, or leftovers would not be swept: "setting"
  // gives ".setting.XXXXXX".
  std::string tempName = ".";
  tempName += target.filename().string();
  tempName += ".XXXXXX";
  std::string pattern = (target.parent_path() / tempName).string();
  // mkstemp writes the chosen name into its argument, so it needs a writable, terminated buffer.
  std::vector<char> temp(pattern.begin(), pattern.end());
  temp.push_back('\0');
  const DiskCalls& disk = diskCalls();
  int fd = disk.createTemp(temp.data());
  if (fd < 0) {
    // Taken at once, because building the message may change errno.
    const int error = errno;
    return {false, reasonText(target.string(), error), error};
  }
  // mkstemp makes the file private to us; a replaced file keeps its own mode.
  struct stat existing {};
  const bool keepMode = ::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
  ::fchmod(fd, keepMode ? (existing.st_mode & 07777) : 0644);
  // The error comes in as an argument, so errno is read before close and unlink can overwrite it.
  // `fd` is set to -1 once closed, which keeps it from being closed twice.
  auto fail = [&](int error) {
    if (fd >= 0) ::close(fd);
    ::unlink(temp.data());
    return SaveResult{false, reasonText(target.string(), error), error};
  };
  if (!writeAll(fd, content)) return fail(errno);
  // The content must be on the disk before the rename; otherwise a crash could leave the final
  // name on a file whose bytes never arrived.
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

// --- the player's notice, kept writes and damaged files ---------------------------------

struct PlayerNotice {
  std::function<void(const std::string&)> tell;
};

std::function<void(const std::string&)>& playerNotice() { return services().get<PlayerNotice>().tell; }

// A write the disk refused, kept to be written again.
struct KeptWrite {
  // The caller's onComplete is not kept: it has already heard of the failure, and retries run
  // without one.
  nlohmann::json data;
  bool protect = false;
  MergeWithDisk merge;
  int error = 0;
};

struct SaveState {
  // Keyed by file name, so a newer refused write takes the place of the older one.
  std::map<std::string, KeptWrite> kept;
  // Told once per file until one of its writes succeeds.
  std::set<std::string> toldFailed;
  // Marked by loadData and cleared once a new file is written or the damaged one removed. While
  // the mark stands, the old file is moved aside, not overwritten.
  std::set<std::string> damaged;
  // Not cleared again, so the player hears of a damaged file once per name in a run.
  std::set<std::string> toldDamaged;
  std::function<bool(double, std::function<void()>)> scheduler;
  bool retryScheduled = false;
  double nextDelayMs = kFirstRetryMs;
};

SaveState& saveState() { return services().get<SaveState>(); }

void scheduleRetry() {
  SaveState& state = saveState();
  // One timer serves all kept writes. Without a scheduler they wait until one is installed or
  // retryFailedWrites is called.
  if (state.retryScheduled || !state.scheduler || state.kept.empty()) return;
  state.retryScheduled = true;
  const double delay = state.nextDelayMs;
  // The delays run kFirstRetryMs, twice that, four times that, up to kLongestRetryMs; noteOutcome
  // starts them over once nothing is kept.
  state.nextDelayMs = std::min(state.nextDelayMs * 2, kLongestRetryMs);
  // A false answer means that no retry was arranged, so the flag stays down and the next failure
  // asks again.
  state.retryScheduled = state.scheduler(delay, [] {
    saveState().retryScheduled = false;
    retryFailedWrites();
  });
}

void noteOutcome(const SaveTask& task, const SaveResult& result) {
  SaveState& state = saveState();
  if (result.success) {
    // A success supersedes an earlier refused write of the same file: a retry still in the queue
    // finds nothing to do, and a later failure is told to the player anew.
    state.kept.erase(task.filename);
    state.toldFailed.erase(task.filename);
    state.damaged.erase(task.filename);
    if (state.kept.empty()) state.nextDelayMs = kFirstRetryMs;
    return;
  }
  // Only what the disk refused can succeed later; a bad name or size never will.
  if (result.error == 0) return;
  state.kept[task.filename] = KeptWrite{task.data, task.protect, task.merge, result.error};
  // `second` is true only when the name was not yet in the set, so failing retries do not repeat
  // the message.
  if (state.toldFailed.insert(task.filename).second) tellPlayer(saveFailureMessage(task.filename, result.error));
  // A retry that fails passes here too, which is what arranges the next round.
  scheduleRetry();
}

std::string stamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char text[32];
  // Running from the year down to the second, the digits sort as text in order of time, which
  // keepAside relies on.
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

// Moves `target` aside to NAME.damaged-DATE and keeps the newest kDamagedKept of them.
SaveResult keepAside(const std::filesystem::path& target) {
  const std::string name = target.filename().string();
  const std::string prefix = name + ".damaged-";
  std::filesystem::path aside = target.parent_path() / (prefix + stamp());
  // Two files set aside within one second would share a name, so later ones get "-1", "-2" and so
  // on; a rename would otherwise replace the earlier one.
  for (int n = 1; ::access(aside.c_str(), F_OK) == 0; ++n)
    aside = target.parent_path() / (prefix + stamp() + "-" + std::to_string(n));
  if (diskCalls().rename(target.c_str(), aside.c_str()) != 0) {
    const int error = errno;
    return {false, reasonText(target.string(), error), error};
  }
  engine::log("utils: kept the damaged " + name + " as " + aside.filename().string());
  std::vector<std::string> kept;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(target.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    if (entry.rfind(prefix, 0) == 0) kept.push_back(entry);
  }
  std::sort(kept.begin(), kept.end());
  // The oldest sort first and go first. Were the limit 3, five files would lose indices 0 and 1.
  for (std::size_t i = 0; i + kDamagedKept < kept.size(); ++i) {
    // remove_all and not remove, because what was set aside may be a folder with content.
    std::filesystem::remove_all(target.parent_path() / kept[i], ec);
  }
  if (saveState().toldDamaged.insert(name).second) {
    tellPlayer("Tintara could not read " + whatIsIn(name) + " and kept the file aside as " + aside.filename().string() +
               ".");
  }
  return {true, {}};
}

// True when what stands at `target` must be kept before a new file takes its place.
bool needsKeeping(const std::filesystem::path& target, const std::string& filename) {
  struct stat info {};
  // lstat looks at the link itself, so a link whose target is gone still counts as something
  // standing there.
  if (::lstat(target.c_str(), &info) != 0) return false;
  // A folder or other special entry is moved aside in any case, while a file or link needs the
  // damaged mark.
  if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) return true;
  return saveState().damaged.count(filename) != 0;
}

SaveResult writeTask(SaveTask& task) {
  // This refusal and those for a bad name or size carry no error number, so noteOutcome does not
  // keep them for a retry.
  if (documentsDirectory().empty()) return {false, task.filename + ": no documents directory"};
  auto path = pathFor(task.filename);
  if (!path) return {false, task.filename + ": not a plain file name"};
  // Reading the file for the merge can mark it damaged, so this must come before needsKeeping. The
  // merge changes task.data, so a refused write is kept in its merged form.
  if (task.merge) task.merge(task.data, loadData(task.filename, task.protect));
  std::string content = fileContent(task.data, task.protect);
  // Nothing is written that would not be read back.
  if (content.size() > engine::kDataFileLimit) {
    return {false, task.filename + ": " + std::to_string(content.size()) + " bytes, over the limit of " +
                       std::to_string(engine::kDataFileLimit) + " for a data file"};
  }
  if (needsKeeping(*path, task.filename)) {
    // If the old file cannot be moved aside, the write is given up and that file stays where it
    // is.
    if (SaveResult aside = keepAside(*path); !aside.success) return aside;
  }
  return replaceFile(*path, content);
}

void runSave(SaveTask& task) {
  // A retry carries only the name and fetches the data when its turn comes, so it writes the
  // latest refused version and not the one current when it was queued.
  if (task.retry) {
    auto it = saveState().kept.find(task.filename);
    // Written or removed since it failed: nothing is left to do.
    if (it == saveState().kept.end()) {
      task.taskCallback();
      return;
    }
    task.data = it->second.data;
    task.protect = it->second.protect;
    task.merge = it->second.merge;
  }
  SaveResult result = writeTask(task);
  if (result.success) documentsChanged();
  else engine::log("utils: save failed, " + result.message);
  // The bookkeeping precedes onComplete, so a callback that asks unsavedFiles sees this outcome.
  // The report to the queue comes last because it starts the next task.
  noteOutcome(task, result);
  if (task.onComplete) task.onComplete(result);
  task.taskCallback();
}

// With an empty queue the task runs inside this call, so a save can finish, callback included,
// before saveData returns.
void queueSave(std::shared_ptr<SaveTask> task) {
  // The explicit std::function lets addTask deduce its argument type; a bare function name would
  // not match the template.
  saveQueue().addTask(std::function<void(SaveTask&)>(runSave), std::move(task),
                      "utils_save_" + std::to_string(static_cast<long long>(std::time(nullptr))));
}

}  // namespace

void setDocumentsChangedHook(std::function<void()> hook) { documentsChangedHook() = std::move(hook); }

void setDocumentsDirectory(std::filesystem::path directory) { documentsStorage() = std::move(directory); }

const std::filesystem::path& documentsDirectory() { return documentsStorage(); }

std::optional<std::filesystem::path> pathFor(std::string_view filename) {
  if (filename.empty() || filename == "." || filename == "..") return std::nullopt;
  // The length is given because the set ends in a NUL byte, at which a plain literal would stop.
  // Without separators, the name can only be an entry of the folder itself.
  if (filename.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos) return std::nullopt;
  if (documentsDirectory().empty()) return std::nullopt;
  return documentsDirectory() / std::filesystem::path(std::string(filename));
}

std::string getHash(std::string_view text) { return engine::md5Hex(text); }

std::string checkOf(std::string_view payload) { return envelope::checkOf(payload, salts()); }

std::optional<nlohmann::json> decodeJson(std::string_view text) { return tintara::decodeJson(text); }

std::string encodeJson(const nlohmann::json& value) { return tintara::encodeJson(value); }

Queue& saveQueue() { return documents().saveQueue; }

void saveData(const nlohmann::json& data, const std::string& filename, bool protect, bool trace,
              SaveCallback onComplete, MergeWithDisk merge) {
  if (trace) engine::log("utils: save " + filename + " " + encodeJson(data));
  auto task = std::make_shared<SaveTask>();
  // A copy, so the caller may change its data while the task waits.
  task->data = data;
  task->protect = protect;
  task->filename = filename;
  task->onComplete = std::move(onComplete);
  task->merge = std::move(merge);
  queueSave(std::move(task));
}

void setPlayerNotice(std::function<void(const std::string& message)> notice) { playerNotice() = std::move(notice); }

void tellPlayer(const std::string& message) {
  engine::log("utils: " + message);
  if (playerNotice()) playerNotice()(message);
}

std::string plainReason(int error) {
  // The phrases end the sentence of saveFailureMessage, hence the lower case and the missing full
  // stop.
  switch (error) {
    case ENOSPC: return "the disk is full";
    case EDQUOT: return "the disk quota is used up";
    case EROFS: return "the disk is read-only";
    case EACCES:
    case EPERM: return "it may not write there";
    case EIO: return "the disk reported an error";
    case ENOENT: return "no file can be made there";
    case ENOTDIR: return "the folder is gone";
    case EISDIR: return "a folder stands in the file's place";
    case EFBIG: return "the file is larger than the system allows";
    case EMFILE:
    case ENFILE: return "too many files are open";
    default: {
      std::string text = std::strerror(error);
      // The system's text starts with a capital, which is lowered to stand mid-sentence: "Broken
      // pipe" becomes "broken pipe".
      if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] - 'A' + 'a');
      return text;
    }
  }
}

std::string whatIsIn(std::string_view filename) {
  auto endsWith = [&](std::string_view tail) {
    // The size is tested first, since the subtraction would wrap around for a name shorter than
    // the tail.
    return filename.size() >= tail.size() && filename.substr(filename.size() - tail.size()) == tail;
  };
  if (endsWith(".save")) return "your game";
  if (filename == "highScore.inf") return "your best scores";
  if (filename == "setting") return "your settings";
  return "its records";
}

std::string saveFailureMessage(std::string_view filename, int error) {
  return "Tintara could not save " + whatIsIn(filename) + ": " + plainReason(error) + ".";
}

void setRetryScheduler(std::function<bool(double delayMs, std::function<void()> retry)> scheduler) {
  saveState().scheduler = std::move(scheduler);
  // A retry promised by the former scheduler no longer counts, so writes kept before this call get
  // a timer from the new one.
  saveState().retryScheduled = false;
  scheduleRetry();
}

std::vector<std::string> unsavedFiles() {
  std::vector<std::string> names;
  for (const auto& [name, kept] : saveState().kept) names.push_back(name);
  return names;
}

void retryFailedWrites() {
  // Loops over a copy of the names: a retry may run at once and, on success, erase its entry from
  // `kept`.
  for (const std::string& name : unsavedFiles()) {
    auto task = std::make_shared<SaveTask>();
    task->filename = name;
    task->retry = true;
    queueSave(std::move(task));
  }
}

std::string writeFailedAtExit() {
  if (saveState().kept.empty()) return {};
  // One last attempt. With an idle queue the retries run inside this call, so `kept` then holds
  // just the files that failed again; an empty result means none did.
  retryFailedWrites();
  const auto& kept = saveState().kept;
  if (kept.empty()) return {};
  std::string names;
  for (const auto& [name, write] : kept) names += (names.empty() ? "" : ", ") + name;
  // All names are listed, but the reason is that of the first one in name order.
  return "tintara: could not save " + names + " in " + engine::quoteText(documentsDirectory().string(), 200) + ": " +
         plainReason(kept.begin()->second.error);
}

bool isMarkedDamaged(std::string_view filename) { return saveState().damaged.count(std::string(filename)) != 0; }

LoadResult loadData(const std::string& filename, bool protect) {
  // Callers tell three failures apart: an empty object with `modified` unset means nothing to
  // read, an empty object with true means a protected file that did not hold, and no value means
  // plain text that is not JSON.
  const LoadResult empty{nlohmann::json::object(), std::nullopt};
  auto path = pathFor(filename);
  if (!path) return empty;
  engine::FileRead file = engine::readFile(*path, engine::FileKind::Data);
  using Status = engine::FileRead::Status;
  // A file that is there but cannot be used is kept aside before it is written anew.
  auto damaged = [&] { saveState().damaged.insert(filename); };
  if (file.status == Status::NotRegular || file.status == Status::TooLarge) {
    // Counts as a damaged file: what a text that is not JSON gives.
    engine::log("utils: " + file.error);
    damaged();
    return protect ? LoadResult{nlohmann::json::object(), true} : LoadResult{};
  }
  if (!file.ok()) {
    // A missing file is normal, as on a first run, so it is neither logged nor marked.
    if (file.status != Status::Missing) {
      engine::log("utils: " + file.error);
      damaged();
    }
    return empty;
  }
  const std::string& text = file.bytes;
  // Up to three bytes count as an empty file, without a damaged mark.
  if (text.size() <= 3) return empty;
  if (!protect) {
    auto value = decodeJson(text);
    if (!value) damaged();
    return {std::move(value), std::nullopt};
  }

  using Opened = envelope::Opened::Status;
  envelope::Opened opened = envelope::open(text, salts());
  switch (opened.status) {
    case Opened::NotEnvelope: damaged(); return {nlohmann::json::object(), true};
    case Opened::NotObject:
    case Opened::NoData: damaged(); return empty;
    case Opened::Ok:
    case Opened::Mismatch: break;
  }
  auto value = decodeJson(opened.payload);
  // After a mismatch the payload is still handed over with `modified` true, and the caller
  // decides: the replay store refuses it and mergeBest ignores it. The file is not marked damaged,
  // so the next write replaces it in place.
  return {value ? std::move(*value) : nlohmann::json::object(), opened.status == Opened::Mismatch};
}

std::pair<bool, std::string> removeCache(const std::string& filename) {
  auto path = pathFor(filename);
  if (!path) return {false, filename + ": not a plain file name"};
  // A kept write of a removed file must never bring it back.
  saveState().kept.erase(filename);
  saveState().toldFailed.erase(filename);
  // A damaged file is not deleted but moved aside; the name is free either way.
  if (needsKeeping(*path, filename)) {
    SaveResult aside = keepAside(*path);
    if (!aside.success) return {false, aside.message};
    saveState().damaged.erase(filename);
    documentsChanged();
    return {true, {}};
  }
  // A file that is already gone also fails here, so the answer is false with the system's reason.
  if (::unlink(path->c_str()) != 0) return {false, reasonText(path->string(), errno)};
  documentsChanged();
  return {true, {}};
}

void setDiskCalls(DiskCalls calls) { diskCalls() = std::move(calls); }

bool isTemporaryName(std::string_view name) {
  // "." + a plain file name + "." + six characters of mkstemp's alphabet.
  constexpr std::size_t kSuffix = 7;
  // The shortest match has nine characters, such as ".a.XXXXXX": the dot, one character of a name
  // and the seven of the suffix.
  if (name.size() < 1 + 1 + kSuffix || name.front() != '.') return false;
  const std::string_view suffix = name.substr(name.size() - kSuffix);
  if (suffix.front() != '.') return false;
  for (char c : suffix.substr(1)) {
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!alnum) return false;
  }
  const std::string_view target = name.substr(1, name.size() - 1 - kSuffix);
  // The middle part must be a name pathFor would take: ".setting.a1B2c3" gives "setting" and
  // passes.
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
    // lstat does not follow links, so a link or folder with a matching name is left alone.
    if (::lstat(it->path().c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    // The age limit spares a temporary file that another running copy may still be writing.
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
  // With the replace handler, invalid UTF-8 in a string is substituted; the default handler would
  // throw.
  std::string text = value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
  std::size_t start = 0;
  // The last line has no newline, so `end` becomes the size and `start` passes it: for "{\n}" the
  // starts are 0 and 2, and 4 ends the loop.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    engine::log(std::string_view(text).substr(start, end - start));
    start = end + 1;
  }
}

}  // namespace tintara::utils
