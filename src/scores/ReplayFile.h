#pragma once
// A replay file as the game writes it: the protected envelope {warning, data, check}
// around the payload. The check value is never trusted (anyone can recompute it), so it
// is not read; what the server needs of the payload is read here, and only the
// verifier's replay decides the score.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace scores {

// A file over this size is refused unread.
inline constexpr std::size_t kReplayFileLimit = std::size_t{1} << 20;
// Deeper documents are refused before anything walks them.
inline constexpr int kMaxJsonDepth = 64;

struct ReplayFile {
  std::string payloadText;  // the envelope's `data`
  std::string mode;
  std::int64_t score = 0;
  std::int64_t shots = 0;
  std::uint32_t seed = 0;
  std::string version;
  std::string played;
  // Equal for two files of the same game: mode, seed, resumed game and inputs.
  std::string game;
};

struct ReplayParse {
  std::optional<ReplayFile> file;
  std::string reason;  // "size", "malformed" or "mode" when there is no file
};

bool isMode(std::string_view mode);

ReplayParse parseReplayFile(std::string_view text);

// JSON text with the depth guard; nullopt when it is not JSON or too deep.
std::optional<nlohmann::json> parseJson(std::string_view text);

}  // namespace scores
