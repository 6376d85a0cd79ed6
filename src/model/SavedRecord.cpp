/*
 * Turns a saved game's JSON into a Record, giving up only when there is no usable board. The other
 * members are judged one at a time, so a bad one costs just its own value and the rest of the game
 * still loads.
 */
#include "model/SavedRecord.h"

#include <limits>

#include "model/Colors.h"
#include "model/JsonNumber.h"

namespace tintara::model {
namespace {

constexpr int kIntMax = std::numeric_limits<int>::max();

// A null value counts as absent. The pointer refers into the record and must not outlive it.
const nlohmann::json* member(const nlohmann::json& record, const char* key) {
  auto it = record.find(key);
  return it == record.end() || it->is_null() ? nullptr : &*it;
}

// The upper bound keeps the result within int. With low 1 and fallback 1, a level of 0 gives 1.
int wholeOr(const nlohmann::json& record, const char* key, int low, int fallback) {
  const auto* v = member(record, key);
  if (!v) return fallback;
  return jsonWholeNumber(*v, low, kIntMax).value_or(fallback);
}

}  // namespace

std::optional<Record> readRecord(const nlohmann::json& record) {
  if (!record.is_object()) return std::nullopt;
  const auto* board = member(record, "boardData");
  if (!board || !(board->is_object() || board->is_array())) return std::nullopt;
  Record r;
  r.level = wholeOr(record, "level", 1, 1);
  r.score = wholeOr(record, "score", 0, 0);
  r.slowTime = wholeOr(record, "slowTime", 0, 0);
  if (const auto* progress = member(record, "progress"); progress && progress->is_number()) {
    double p = progress->get<double>();
    // A value out of range is dropped, not clamped: 1.2 leaves the Record's default in place.
    if (p >= 0.0 && p <= 1.0) r.progress = p;
  }
  if (const auto* color = member(record, "color");
      color && color->is_string() && isPaletteColor(color->get_ref<const std::string&>()))
    r.color = color->get<std::string>();
  r.board = *board;
  return r;
}

}  // namespace tintara::model
