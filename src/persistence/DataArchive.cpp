/*
 * Packs the player's data files into one JSON text and replaces the folder's data files from such
 * a text. A file's name alone decides its kind, and the kind decides how its text is checked and
 * written back. Import runs in stages whose order matters: check and decode the members, copy the
 * current files to a backup folder, write the members, remove the files the archive lacks, and on
 * failure restore from the backup.
 */
#include "persistence/DataArchive.h"

#include <chrono>
#include <ctime>
#include <map>
#include <memory>
#include <optional>

#include "base/Envelope.h"
#include "base/FileReader.h"
#include "base/JsonText.h"
#include "model/Replay.h"
#include "persistence/GameConfig.h"
#include "persistence/GameDataManager.h"
#include "persistence/ReplayStore.h"
#include "persistence/ScoreManager.h"
#include "persistence/SettingManager.h"
#include "persistence/Statistics.h"
#include "persistence/utils.h"

namespace tintara::archive {
namespace {

namespace fs = std::filesystem;

// Plain is bare JSON. The other two are wrapped in an envelope with a check value, and the payload
// of a Replay must also parse as a replay.
enum class Kind { Plain, Protected, Replay };

// The kind of a data file by its name; nullopt for a name an archive never carries.
std::optional<Kind> kindOf(const std::string& name) {
  if (name == SettingManager::kSettingFile) return Kind::Plain;
  if (name == ScoreManager::kFileName || name == Statistics::kFileName) return Kind::Protected;
  for (const auto& mode : gameModes)
    if (name == GameDataManager::fileName(mode)) return Kind::Protected;
  if (replays::numberOf(name)) return Kind::Replay;
  return std::nullopt;
}

// Read from the settings at each call; files written under another salt pair fail the check and
// make an import refuse the archive.
envelope::Salts salts() { return {gameConfig().checkSaltLead, gameConfig().checkSaltTrail}; }

// Why a member's text cannot be taken; empty when it can.
std::string problemOf(const std::string& name, Kind kind, const std::string& text) {
  // Tested first, so an oversized text is not decoded at all.
  if (text.size() > engine::kDataFileLimit) return "over 1 MB";
  if (kind == Kind::Plain) return decodeJson(text) ? "" : "not JSON";
  envelope::Opened opened = envelope::open(text, salts());
  if (opened.status == envelope::Opened::Status::Mismatch) return "edited (its check value does not match)";
  if (opened.status != envelope::Opened::Status::Ok) return "not a protected file";
  auto payload = decodeJson(opened.payload);
  if (!payload) return "damaged";
  // A replay is parsed from the payload text, while the other protected files need only hold a
  // JSON object.
  if (kind == Kind::Replay) {
    model::ParsedReplay parsed = model::parseReplay(opened.payload);
    if (!parsed.replay) return "not a replay (" + parsed.reason + ")";
  } else if (!payload->is_object()) {
    return "not an object";
  }
  (void)name;
  return "";
}

// UTC to the second, sixteen characters long, which fit the buffer with their terminator.
std::string stamp() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return text;
}

}  // namespace

std::vector<std::string> dataFiles() {
  std::vector<std::string> names;
  const fs::path& dir = utils::documentsDirectory();
  if (dir.empty()) return names;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    // Symbolic links need their own test, since is_regular_file follows a link to its target.
    if (kindOf(name) && it->is_regular_file(ec) && !it->is_symlink(ec)) names.push_back(std::move(name));
  }
  // Directory order is unspecified; sorting gives the same list for the same files.
  std::sort(names.begin(), names.end());
  return names;
}

std::string exportText() {
  nlohmann::json files = nlohmann::json::object();
  for (const auto& name : dataFiles()) {
    engine::FileRead read = engine::readFile(utils::documentsDirectory() / name, engine::FileKind::Data);
    // The text goes in as stored, envelope included, so that an import can verify the check value
    // again.
    if (read.ok()) files[name] = read.bytes;
  }
  return encodeJson({{"archive", kFormat}, {"version", model::kGameVersion}, {"files", std::move(files)}});
}

