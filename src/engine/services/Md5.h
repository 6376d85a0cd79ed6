#pragma once
// MD5 lives in the base library (below the engine); layers above the engine
// may include either header.
#include "base/Md5.h"
