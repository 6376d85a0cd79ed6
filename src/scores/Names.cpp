#include "scores/Names.h"

namespace scores {
namespace {

// ASCII only: the boards are drawn with the game's own font, and no two names can look
// alike by mixing scripts.
bool allowed(char ch) {
  return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == ' ' || ch == '-' ||
         ch == '_' || ch == '.';
}

}  // namespace

std::optional<std::string> displayName(std::string_view raw) {
  while (!raw.empty() && raw.front() == ' ') raw.remove_prefix(1);
  while (!raw.empty() && raw.back() == ' ') raw.remove_suffix(1);
  if (raw.empty() || raw.size() > kNameLimit) return std::nullopt;
  for (char ch : raw)
    if (!allowed(ch)) return std::nullopt;
  return std::string(raw);
}

}  // namespace scores
