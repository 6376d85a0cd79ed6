/*
 * Reads result columns, with NULL or out-of-range ones as 0 or empty text, and reuses the
 * connection returned last before opening another.
 */
#include "scores/Database.h"

#include <charconv>

namespace scores {

std::int64_t Row::integer(std::size_t i) const {
  if (i >= columns.size() || !columns[i]) return 0;
  const std::string& text = *columns[i];
  std::int64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{}) throw DatabaseError("not a whole number: " + text);
  (void)end;
  return value;
}

std::string Row::text(std::size_t i) const {
  if (i >= columns.size() || !columns[i]) return {};
  return *columns[i];
}

Database::Lease::~Lease() {
  // A moved-from lease has a null `c_` and returns nothing.
  if (!c_ || !db_) return;
  if (!c_->healthy()) return;
  std::lock_guard lock(db_->mutex_);
  db_->idle_.push_back(std::move(c_));
}

Database::Lease Database::lease() {
  {
    std::lock_guard lock(mutex_);
    if (!idle_.empty()) {
      auto c = std::move(idle_.back());
      idle_.pop_back();
      return Lease(*this, std::move(c));
    }
  }
  // The mutex is already released here, so a slow open does not block other threads.
  return Lease(*this, open_());
}

}  // namespace scores
