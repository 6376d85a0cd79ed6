#pragma once
// Files that are not what a reader hopes for: a device, a FIFO with no writer, a folder,
// a link to nothing, a link to a good file, and good text padded to the byte limit or
// one past it. Each is made under a given name, so every reader meets the same set.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tintara::test {

enum class Hostile { DevZero, Fifo, Directory, DanglingLink, LinkToRegular, OverLimit, AtLimit };

struct HostileCase {
  const char* what;
  Hostile kind;
  bool readable;  // the reader takes it: a good file behind it
};

inline const std::vector<HostileCase>& hostileCases() {
  static const std::vector<HostileCase> cases = {
      {"a link to /dev/zero", Hostile::DevZero, false},
      {"a FIFO without a writer", Hostile::Fifo, false},
      {"a directory", Hostile::Directory, false},
      {"a link to nothing", Hostile::DanglingLink, false},
      {"a link to a regular file", Hostile::LinkToRegular, true},
      {"one byte over the limit", Hostile::OverLimit, false},
      {"exactly at the limit", Hostile::AtLimit, true},
  };
  return cases;
}

// `text` padded with trailing spaces (still the same JSON) to `size` bytes.
inline std::string paddedTo(const std::string& text, std::size_t size) {
  std::string out = text;
  if (out.size() < size) out.append(size - out.size(), ' ');
  return out;
}

// Makes `path` into the case; `text` is the good content behind the readable ones, and
// `limit` the reader's limit for the file's kind.
inline void makeHostile(Hostile kind, const std::filesystem::path& path, const std::string& text, std::size_t limit) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::remove_all(path, ec);
  const fs::path target = path.parent_path() / ("target-of-" + path.filename().string());
  auto write = [](const fs::path& p, const std::string& content) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << content;
  };
  switch (kind) {
    case Hostile::DevZero: fs::create_symlink("/dev/zero", path); break;
    case Hostile::Fifo: ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); break;
    case Hostile::Directory: fs::create_directory(path); break;
    case Hostile::DanglingLink: fs::create_symlink(path.parent_path() / "nothing-here", path); break;
    case Hostile::LinkToRegular:
      write(target, text);
      fs::create_symlink(target, path);
      break;
    case Hostile::OverLimit: write(path, paddedTo(text, limit + 1)); break;
    case Hostile::AtLimit: write(path, paddedTo(text, limit)); break;
  }
}

}  // namespace tintara::test
