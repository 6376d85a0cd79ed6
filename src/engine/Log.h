#pragma once
// The engine's log is the program's one log, from the base library (below the
// engine); layers above the engine may include either header.
#include "base/Log.h"
