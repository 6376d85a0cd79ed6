#pragma once
// The one log function of the program. Silent unless enabled (--debug).
// It keeps the engine's namespace, where the whole program calls it; it lives
// in the base library so that persistence and the fuzz build need no engine.
#include <string_view>

namespace engine {

void log(std::string_view line);
void setLogEnabled(bool enabled);
bool logEnabled();

}  // namespace engine
