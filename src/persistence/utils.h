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

// The outcome of one write: `message` holds the system's reason on failure.
struct SaveResult {
  bool success = false;
  std::string message;
};
using SaveCallback = std::function<void(const SaveResult&)>;

// The argument record of one queued write.
struct SaveTask : TaskArgs {
  nlohmann::json data;
  bool protect = false;
  std::string filename;
  SaveCallback onComplete;
};

// Queues a write of `data` to `filename` (the envelope form when `protect`); `trace` logs
// the value. The write happens before the call returns unless another task is pending.
// The new content goes to a temporary file that is flushed and renamed over the old one,
// so a failure leaves the old file whole. Failures are logged and passed to `onComplete`.
void saveData(const nlohmann::json& data, const std::string& filename, bool protect = false,
              bool trace = false, SaveCallback onComplete = {});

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
  std::function<int(int fd)> syncFile = [](int fd) { return ::fsync(fd); };
  std::function<int(const char* from, const char* to)> rename = [](const char* from, const char* to) {
    return ::rename(from, to);
  };
  std::function<int(int fd)> syncFolder = [](int fd) { return ::fsync(fd); };
};
// Installs `calls` for every later write; the default-made value restores the system's.
void setDiskCalls(DiskCalls calls);

}  // namespace tintara::utils
