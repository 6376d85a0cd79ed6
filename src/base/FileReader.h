#pragma once
// The one way the game reads a file: scripts, data files and resources alike.
// In the engine's namespace, like the log; in the base library so that every layer,
// persistence and the fuzz build included, reads through it.
//
// Only a regular file is read (a link is followed only when it ends at one); a FIFO,
// a device or a directory is refused without blocking, and a file larger than the
// limit of its kind is refused before anything is read. Every refusal carries a
// one-line reason that names the file.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

enum class FileKind { Script, Data, Resource };

// A driving script of the binary.
inline constexpr std::size_t kScriptFileLimit = std::size_t{4} << 20;
// A saved game, the settings or any other file the game keeps between runs.
inline constexpr std::size_t kDataFileLimit = std::size_t{1} << 20;
// A layout, an atlas, a picture, a sound or any other shipped file.
inline constexpr std::size_t kResourceFileLimit = std::size_t{16} << 20;

std::size_t fileLimit(FileKind kind);
// "script", "data file", "resource".
const char* fileKindName(FileKind kind);

struct FileRead {
  enum class Status {
    Ok,
    Missing,     // nothing by that name (or a link that leads nowhere)
    NotRegular,  // a FIFO, a device, a socket or a directory
    TooLarge,    // over the limit of its kind
    Failed,      // the system refused to open or read it
  };
  Status status = Status::Failed;
  std::string bytes;  // the whole file when Ok
  std::string error;  // "PATH: reason" when not Ok

  bool ok() const { return status == Status::Ok; }
};

// The whole file, or why it was not read.
FileRead readFile(const std::filesystem::path& path, FileKind kind);
// The same with an explicit byte limit.
FileRead readFile(const std::filesystem::path& path, FileKind kind, std::size_t limit);

// At most `limit` characters of the text in single quotes, with "..." and the full
// length when it was cut, for error lines that quote what they refuse. Control
// characters stand as escapes (\n, \t, \x1b), so the line stays one line.
std::string quoteText(std::string_view text, std::size_t limit = 80);

}  // namespace engine