Imported importText(std::string_view text) {
  Imported result;
  if (utils::documentsDirectory().empty()) return {false, "no folder to import into", 0, {}};
  if (text.size() > kArchiveLimit) return {false, "the archive is over 64 MB", 0, {}};
  auto archive = decodeJson(text);
  if (!archive || !archive->is_object()) return {false, "not an archive (damaged or cut short)", 0, {}};
  auto format = archive->find("archive");
  if (format == archive->end() || *format != kFormat) return {false, "not an archive of this format", 0, {}};
  auto files = archive->find("files");
  if (files == archive->end() || !files->is_object()) return {false, "not an archive (no files)", 0, {}};

  // Every member is checked before anything is touched.
  std::map<std::string, std::pair<Kind, nlohmann::json>> members;
  for (const auto& [name, value] : files->items()) {
    auto kind = kindOf(name);
    if (!kind) return {false, "member " + engine::quoteText(name) + ": not a data file of the game", 0, {}};
    if (!value.is_string()) return {false, "member " + name + ": not text", 0, {}};
    const auto& memberText = value.get_ref<const std::string&>();
    if (std::string problem = problemOf(name, *kind, memberText); !problem.empty())
      return {false, "member " + name + ": " + problem, 0, {}};
    // problemOf has already decoded this same text with success, so the results are dereferenced
    // without a test. The decoded value is kept because saveData takes JSON, not the stored text.
    nlohmann::json data = *kind == Kind::Plain ? *decodeJson(memberText)
                                               : *decodeJson(envelope::open(memberText, salts()).payload);
    members.emplace(name, std::pair{*kind, std::move(data)});
  }

  // The files it replaces go to a backup folder first.
  const fs::path& dir = utils::documentsDirectory();
  // Taken before any write: it tells what to back up, what to remove afterwards and, on failure,
  // which files are new.
  const std::vector<std::string> current = dataFiles();
  std::error_code ec;
  if (!current.empty()) {
    result.backup = dir / ("backup-" + stamp());
    // The stamp changes once a second, so a folder of that name may exist already; further tries
    // end in -2, -3 and so on.
    for (int n = 2; fs::exists(result.backup, ec); ++n) result.backup = dir / ("backup-" + stamp() + "-" + std::to_string(n));
    fs::create_directory(result.backup, ec);
    for (const auto& name : current) {
      // Also catches a failed create_directory, as the first pass tests ec before it copies.
      if (ec) break;
      fs::copy_file(dir / name, result.backup / name, ec);
    }
    if (ec) {
      fs::remove_all(result.backup, ec);
      return {false, "cannot keep a backup of the current data: " + ec.message(), 0, {}};
    }
  }

  // Then the folder becomes the archive's: its members written, the other data files gone.
  struct Writes {
    bool failed = false;
    std::string failure;
  };
  // Shared with the callbacks, because a write still waiting in the queue may report after this
  // function has returned.
  auto writes = std::make_shared<Writes>();
  for (const auto& [name, member] : members) {
    // Everything but a Plain file is written protected, so its check value is made anew from the
    // decoded payload.
    utils::saveData(member.second, name, member.first != Kind::Plain, false, [writes](const utils::SaveResult& saved) {
      if (!saved.success && !writes->failed) *writes = {true, saved.message};
    });
  }
  bool failed = writes->failed;
  std::string failure = writes->failure;
  if (!utils::saveQueue().empty() && !failed) {
    // Another write holds the queue: the import cannot say its files are in place.
    failed = true;
    failure = "the save queue is busy";
  }
  for (const auto& name : current)
    if (!members.count(name) && !utils::removeCache(name).first && !failed) {
      failed = true;
      failure = name + ": cannot remove it";
    }
  if (failed) {
    // Put back what was there.
    for (const auto& name : dataFiles())
      if (std::find(current.begin(), current.end(), name) == current.end()) utils::removeCache(name);
    // Overwriting is needed because a member of the same name may already have been written. When
    // there were no files before, the list is empty and the empty backup path is not used.
    for (const auto& name : current) fs::copy_file(result.backup / name, dir / name, fs::copy_options::overwrite_existing, ec);
    return {false, "import failed, the data is as it was: " + failure, 0, result.backup};
  }
  result.ok = true;
  result.files = static_cast<int>(members.size());
  return result;
}

}  // namespace tintara::archive
