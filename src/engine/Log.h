#pragma once
// The one log function of the program. Silent unless enabled (--debug).
#include <string_view>

namespace engine {

void log(std::string_view line);
void setLogEnabled(bool enabled);
bool logEnabled();

}  // namespace engine
