/*
 * Reads a submission in two passes, since the envelope's `data` is a string that holds a second
 * JSON document. It checks the fields and ranges of that payload, then hashes the parts that
 * identify the game. Bad input comes back as a short reason code, which the server turns into a
 * status.
 */
#include "scores/ReplayFile.h"

#include "scores/Crypto.h"

namespace scores {
namespace {

// A number written with a fraction or exponent, such as 1.0, is a float to the parser and does not
// count as whole.
bool isWhole(const nlohmann::json& value) { return value.is_number_integer() || value.is_number_unsigned(); }

ReplayParse refused(std::string reason) { return {std::nullopt, std::move(reason)}; }

}  // namespace

bool isMode(std::string_view mode) { return mode == "classic" || mode == "super" || mode == "frozen"; }

std::optional<nlohmann::json> parseJson(std::string_view text) {
  // The parser would stop at a NUL and accept what came before it.
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  // Once set, the flag stays set and the callback discards every later value too. It is tested
  // again after the parse, so the refusal does not depend on what the parser leaves of the outer
  // values.
  bool tooDeep = false;
  nlohmann::json::parser_callback_t guard = [&tooDeep](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
    if (depth > kMaxJsonDepth) tooDeep = true;
    return !tooDeep;
  };
  nlohmann::json value = nlohmann::json::parse(text.begin(), text.end(), guard, /*allow_exceptions=*/false);
  if (tooDeep || value.is_discarded()) return std::nullopt;
  return value;
}

ReplayParse parseReplayFile(std::string_view text) {
  if (text.size() > kReplayFileLimit) return refused("size");
  auto envelope = parseJson(text);
  if (!envelope || !envelope->is_object()) return refused("malformed");
  auto data = envelope->find("data");
  if (data == envelope->end() || !data->is_string()) return refused("malformed");
  ReplayFile file;
  // Kept exactly as received, because the verifier replays this text and not a rewritten form of
  // the parsed values.
  file.payloadText = data->get<std::string>();
  auto payload = parseJson(file.payloadText);
  if (!payload || !payload->is_object()) return refused("malformed");
  const nlohmann::json& p = *payload;
  // Gives a pointer into the payload, or null for a missing member, so it must not be used after
  // payload is gone.
  auto member = [&p](const char* name) -> const nlohmann::json* {
    auto it = p.find(name);
    return it == p.end() ? nullptr : &*it;
  };
  const auto* mode = member("mode");
  const auto* seed = member("seed");
  const auto* inputs = member("inputs");
  const auto* score = member("score");
  const auto* shots = member("shots");
  const auto* version = member("version");
  const auto* resumed = member("resumed");
  // The mode is settled before the other fields, so an unknown mode is reported as "mode" even
  // when the rest is malformed too.
  if (!mode || !mode->is_string()) return refused("malformed");
  file.mode = mode->get<std::string>();
  if (!isMode(file.mode)) return refused("mode");
  if (!seed || !isWhole(*seed) || !inputs || !inputs->is_array() || !score || !isWhole(*score) || !shots ||
      !isWhole(*shots) || !version || !version->is_string())
    return refused("malformed");
  // A missing `resumed`, a null and an object are all accepted; another type is not.
  if (resumed && !resumed->is_null() && !resumed->is_object()) return refused("malformed");
  // Whole numbers from 0 up; 2^53 keeps every score exact wherever JSON is read.
  auto whole = [](const nlohmann::json& v, std::uint64_t limit) -> std::optional<std::uint64_t> {
    if (v.is_number_unsigned()) {
      const auto n = v.get<std::uint64_t>();
      return n <= limit ? std::optional(n) : std::nullopt;
    }
    // The parser stores numbers from 0 up as unsigned, so a negative such as -5 arrives here and
    // is refused.
    const auto n = v.get<std::int64_t>();
    return n >= 0 && static_cast<std::uint64_t>(n) <= limit ? std::optional(static_cast<std::uint64_t>(n))
                                                              : std::nullopt;
  };
  // The limits make the casts below lossless: a seed of 4294967295 passes, 4294967296 is refused,
  // and 2^53 fits a signed 64-bit integer.
  const auto seedValue = whole(*seed, 0xffffffffULL);
  const auto scoreValue = whole(*score, std::uint64_t{1} << 53);
  const auto shotsValue = whole(*shots, std::uint64_t{1} << 53);
  if (!seedValue || !scoreValue || !shotsValue) return refused("malformed");
  file.seed = static_cast<std::uint32_t>(*seedValue);
  file.score = static_cast<std::int64_t>(*scoreValue);
  file.shots = static_cast<std::int64_t>(*shotsValue);
  file.version = version->get<std::string>();
  // The only optional text: when missing or of another type it stays empty and the file is still
  // accepted.
  if (const auto* played = member("played"); played && played->is_string()) file.played = played->get<std::string>();
  // An object's members dump in name order, so equal games give equal text.
  nlohmann::json game = {{"mode", file.mode},
                         {"seed", file.seed},
                         {"resumed", resumed ? *resumed : nlohmann::json(nullptr)},
                         {"inputs", *inputs}};
  // Score, shots, version and played are left out, so files that differ only there count as the
  // same game. A missing `resumed` hashes like a null one.
  file.game = sha256Hex(game.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  return {std::move(file), {}};
}

}  // namespace scores
