/*
 * Writes a line to stderr when an atomic flag, off at start, allows it.
 */
#include "base/Log.h"

#include <atomic>
#include <cstdio>

namespace engine {
namespace {
std::atomic<bool> enabledFlag{false};
}

void log(std::string_view line) {
  if (!enabledFlag.load(std::memory_order_relaxed)) return;
  // A string_view need not end in a null byte, so its length is passed as the precision.
  std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

void setLogEnabled(bool enabled) { enabledFlag = enabled; }
bool logEnabled() { return enabledFlag; }

}  // namespace engine
