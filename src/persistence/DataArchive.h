#pragma once
// A player's data in one file to carry to another machine: the saved games,
// the settings, the best scores, the statistics and the kept replays of the
// documents folder, each member the file's text as it stands, in one JSON
// object {"archive": 1, "version": ..., "files": {name: text}}.
//
// An import checks every member before it touches anything (a known name, its
// size, its protection, its type, a replay's check value and contents) and
// takes all of them or none. The files it replaces are first copied into a
// backup folder beside them, and put back should a write fail.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tintara::archive {

inline constexpr int kFormat = 1;
// The most an archive file may hold.
inline constexpr std::size_t kArchiveLimit = std::size_t{64} << 20;

// The data files of the documents folder an archive carries, as they are there now.
std::vector<std::string> dataFiles();

// The archive of the documents folder.
std::string exportText();

struct Imported {
  bool ok = false;
  std::string reason;  // one line, when not ok
  int files = 0;
  std::filesystem::path backup;  // where the replaced files went; empty when none were
};
// Checks the archive and replaces the folder's data files with its members.
Imported importText(std::string_view text);

}  // namespace tintara::archive
