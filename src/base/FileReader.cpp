/*
 * Reads a whole regular file into memory under a byte limit, and quotes text for error lines.
 * readFile() looks at the path, opens it, looks again at the open descriptor and then reads until
 * the end or one byte past the limit. Its failures are built by refuse(), directly or through the
 * small helpers around it, so each one carries a status and a reason beginning with the path.
 */
#include "base/FileReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace engine {
namespace {

// Uses the largest unit that divides the size exactly, so nothing is rounded: 4194304 gives "4
// MB", 2048 "2 KB" and 1536 "1536 bytes".
std::string sizeText(std::size_t bytes) {
  if (bytes >= (std::size_t{1} << 20) && bytes % (std::size_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MB";
  if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KB";
  return std::to_string(bytes) + " bytes";
}

const char* typeName(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a plain file";
}

FileRead refuse(FileRead::Status status, const std::filesystem::path& path, const std::string& reason) {
  FileRead r;
  r.status = status;
  r.error = path.string() + ": " + reason;
  return r;
}

FileRead notRegular(const std::filesystem::path& path, mode_t mode) {
  return refuse(FileRead::Status::NotRegular, path, std::string("not a regular file (") + typeName(mode) + ")");
}

FileRead tooLarge(const std::filesystem::path& path, FileKind kind, std::size_t limit, const std::string& size) {
  return refuse(FileRead::Status::TooLarge, path,
                size + ", over the " + sizeText(limit) + " limit for a " + fileKindName(kind));
}

// ENOTDIR means that a part of the path before the last is not a directory, so nothing can exist
// by that name and it counts as Missing.
FileRead systemError(const std::filesystem::path& path, int error) {
  return refuse(error == ENOENT || error == ENOTDIR ? FileRead::Status::Missing : FileRead::Status::Failed, path,
                std::strerror(error));
}

}  // namespace

std::size_t fileLimit(FileKind kind) {
  switch (kind) {
    case FileKind::Script: return kScriptFileLimit;
    case FileKind::Data: return kDataFileLimit;
    case FileKind::Resource: return kResourceFileLimit;
  }
  // Reached only with a value outside the enumerators; it gets the smallest of the three limits.
  return kDataFileLimit;
}

const char* fileKindName(FileKind kind) {
  switch (kind) {
    case FileKind::Script: return "script";
    case FileKind::Data: return "data file";
    case FileKind::Resource: return "resource";
  }
  return "file";
}

FileRead readFile(const std::filesystem::path& path, FileKind kind) { return readFile(path, kind, fileLimit(kind)); }

FileRead readFile(const std::filesystem::path& path, FileKind kind, std::size_t limit) {
  // Look before opening: opening a device or a FIFO can itself block or act.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    // Saved at once, because the lstat() below may overwrite errno.
    const int error = errno;
    struct stat link {};
    // stat() follows a link and lstat() does not, so ENOENT from the first and a link from the
    // second mean that the target is gone.
    if (error == ENOENT && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
      return refuse(FileRead::Status::Missing, path, "a link to nothing");
    return systemError(path, error);
  }
  if (!S_ISREG(info.st_mode)) return notRegular(path, info.st_mode);
  // A file of exactly the limit is still accepted.
  if (static_cast<unsigned long long>(info.st_size) > limit)
    return tooLarge(path, kind, limit, std::to_string(info.st_size) + " bytes");

  // Non-blocking, in case the name was swapped for a FIFO since the look.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return systemError(path, errno);
  // Closes the descriptor on every way out, an exception from growing the buffer included.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  // Asks the descriptor, not the path, so type and size belong to the file that is really read.
  if (::fstat(fd, &info) != 0) return systemError(path, errno);
  if (!S_ISREG(info.st_mode)) return notRegular(path, info.st_mode);

  FileRead r;
  r.status = FileRead::Status::Ok;
  // One byte past the limit tells a file that grew while being read.
  const std::size_t want = limit + 1;
  // One byte more than the reported size lets the end show without growing the buffer: a 100-byte
  // file gets 101 bytes, one read fills 100 and the next returns 0.
  r.bytes.resize(std::min<std::size_t>(want, static_cast<std::size_t>(info.st_size) + 1));
  std::size_t got = 0;
  for (;;) {
    if (got == r.bytes.size()) {
      if (got >= want) break;
      // Needed when the file holds more than it reported; 101 bytes grow to 4298, never past the
      // limit plus one.
      r.bytes.resize(std::min(want, r.bytes.size() * 2 + 4096));
    }
    const ssize_t n = ::read(fd, r.bytes.data() + got, r.bytes.size() - got);
    if (n < 0) {
      // A signal interrupted the read before it got data, so it is tried again.
      if (errno == EINTR) continue;
      return systemError(path, errno);
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  // Reading stops at one byte over, so the true size is unknown and the message says only "more
  // than".
  if (got > limit) return tooLarge(path, kind, limit, "more than " + std::to_string(limit) + " bytes");
  r.bytes.resize(got);
  return r;
}

namespace {

// Control characters as escapes, so that a quoted value never breaks a line.
void appendEscaped(std::string& out, std::string_view text) {
  static const char* const kHex = "0123456789abcdef";
  for (char ch : text) {
    // Plain char may be signed; without the cast, bytes from 0x80 up would count as control
    // characters and UTF-8 text would not pass unchanged.
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c != 0x7f) {
      out += ch;
      continue;
    }
    switch (c) {
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        out += "\\x";
        // High half first, then low: 0x1b becomes \x1b.
        out += kHex[c >> 4];
        out += kHex[c & 0xF];
    }
  }
}

}  // namespace

std::string quoteText(std::string_view text, std::size_t limit) {
  std::string out;
  out.reserve(std::min(text.size(), limit) + 32);
  out += '\'';
  if (text.size() <= limit) {
    appendEscaped(out, text);
    out += '\'';
    return out;
  }
  // text[cut] is the first byte left out. While it is a continuation byte the cut moves back: "a"
  // and a two-byte letter with limit 2 are cut after the "a".
  std::size_t cut = limit;
  // Never split a UTF-8 sequence.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  appendEscaped(out, text.substr(0, cut));
  out += "...' (";
  out += std::to_string(text.size());
  out += " bytes)";
  return out;
}

}  // namespace engine
