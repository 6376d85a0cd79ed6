#pragma once
// Small JSON data files in the documents directory, written plain or protected.
// A protected file is an envelope {warning, data, check}: `data` is the payload already
// encoded as JSON text, `check` the MD5 of leading salt + that text + trailing salt.
// Writes go through one save queue, one at a time, and replace a file atomically.
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <unistd.h>

#include <cstdio>

#include <nlohmann/json.hpp>

#include "base/JsonText.h"
#include "persistence/Queue.h"

namespace tintara::utils {

// The folder every file name is resolved in; set once at start (before any read or write).
void setDocumentsDirectory(std::filesystem::path directory);
const std::filesystem::path& documentsDirectory();

// The file's path in the documents directory, or nullopt for a name that is not a plain
// file name (empty, ".", "..", or holding a path separator or NUL): such names never
// reach the disk.
std::optional<std::filesystem::path> pathFor(std::string_view filename);

// What a read gives: `value` and the "modified" flag.
//  - missing file, unsafe name, or 3 bytes or fewer: an empty object, flag absent;
//  - protected: the decoded payload with the flag (true when `check` does not match; the
//    payload is still returned). No `data` member: an empty object, flag absent. Outer text
//    that is not JSON, or a `data` that is not text: an empty object, flag true. A `data`
//    text that is not JSON: an empty object with the flag of the check;
//  - plain: the decoded value, flag absent; text that is not JSON gives no value.
struct LoadResult {
  std::optional<nlohmann::json> value;
  std::optional<bool> modified;
};

// The outcome of one write: `message` holds the system's reason on failure, `error`
// the system's error number (0 when the failure was not the disk's: a bad name, a file
// over the size limit).
struct SaveResult {
  bool success = false;
  std::string message;
  int error = 0;
};
using SaveCallback = std::function<void(const SaveResult&)>;

// Brings a value up to date with what is on disk just before it is written (a best
// score never goes down); gets the value and what the file holds now (see loadData).
using MergeWithDisk = std::function<void(nlohmann::json& data, const LoadResult& onDisk)>;

// The argument record of one queued write.
struct SaveTask : TaskArgs {
  nlohmann::json data;
  bool protect = false;
  std::string filename;
  SaveCallback onComplete;
  MergeWithDisk merge;
  // A retry of a write that failed: it writes what is kept for the file when it runs, or
  // nothing when that has been written or removed since.
  bool retry = false;
};

// Queues a write of `data` to `filename` (the envelope form when `protect`); `trace` logs
// the value. The write happens before the call returns unless another task is pending.
// The new content goes to a temporary file that is flushed and renamed over the old one,
// so a failure leaves the old file whole. Failures are logged and passed to `onComplete`.
//
// A write that the disk refuses is told to the player once (tellPlayer), kept in memory
// and tried again by the queue after a growing pause until it succeeds, a newer write of
// the same file succeeds, or the file is removed. `merge`, when given, runs on every try.
void saveData(const nlohmann::json& data, const std::string& filename, bool protect = false,
              bool trace = false, SaveCallback onComplete = {}, MergeWithDisk merge = {});

// --- what the player is told ---------------------------------------------------------

// The one way a problem with the player's files reaches the player (a notice in the
// game's style); start-up installs it, and the browser build uses the same. Until then
// the message is only logged.
void setPlayerNotice(std::function<void(const std::string& message)> notice);
void tellPlayer(const std::string& message);

// A system error in plain words: "the disk is full", "the disk is read-only", ...
std::string plainReason(int error);
// What the player calls a file's content: "your game", "your best scores", ...
std::string whatIsIn(std::string_view filename);
// "Tintara could not save your game: the disk is full."
std::string saveFailureMessage(std::string_view filename, int error);

// --- writes that failed ---------------------------------------------------------------

// Retries are started through this: after `delayMs`, call `retry`, and answer whether
// that was arranged (start-up hands it the engine's timer). Without one, retries wait for
// retryFailedWrites.
void setRetryScheduler(std::function<bool(double delayMs, std::function<void()> retry)> scheduler);
// The pause before the first retry and its ceiling; each failed round doubles it.
inline constexpr double kFirstRetryMs = 1000;
inline constexpr double kLongestRetryMs = 60000;
// The files whose last write failed and that are kept to be written again, sorted.
std::vector<std::string> unsavedFiles();
// Queues a write of every kept file again now.
void retryFailedWrites();
// At exit: tries every kept write once more, at once; empty when all reached the disk,
// else the one line that says what is lost and why.
std::string writeFailedAtExit();

// --- files that exist but cannot be used -----------------------------------------------

// Before a file that a read found unusable (a folder, unreadable, not JSON, not an
// envelope) or that is not a regular file is written anew, it is moved aside to
// NAME.damaged-DATE; at most this many are kept per file, the oldest go first.
inline constexpr int kDamagedKept = 3;
// The names that reads found unusable and that have not been written anew since.
bool isMarkedDamaged(std::string_view filename);

LoadResult loadData(const std::string& filename, bool protect = false);

// Deletes the file; the success flag and the system's reason. A missing file is harmless.
std::pair<bool, std::string> removeCache(const std::string& filename);

// MD5 of the text, lowercase hexadecimal.
std::string getHash(std::string_view text);

// The check of a protected payload under the configured salts.
std::string checkOf(std::string_view payload);

// The deepest nesting of arrays and objects a decoded text may have; deeper texts are
// treated as not JSON, so nothing recursive ever walks a hostile document.
using tintara::kMaxJsonDepth;

// Decodes JSON text with the depth guard; nullopt when it is not valid JSON.
std::optional<nlohmann::json> decodeJson(std::string_view text);

// JSON text of a value; invalid UTF-8 in strings is replaced, never thrown.
std::string encodeJson(const nlohmann::json& value);

// The name of a value's basic type ("object", "array", "string", "number", "boolean",
// "null"); for an object of one of our classes that names itself, its class name.
std::string typeof(const nlohmann::json& value);
template <typename T>
  requires requires(const T& t) { { t.className() } -> std::convertible_to<std::string>; }
std::string typeof(const T& value) {
  return value.className();
}
template <typename R, typename... A>
std::string typeof(const std::function<R(A...)>& value) {
  return value ? "function" : "null";
}

// Logs a value as indented JSON, one line per log call.
void printTable(const nlohmann::json& value);

// Called after every write or removal that changed the documents directory (the browser
// build copies the folder to its lasting store then); none by default.
void setDocumentsChangedHook(std::function<void()> hook);

// The one save queue of the program.
Queue& saveQueue();

// A write goes to ".NAME.XXXXXX" beside NAME (six letters or digits) and is renamed over
// NAME. True for a name of exactly that form.
bool isTemporaryName(std::string_view name);

// A writer killed before its rename leaves its temporary file behind; another copy of the
// game may be writing one right now. Leftovers younger than this are left alone.
inline constexpr std::chrono::seconds kLeftoverAge{60};

// Removes from the documents directory the temporary files of killed writes: regular
// files (never links) of the writer's name form, last changed at least `minAge` ago.
// Returns how many went.
int sweepTemporaryFiles(std::chrono::seconds minAge = kLeftoverAge);

// The calls by which the writer makes a file durable, in the order it makes them: the
// temporary file is synced, renamed over the old file, then the folder is synced.
// Tests replace them to watch the order or to fail a step.
struct DiskCalls {
  // Makes the temporary file (mkstemp's contract).
  std::function<int(char* pattern)> createTemp = [](char* pattern) { return ::mkstemp(pattern); };
  std::function<ssize_t(int fd, const void* bytes, std::size_t count)> write =
      [](int fd, const void* bytes, std::size_t count) { return ::write(fd, bytes, count); };
  std::function<int(int fd)> syncFile = [](int fd) { return ::fsync(fd); };
  std::function<int(const char* from, const char* to)> rename = [](const char* from, const char* to) {
    return ::rename(from, to);
  };
  std::function<int(int fd)> syncFolder = [](int fd) { return ::fsync(fd); };
};
// Installs `calls` for every later write; the default-made value restores the system's.
void setDiskCalls(DiskCalls calls);

}  // namespace tintara::utils
